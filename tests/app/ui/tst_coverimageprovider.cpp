// Covers and avatars from outside are decoded within a budget: bombs in every format Qt
// decodes are refused before anything is allocated for them, over the network and from disk.
#include "ui/CoverImageProvider.h"
#include "ui/CoverImageResponse.h"
#include "ui/ImageBudget.h"

#include <httpserver/HttpTestServer.h>
#include <testsupport/TempFiles.h>

#include <QBuffer>
#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtEndian>

#include <QtTest>

namespace {

QByteArray le16(int v)
{
    QByteArray b(2, 0);
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}

QByteArray le32(qint64 v)
{
    QByteArray b(4, 0);
    qToLittleEndian<quint32>(quint32(v), b.data());
    return b;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian<quint32>(v, b.data());
    return b;
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

// A grey PNG of width x height, 1 bit per pixel, all black: deflate packs it about 1000 to 1.
QByteArray png(int width, int height, bool withRows = true)
{
    QByteArray header = be32(quint32(width)) + be32(quint32(height));
    header += char(1); // bit depth
    header += char(0); // grey
    header += QByteArray(3, 0);
    QByteArray rows;
    if (withRows) {
        const QByteArray row = QByteArray(1 + (width + 7) / 8, 0);
        rows.reserve(row.size() * height);
        for (int y = 0; y < height; ++y)
            rows += row;
    } else {
        rows = QByteArray(16, 0);
    }
    const QByteArray zlib = qCompress(rows, 9).mid(4); // qCompress puts the length first
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib)
           + pngChunk("IEND", QByteArray());
}

// A GIF of width x height whose picture is one clear code and the end: Qt's reader makes the
// whole canvas for it.
QByteArray gif(int width, int height)
{
    QByteArray g("GIF89a");
    g += le16(width) + le16(height);
    g += char(0x80); // a global table of two colours
    g += char(0) + QByteArray(1, 0);
    g += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    g += char(0x2C) + le16(0) + le16(0) + le16(width) + le16(height) + char(0);
    g += char(2);                          // LZW minimum code size
    g += char(1) + QByteArray(1, char(0x2C)) + char(0); // clear (4) and end (5) in 3-bit codes
    g += char(0x3B);
    return g;
}

// An 8-bit run-length BMP of width x height that ends at once.
QByteArray bmp(int width, int height)
{
    const QByteArray palette(256 * 4, 0);
    const QByteArray pixels("\x00\x01", 2); // end of bitmap
    const int offset = 14 + 40 + palette.size();
    QByteArray b("BM");
    b += le32(offset + pixels.size()) + le32(0) + le32(offset);
    b += le32(40) + le32(width) + le32(height) + le16(1) + le16(8) + le32(1 /* BI_RLE8 */) + le32(pixels.size());
    b += le32(2835) + le32(2835) + le32(256) + le32(0);
    return b + palette + pixels;
}

QByteArray normalPng()
{
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}


} // namespace

class TestCoverImageProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void budget_data();
    void budget();
    void provider_data();
    void provider();
    void cachedWithoutTheServer();
    void peakMemory();
};

void TestCoverImageProvider::budget_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("GIF bomb") << gif(12000, 12000) << false;
    QTest::newRow("BMP bomb") << bmp(12000, 12000) << false;
    QTest::newRow("PNG bomb") << png(12000, 12000) << false;
    QTest::newRow("tiny file, huge header") << png(3000, 3000, false) << false;
    QTest::newRow("not a picture") << QByteArray("<html>no</html>") << false;
    QTest::newRow("plain cover") << normalPng() << true;
    QTest::newRow("flat PNG at the budget") << png(4000, 4000) << true;
}

void TestCoverImageProvider::budget()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decoded);
    QString why;
    const QImage image = ImageBudget::decode(bytes, QSize(0, 200), &why);
    QCOMPARE(!image.isNull(), decoded);
    if (decoded) {
        QCOMPARE(image.height(), 200);
    } else {
        QVERIFY(!why.isEmpty());
        qInfo().noquote() << why;
    }
}

