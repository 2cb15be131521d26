// svgrender: renders an SVG file into a PNG of a given size (the program's small pictures
// are kept as SVG sources and rendered with the same renderer the program uses).
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <iostream>

int main(int argc, char* argv[])
{
    // Must come before QGuiApplication, which picks its platform plug-in when constructed.
    // Offscreen needs no display, and a value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders an SVG file into a PNG file."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("svg"), QStringLiteral("The SVG source."));
    parser.addPositionalArgument(QStringLiteral("png"), QStringLiteral("The PNG to write."));
    parser.addPositionalArgument(QStringLiteral("size"), QStringLiteral("Width and height in pixels, as WxH."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 3) {
        // showHelp() ends the process, so the three arguments below exist.
        parser.showHelp(2);
    }
    // "64x32" gives 64 and 32. A lone "64" leaves the height at 0, and "64x32x2" has three parts;
    // both are refused, as is any side over 8192.
    const QStringList size = args.at(2).split(QLatin1Char('x'));
    const int width = size.value(0).toInt();
    const int height = size.value(1).toInt();
    if (size.size() != 2 || width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        std::cerr << "svgrender: bad size " << args.at(2).toStdString() << std::endl;
        return 2;
    }
    QSvgRenderer renderer(args.at(0));
    if (!renderer.isValid()) {
        std::cerr << "svgrender: can't read " << args.at(0).toStdString() << std::endl;
        return 1;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so whatever the drawing leaves uncovered must be
    // cleared first.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved, so all drawing is complete by
        // then.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    if (!image.save(args.at(1), "PNG")) {
        std::cerr << "svgrender: can't write " << args.at(1).toStdString() << std::endl;
        return 1;
    }
    return 0;
}
