/*
 * Runs the packer as a child process and judges it by exit code, output streams and the files it
 * leaves. The round trip packs a document, reads its details back as JSON, loads the container
 * with ZelReader in this process, then extracts it and compares the bytes with the input. The
 * remaining tests cover a container packed without a view type, damaged or missing containers
 * (exit code 1) and bad arguments (exit code 2). One temp directory object serves all of them, so
 * a name that must not exist afterwards may not be used by another test.
 */
#include <zel_reader/ZelReader.h>

#include <testsupport/TempFiles.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The -1 default marks a run that gave no usable exit code, so it matches none of the 0, 1 and 2
// the tests expect.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run zelpack(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(ZELPACK_PATH), args);
    Run run;
    // False covers a program that never started as well as one still running after 60 seconds;
    // both return the untouched Run.
    if (!process.waitForFinished(60000))
        return run;
    // After a crash exitCode() means nothing, so -1 is stored and a crash cannot pass for an
    // orderly refusal with 1 or 2.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// An unreadable file and an empty one both give an empty array, which is why roundTrip() first
// checks that the original has bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_Zelpack : public QObject
{
    Q_OBJECT

private:
    testsupport::TempFiles m_temp;

    // The engine's test documents when they are built, small stand-ins otherwise.
    QString document(const QString& name)
    {
        const QString fixture = testsupport::fixturePath(name);
        if (QFile::exists(fixture))
            return fixture;
        return m_temp.write(name, "%PDF-1.4 stand-in for " + name.toUtf8() + "\n%%EOF\n");
    }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("mime");
        QTest::newRow("pdf, format 5") << "latin.pdf" << 5 << "application/pdf";
        QTest::newRow("epub, format 4") << "book2.epub" << 4 << "application/epub+zip";
        QTest::newRow("large pdf") << "large.pdf" << 5 << "application/pdf";
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QFETCH(QString, mime);
        const QString input = document(name);
        const QByteArray original = fileBytes(input);
        QVERIFY(!original.isEmpty());
        const QString container = m_temp.filePath(name + ".zel");
        // Letters outside ASCII make the title prove its encoding through the command line, the
        // container and the JSON.
        const QString title = QStringLiteral("عنوان %1").arg(name);

        Run run = zelpack({"--title", title, "--abn", "98765", "--format", QString::number(format),
                           "--property", "lang=fa", input, container});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(QFileInfo(container).size() >= 200833);

        run = zelpack({"--info", container});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Exactly one newline means the whole JSON object is printed on a single line.
        QCOMPARE(run.out.count('\n'), 1);
        const QJsonObject info = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(info.value("title").toString(), title);
        QCOMPARE(info.value("abn").toInt(), 98765);
        QCOMPARE(info.value("version").toInt(), format);
        QCOMPARE(info.value("mime").toString(), mime);
        // JSON numbers are doubles, exact for whole numbers up to 2^53, while toInt() would fall
        // back to 0 for sizes beyond int.
        QCOMPARE(qint64(info.value("contentLength").toDouble()), qint64(original.size()));
        // The content is the tail of the container: start plus length must land on the end of the
        // file, with nothing after it.
        QCOMPARE(qint64(info.value("contentStart").toDouble()) + original.size(), QFileInfo(container).size());

        // The application's road: a QFile, the reader, its content device.
        QFile file(container);
        QVERIFY(file.open(QIODevice::ReadOnly));
        zel_reader::ZelReader reader;
        QSignalSpy loaded(&reader, &zel_reader::ZelReader::loaded);
        common::Error error;
        reader.load(error, &file, QStringLiteral("zel"));
        QTRY_COMPARE(loaded.count(), 1);
        QVERIFY(reader.extraContent());
        QCOMPARE(reader.extraContent()->readAll(), original);

        const QString extracted = m_temp.filePath(name + ".out");
        run = zelpack({"--extract", container, extracted});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(fileBytes(extracted), original);
    }

    void withoutViewType()
    {
        const QString container = m_temp.filePath("plain.zel");
        QVERIFY(zelpack({"--no-view-type", document("latin.pdf"), container}).exitCode == 0);
        const Run run = zelpack({"--info", container});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(run.out).object().value("mime").toString(), QStringLiteral("text"));
    }

    void readerErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("shorter than a container") << QByteArray(1000, 'x') << QByteArray("979 ");
        QTest::newRow("empty") << QByteArray() << QByteArray("980 ");
    }
    // Both commands must fail alike, and a failed extraction may not leave an output file behind.
    // The space in the expected code ends the number, so 979 does not match a longer one.
    void readerErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, code);
        const QString path = m_temp.write(QStringLiteral("bad.zel"), bytes);
        Run run = zelpack({"--info", path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(code), run.err.constData());
        QVERIFY(run.out.isEmpty());
        run = zelpack({"--extract", path, m_temp.filePath("never")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.startsWith(code));
        QVERIFY(!QFile::exists(m_temp.filePath("never")));
        QCOMPARE(zelpack({"--info", m_temp.filePath("missing.zel")}).err.left(4), QByteArray("978 "));
    }

    // A crafted container of several GB whose title takes most of it: refused at once, and
    // the packer neither holds the title nor crashes on it.
    void hugeTitle()
    {
        // The title length sits at offset 21, after 17 characters and 4 zero bytes. Even doubled,
        // 1800000000 gives 3600000000, still below the file size of 3760000000, so a check against
        // the file size alone would let it through.
        QByteArray head("ZELABOOK5companio");
        head.append(QByteArray(4, '\0'));
        const qint32 length = 1800000000;
        head.append(reinterpret_cast<const char*>(&length), 4); // little-endian machine
        const QString path = m_temp.write(QStringLiteral("huge.zel"), head);
        QFile file(path);
        QVERIFY(file.resize(3760000000)); // sparse: no disk space taken
        const Run run = zelpack({"--info", path});
        // Removed before the checks, because a failing check returns from the function and would
        // leave the huge file behind.
        file.remove();
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("980 "), run.err.constData());
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown type") << QStringList{"INPUT.txt", "out.zel"};
        QTest::newRow("format 6") << QStringList{"--format", "6", "INPUT.pdf", "out.zel"};
        QTest::newRow("abn not a number") << QStringList{"--abn", "x", "INPUT.pdf", "out.zel"};
        QTest::newRow("separator in a property") << QStringList{"--property", "a=b|c", "INPUT.pdf", "out.zel"};
        QTest::newRow("one file") << QStringList{"INPUT.pdf"};
    }
    void refusesBadArguments()
    {
        QFETCH(QStringList, args);
        const QString input = m_temp.write(QStringLiteral("input.pdf"), "%PDF-1.4");
        const QString text = m_temp.write(QStringLiteral("input.txt"), "text");
        // Only whole arguments that equal a placeholder are swapped for temp paths; options and
        // their values pass unchanged.
        for (QString& arg : args) {
            if (arg == "INPUT.pdf")
                arg = input;
            else if (arg == "INPUT.txt")
                arg = text;
            else if (arg == "out.zel")
                arg = m_temp.filePath(arg);
        }
        const Run run = zelpack(args);
        // 2 stands for refused arguments, apart from the 1 for a container that cannot be read. No
        // out.zel may appear, so the refusal has to leave no partial output.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
        QVERIFY(!QFile::exists(m_temp.filePath("out.zel")));
    }
};

QTEST_GUILESS_MAIN(tst_Zelpack)
#include "tst_zelpack.moc"