void TestCoverImageProvider::provider_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("loads");
    for (const bool local : {false, true}) {
        const char* where = local ? "file" : "http";
        QTest::addRow("%s, GIF bomb", where) << "bomb.gif" << local << false;
        QTest::addRow("%s, BMP bomb", where) << "bomb.bmp" << local << false;
        QTest::addRow("%s, PNG bomb", where) << "bomb.png" << local << false;
        QTest::addRow("%s, tiny file, huge header", where) << "claims.png" << local << false;
        QTest::addRow("%s, plain cover", where) << "cover.png" << local << true;
    }
    QTest::newRow("refused scheme") << "qrc:/nothing.png" << false << false;
}

void TestCoverImageProvider::provider()
{
    QFETCH(QString, name);
    QFETCH(bool, local);
    QFETCH(bool, loads);
    const QMap<QString, QByteArray> files{{"bomb.gif", gif(12000, 12000)},
                                          {"bomb.bmp", bmp(12000, 12000)},
                                          {"bomb.png", png(12000, 12000)},
                                          {"claims.png", png(3000, 3000, false)},
                                          {"cover.png", normalPng()}};
    testsupport::TempFiles temp;
    testsupport::HttpTestServer server;
    QVERIFY(server.start());
    QUrl url;
    if (name.contains(':')) {
        url = QUrl(name);
    } else if (local) {
        url = QUrl::fromLocalFile(temp.write(name, files.value(name)));
    } else {
        testsupport::HttpFileOptions options;
        options.contentType = "image/png";
        server.serveBytes("/" + name, files.value(name), options);
        url = server.url("/" + name);
    }
    CoverImageProvider provider;
    if (!loads && !name.contains(':'))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[5531CI\\]"));
    std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(QString::fromLatin1(QUrl::toPercentEncoding(url.toString())), QSize(0, 200)));
    // A local file can be done before a spy could connect (the engine looks at the same flag).
    auto* cover = qobject_cast<CoverImageResponse*>(response.get());
    QVERIFY(cover);
    QTRY_VERIFY_WITH_TIMEOUT(cover->isFinished(), 20000);
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    QCOMPARE(texture != nullptr, loads);
    QCOMPARE(response->errorString().isEmpty(), loads);
    if (loads)
        QCOMPARE(texture->textureSize().height(), 200);
}

namespace {

// The finished response's picture height, 0 when it gave none.
int loadedHeight(CoverImageProvider& provider, const QUrl& url)
{
    std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(QString::fromLatin1(QUrl::toPercentEncoding(url.toString())), QSize(0, 200)));
    auto* cover = qobject_cast<CoverImageResponse*>(response.get());
    if (!cover || !QTest::qWaitFor([cover] { return cover->isFinished(); }, 20000))
        return -1;
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    return texture ? texture->textureSize().height() : 0;
}

} // namespace

// Once the server is gone (an offline start), a cover loaded before still shows from the disk
// cache; one never loaded fails, and its book shows the placeholder.
void TestCoverImageProvider::cachedWithoutTheServer()
{
    testsupport::HttpTestServer server;
    QVERIFY(server.start());
    testsupport::HttpFileOptions options;
    options.contentType = "image/png";
    server.serveBytes("/kept.png", normalPng(), options);
    server.serveBytes("/new.png", normalPng(), options);
    const QUrl kept = server.url("/kept.png");
    const QUrl fresh = server.url("/new.png");
    {
        CoverImageProvider provider;
        QCOMPARE(loadedHeight(provider, kept), 200);
    }
    server.stop();
    CoverImageProvider provider;
    QCOMPARE(loadedHeight(provider, kept), 200);
    QCOMPARE(loadedHeight(provider, fresh), 0);
}

// After every bomb above, decoded or not, the test has stayed small.
void TestCoverImageProvider::peakMemory()
{
    const qint64 peak = testsupport::peakRssMiB();
    qInfo("peak resident size %lld MiB", peak);
    QVERIFY2(peak > 0 && peak < 300, qPrintable(QString::number(peak)));
}

QTEST_MAIN(TestCoverImageProvider)
#include "tst_coverimageprovider.moc"
