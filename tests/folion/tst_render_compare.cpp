// folion-render's pictures against MuPDF's own mutool draw at the same resolution.
// Ours carry alpha over a transparent page; composited on white they must equal mutool's
// RGB pages within a small rounding tolerance.
#include <testsupport/TempFiles.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTest>

namespace {

// Largest channel difference allowed, and the share of pixels allowed to differ at all by
// more than 1 (compositing premultiplied samples rounds differently from drawing on white).
const int MaxChannelDifference = 3;
// For a page of 600 by 800 pixels this lets at most 480 of them be off by 2 or 3; a single channel
// off by 4 fails the page whatever the share.
const double MaxShareAbove1 = 0.001;

// The fill must come first, because a new QImage holds uninitialised pixels. The painter's default
// source-over mode then blends each sample by its alpha, so fully transparent pixels stay white.
QImage onWhite(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

// Returns true only for a program that started, ended within two minutes and exited normally with
// code 0. Both output channels go to the caller, who prints them when the check fails.
bool run(const QString& program, const QStringList& args, QString* output)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000))
        return false;
    *output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    // The exit status is tested first because the exit code means nothing after a crash.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestRenderCompare : public QObject
{
    Q_OBJECT

private slots:
    void matchesMutool_data();
    void matchesMutool();
};

// Page numbers are zero-based and inclusive at both ends: 10 and 12 render three pages.
void TestRenderCompare::matchesMutool_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("dpi");
    QTest::newRow("latin 72 dpi") << "latin.pdf" << 0 << 5 << 72;
    QTest::newRow("outline 100 dpi") << "outline.pdf" << 0 << 1 << 100;
    QTest::newRow("persian 96 dpi") << "persian.pdf" << 0 << 1 << 96;
    QTest::newRow("large 150 dpi") << "large.pdf" << 10 << 12 << 150;
}

void TestRenderCompare::matchesMutool()
{
    QFETCH(QString, name);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, dpi);
    const QString renderer = qEnvironmentVariable("FOLION_RENDER");
    const QString mutool = qEnvironmentVariable("MUTOOL");
    if (mutool.isEmpty())
        QSKIP("mutool is not installed");
    const QString file = testsupport::fixturePath(name);
    testsupport::TempFiles dir;

    QString output;
    // The renderer takes a scale against 72 dpi where mutool takes the resolution itself: 96 dpi
    // becomes 1.333333333. Ten digits keep the rounding from shifting the image size.
    const QString scale = QString::number(dpi / 72.0, 'g', 10);
    QVERIFY2(run(renderer, {file, "--pages", QStringLiteral("%1-%2").arg(first).arg(last), "--scale", scale,
                            "--out", dir.filePath("ours")}, &output), qPrintable(output));
    // mutool counts pages from 1, so our 10-12 is its 11-13, and page-10.png is compared with
    // m-11.png.
    QVERIFY2(run(mutool, {"draw", "-q", "-r", QString::number(dpi), "-c", "rgb", "-o", dir.filePath("m-%d.png"),
                          file, QStringLiteral("%1-%2").arg(first + 1).arg(last + 1)}, &output), qPrintable(output));

    for (int n = first; n <= last; ++n) {
        const QImage ours(QDir(dir.filePath("ours")).filePath(QStringLiteral("page-%1.png").arg(n)));
        const QImage theirs = QImage(dir.filePath(QStringLiteral("m-%1.png").arg(n + 1))).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!ours.isNull() && !theirs.isNull(), qPrintable(QStringLiteral("page %1 missing").arg(n)));
        // Needed before the loops, which index both images by the width and height of ours.
        QCOMPARE(ours.size(), theirs.size());
        const QImage flat = onWhite(ours);
        int worst = 0;
        qint64 above1 = 0, inked = 0;
        for (int y = 0; y < flat.height(); ++y) {
            const QRgb* p = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
            const QRgb* q = reinterpret_cast<const QRgb*>(theirs.constScanLine(y));
            for (int x = 0; x < flat.width(); ++x) {
                const int d = qMax(qMax(qAbs(qRed(p[x]) - qRed(q[x])), qAbs(qGreen(p[x]) - qGreen(q[x]))),
                                   qAbs(qBlue(p[x]) - qBlue(q[x])));
                worst = qMax(worst, d);
                above1 += d > 1;
                // RGB32 pixels carry an opaque alpha byte, so white is exactly this value.
                // Counting the ink in mutool's picture keeps two empty pages from passing as
                // equal.
                inked += q[x] != 0xffffffff;
            }
        }
        const double share = double(above1) / (flat.width() * flat.height());
        QVERIFY2(inked > 1000, "the page is blank");
        QVERIFY2(worst <= MaxChannelDifference && share <= MaxShareAbove1,
                 qPrintable(QStringLiteral("page %1: worst %2, share above 1 %3").arg(n).arg(worst).arg(share)));
    }
}

QTEST_GUILESS_MAIN(TestRenderCompare)
#include "tst_render_compare.moc"
