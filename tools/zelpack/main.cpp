// zelpack: writes Zel containers and reads them back through the container reader.
#include "ContainerWriter.h"

#include <zel_reader/ZelReader.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

namespace {

bool s_verbose = false;
// Counted in UTF-16 units. At 2 bytes each, the longest title takes 2 MiB a copy, so its four
// copies stay near 8 MiB.
const int MaxTitleLength = 1 << 20;

// The reader's own log lines would mix with the one error line callers parse.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A fatal message is shown even without --verbose, because the process ends right after it.
    if (s_verbose || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
    if (type == QtFatalMsg)
        std::abort();
}

// The result becomes the exit status. 2 covers bad arguments and files that can't be read or
// written here; 1 is kept for failures reported through readerFailure().
int fail(const QString& message)
{
    std::fprintf(stderr, "zelpack: %s\n", qUtf8Printable(message));
    return 2;
}

// The numeric code comes first and without the program's name, so a caller can split the line at
// the first space.
int readerFailure(const common::Error& error)
{
    std::fprintf(stderr, "%d %s\n", error.code(), qUtf8Printable(error.message()));
    return 1;
}

// Loads the container the way the application does, over a QFile. A local file gets no
// more bytes by waiting, so a single attempt decides.
bool loadContainer(zel_reader::ZelReader& reader, QFile& file, common::Error& error)
{
    // A file that won't open gets the reader's bad-device code with the system's reason added, so
    // callers handle it like any other load failure.
    if (!file.open(QIODevice::ReadOnly)) {
        error.set(zel_reader::ZelReader::BadDeviceErr.code(),
                  zel_reader::ZelReader::BadDeviceErr.message() + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // Must come before load(), since a policy takes effect only at the next load.
    reader.setRetryPolicy(1, 0);
    QEventLoop loop;
    bool ok = false;
    // Both signals are connected before the load starts, so neither outcome is missed. The loop is
    // the context object: the connections end with it, and the lambdas can't run later on locals
    // that are gone.
    QObject::connect(&reader, &zel_reader::ZelReader::loaded, &loop, [&] {
        ok = true;
        loop.quit();
    });
    QObject::connect(&reader, &zel_reader::ZelReader::loadFailed, &loop, [&](const common::Error& err) {
        error.set(err.code(), err.message());
        loop.quit();
    });
    reader.load(error, &file, QStringLiteral("zel"));
    // A refusal inside load() emits no signal, so entering the loop after one would wait forever.
    if (error.code() > 0)
        return false;
    loop.exec();
    return ok;
}

int info(const QString& path)
{
    // Declared before the reader so that it is destroyed after it: the reader and its content
    // device both use this file.
    QFile file(path);
    zel_reader::ZelReader reader;
    common::Error error;
    if (!loadContainer(reader, file, error))
        return readerFailure(error);
    // A container without content has no device, which is reported as length 0.
    const qint64 length = reader.extraContent() ? reader.extraContent()->size() : 0;
    QJsonObject out;
    out.insert(QStringLiteral("title"), reader.title());
    out.insert(QStringLiteral("abn"), double(reader.abn()));
    out.insert(QStringLiteral("version"), reader.version());
    out.insert(QStringLiteral("mime"), reader.mime());
    // Worked out backwards, as the content runs to the end of the file: 200833 bytes with 150000
    // of content start it at 50833. JSON numbers are doubles, exact for sizes up to 2^53.
    out.insert(QStringLiteral("contentStart"), double(file.size() - length));
    out.insert(QStringLiteral("contentLength"), double(length));
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

int extract(const QString& path, const QString& outPath)
{
    QFile file(path);
    zel_reader::ZelReader reader;
    common::Error error;
    if (!loadContainer(reader, file, error))
        return readerFailure(error);
    // Data goes to a temporary file that replaces the target only in commit(). A return before
    // that leaves an existing output as it was.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("can not write %1: %2").arg(outPath, out.errorString()));
    if (QIODevice* content = reader.extraContent()) {
        // One 1 MiB buffer serves the whole copy, so memory use doesn't grow with the content.
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        while (!content->atEnd()) {
            const qint64 got = content->read(chunk.data(), chunk.size());
            // Zero bytes before the end counts as a failure too; otherwise this loop would spin
            // without progress.
            if (got <= 0) {
                out.cancelWriting();
                return readerFailure(common::Error(zel_reader::ZelReader::ProblemOnReadingFileErr.code(),
                                                   zel_reader::ZelReader::ProblemOnReadingFileErr.message()
                                                       + QStringLiteral(": ") + content->errorString()));
            }
            if (out.write(chunk.constData(), got) != got)
                return fail(QStringLiteral("can not write %1: %2").arg(outPath, out.errorString()));
        }
    }
    // Buffered data may reach the disk only here, so a full disk can still show up after every
    // write succeeded.
    if (!out.commit())
        return fail(QStringLiteral("can not write %1: %2").arg(outPath, out.errorString()));
    return 0;
}

// Only the last suffix counts, in any case: "Book.PDF" is a PDF, while "book.epub.zip" gives an
// empty result, which pack() turns into an error.
QString viewTypeFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (suffix == QLatin1String("epub"))
        return QStringLiteral("application/epub+zip");
    return QString();
}

int pack(const QCommandLineParser& args, const QString& inPath, const QString& outPath)
{
    zelpack::ContainerContents contents;
    bool ok = true;
    // toInt() takes the whole text or nothing, so "5x" clears `ok` and is refused.
    contents.version = args.value(QStringLiteral("format")).toInt(&ok);
    if (!ok || (contents.version != 4 && contents.version != 5))
        return fail(QStringLiteral("the format version is 4 or 5"));
    // Parsed as 64 bits so that the range can be checked before narrowing: 2147483648 is refused
    // instead of wrapping to a negative number.
    const qint64 abn = args.value(QStringLiteral("abn")).toLongLong(&ok);
    if (!ok || abn < std::numeric_limits<qint32>::min() || abn > std::numeric_limits<qint32>::max())
        return fail(QStringLiteral("abn is a 32-bit integer"));
    contents.abn = qint32(abn);
    // Only the last suffix is removed: "my.book.pdf" becomes "my.book".
    contents.title = args.isSet(QStringLiteral("title")) ? args.value(QStringLiteral("title"))
                                                     : QFileInfo(inPath).completeBaseName();
    // The title is written twice and again in two sections; readers refuse headers past 64 MiB.
    if (contents.title.size() > MaxTitleLength)
        return fail(QStringLiteral("the title is longer than %1 characters").arg(MaxTitleLength));

    for (const QString& property : args.values(QStringLiteral("property"))) {
        // The first "=" splits, so "a=b=c" gives key "a" and value "b=c". Both a missing "=" (-1)
        // and an empty key (0) are refused; an empty value is accepted.
        const int eq = property.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return fail(QStringLiteral("a property is KEY=VALUE: %1").arg(property));
        // "|" separates key and value inside the file.
        if (property.contains(QLatin1Char('|')))
            return fail(QStringLiteral("a property may not contain \"|\": %1").arg(property));
        contents.properties.append({property.left(eq), property.mid(eq + 1)});
    }
    if (!args.isSet(QStringLiteral("no-view-type"))) {
        const QString viewType = args.isSet(QStringLiteral("view-type")) ? args.value(QStringLiteral("view-type"))
                                                                         : viewTypeFor(inPath);
        // Only a failed guess is an error. An explicit empty --view-type passes and is written as
        // an empty value.
        if (!args.isSet(QStringLiteral("view-type")) && viewType.isEmpty())
            return fail(QStringLiteral("give --view-type for %1 (only .pdf and .epub are known)").arg(inPath));
        if (viewType.contains(QLatin1Char('|')))
            return fail(QStringLiteral("the view type may not contain \"|\""));
        // Put in front of the user's properties. A --property with the same key is not removed, so
        // both are then written, this one first.
        contents.properties.prepend({QStringLiteral("view-type"), viewType});
    }
    contents.texts4 = QStringList{contents.title};
    contents.texts5 = QStringList{QStringLiteral("zelpack")};
    contents.pairs6 = {{QStringLiteral("packer"), QStringLiteral("zelpack")}};
    contents.pairs9 = {{QStringLiteral("format"), QString::number(contents.version)}};
    contents.records10 = {zelpack::ContainerContents::Record{1, 0, 0, 0, contents.title}};

    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("can not read %1: %2").arg(inPath, in.errorString()));
    if (in.size() + 200833 > qint64(std::numeric_limits<uint>::max()))
        return fail(QStringLiteral("%1 is too large for a container (4 GiB at most)").arg(inPath));
    // Opened only after the options are checked and the input is readable, so a bad command never
    // touches the output.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("can not write %1: %2").arg(outPath, out.errorString()));
    // Only the input's size is needed here, to work out the filler; the content is streamed
    // afterwards and never held whole. A 1000-byte input with a short title gets a header of
    // 199833 bytes.
    const QByteArray header = zelpack::ContainerWriter::header(contents, in.size());
    if (out.write(header) != header.size())
        return fail(QStringLiteral("can not write %1: %2").arg(outPath, out.errorString()));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (!in.atEnd()) {
        const qint64 got = in.read(chunk.data(), chunk.size());
        if (got < 0)
            return fail(QStringLiteral("can not read %1: %2").arg(inPath, in.errorString()));
        if (out.write(chunk.constData(), got) != got)
            return fail(QStringLiteral("can not write %1: %2").arg(outPath, out.errorString()));
    }
    // Reached only when header and content were written in full, so a half-written container never
    // takes the output's name.
    if (!out.commit())
        return fail(QStringLiteral("can not write %1: %2").arg(outPath, out.errorString()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelpack"));

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Packs a PDF or EPUB file into a Zel container, or reads one back."));
    args.addHelpOption();
    // The defaults for "abn" and "format" let pack() parse their values without asking whether
    // they were given. "title" and "view-type" have none, because their fallback depends on the
    // input.
    args.addOptions({
        {QStringLiteral("title"), QStringLiteral("Book title (default: the input's base name)."), QStringLiteral("TEXT")},
        {QStringLiteral("abn"), QStringLiteral("Book number, a 32-bit integer (default 0)."), QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("format"), QStringLiteral("Format version, 4 or 5 (default 5)."), QStringLiteral("4|5"), QStringLiteral("5")},
        {QStringLiteral("property"), QStringLiteral("Extra property, repeatable."), QStringLiteral("KEY=VALUE")},
        {QStringLiteral("view-type"), QStringLiteral("The \"view-type\" property (default from the input's suffix)."), QStringLiteral("MIME")},
        {QStringLiteral("no-view-type"), QStringLiteral("Leave the \"view-type\" property out.")},
        {QStringLiteral("info"), QStringLiteral("Print the header of FILE as JSON.")},
        {QStringLiteral("extract"), QStringLiteral("Write the content of FILE to OUT.")},
        {QStringLiteral("verbose"), QStringLiteral("Show the reader's log messages.")},
    });
    args.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("PDF or EPUB file (the container with --info, --extract)."));
    args.addPositionalArgument(QStringLiteral("OUTPUT"), QStringLiteral("Container to write (the content file with --extract)."));
    // Ends the process itself for --help and for unknown options, so the code below sees only
    // known ones.
    args.process(app);
    // Set before the handler is installed, as the handler reads it for each message.
    s_verbose = args.isSet(QStringLiteral("verbose"));
    qInstallMessageHandler(quietHandler);

    const QStringList files = args.positionalArguments();
    // The modes are tested in order: --info wins over --extract, and packing is what remains.
    // Packing options given with either are ignored.
    if (args.isSet(QStringLiteral("info"))) {
        if (files.size() != 1)
            return fail(QStringLiteral("usage: zelpack --info FILE"));
        return info(files.at(0));
    }
    if (args.isSet(QStringLiteral("extract"))) {
        if (files.size() != 2)
            return fail(QStringLiteral("usage: zelpack --extract FILE OUT"));
        return extract(files.at(0), files.at(1));
    }
    if (files.size() != 2)
        return fail(QStringLiteral("usage: zelpack [options] INPUT OUTPUT (see --help)"));
    return pack(args, files.at(0), files.at(1));
}
