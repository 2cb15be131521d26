/*
 * Drives Qt Quick windows with synthetic events, runs a local store for the tests and checks what
 * was drawn. startStore prepares a data folder, starts the server on it and then publishes its
 * addresses in environment variables; stopStore takes these down again, and the destructor calls
 * it too. Faults arrive as an option map and pass through the same two functions at the start and
 * while the store runs. The environment belongs to the whole process, so what one test sets there
 * stays visible to the next until it is changed.
 */
#include "UiTestHelper.h"

#include <QTemporaryDir>
#include "library/KeptLibrary.h"

#include "DemoLibrary.h"
#include "DevStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QSettings>
#include <QStandardItemModel>
#include <QTest>
#include <QVector>

namespace {

// The focus window is used only when target is neither a window nor an item. An item that is in no
// window gives null, so callers have to check the result.
QQuickWindow* windowOf(QObject* target)
{
    if (auto* window = qobject_cast<QQuickWindow*>(target))
        return window;
    if (auto* item = qobject_cast<QQuickItem*>(target))
        return item->window();
    return qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow());
}

// Qt's key codes of letters are their upper-case forms; other characters are their code point.
int keyOf(uint codePoint)
{
    // For example, 'a' (0x61) becomes 0x41, which is Qt::Key_A, while U+0633 is passed on as
    // 0x633.
    if (codePoint < 0x80)
        return QChar(codePoint).toUpper().unicode();
    return static_cast<int>(codePoint);
}

// Absent keys read as 0, false or empty, which hasFault treats as no fault. The body has a
// separate flag because an empty body is a valid answer to play and must differ from no body
// given.
DevStore::Fault faultFrom(const QVariantMap& options)
{
    DevStore::Fault fault;
    fault.status = options.value(QStringLiteral("failStatus")).toInt();
    fault.delayMs = options.value(QStringLiteral("delayMs")).toInt();
    fault.drop = options.value(QStringLiteral("drop")).toBool();
    fault.pathPart = options.value(QStringLiteral("faultPath")).toString();
    fault.hasBody = options.contains(QStringLiteral("body"));
    fault.body = options.value(QStringLiteral("body")).toString().toUtf8();
    fault.streamBytes = options.value(QStringLiteral("answerBytes")).toLongLong();
    fault.streamPauseMs = options.value(QStringLiteral("answerPauseMs")).toInt();
    fault.files = options.value(QStringLiteral("faultFiles")).toBool();
    return fault;
}

// Walks the nested lists depth first: an item gets its whole subtree before it is attached to its
// parent. appendRow hands the item over to the parent, so nothing is deleted here. A node without
// children yields an empty list, which ends the recursion.
void appendNodes(QStandardItem* parent, const QVariantList& nodes)
{
    for (const QVariant& node : nodes) {
        const QVariantMap map = node.toMap();
        auto* item = new QStandardItem(map.value(QStringLiteral("title")).toString());
        appendNodes(item, map.value(QStringLiteral("children")).toList());
        parent->appendRow(item);
    }
}

// The path part and the files flag do not count by themselves: options with only "faultPath" set
// no fault at the start, and clear the current one in setStoreFault.
bool hasFault(const DevStore::Fault& fault)
{
    return fault.status != 0 || fault.delayMs != 0 || fault.drop || fault.hasBody || fault.streamBytes != 0;
}

} // namespace

UiTestHelper::UiTestHelper(QObject* parent)
    : QObject(parent)
{
}

UiTestHelper::~UiTestHelper()
{
    stopStore();
}

void UiTestHelper::isolateUserFolders()
{
    // Lives as long as the process: every test file of a run shares it.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/lumelo-ui-test-XXXXXX"));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        // Qt ignores a runtime folder that others may read.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Later lookups of the standard folders read these variables, so they must be set before
        // anything asks for its settings or data path.
        qputenv(name, QFile::encodeName(path));
    }
    qputenv("LUMELO_TOKEN_STORE", "file");
}

void UiTestHelper::typeText(QObject* target, const QString& text) const
{
    QQuickWindow* window = windowOf(target);
    if (!window) {
        qWarning() << "typeText: no window to type into";
        return;
    }
    // Going by code point rather than by QChar keeps a character outside the basic plane, stored
    // as two QChars, in one key press.
    for (const uint codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        QKeyEvent press(QEvent::KeyPress, keyOf(codePoint), Qt::NoModifier, character);
        QKeyEvent release(QEvent::KeyRelease, keyOf(codePoint), Qt::NoModifier, character);
        QCoreApplication::sendEvent(window, &press);
        QCoreApplication::sendEvent(window, &release);
    }
}

QString UiTestHelper::startStore(const QVariantMap& options)
{
    // The old server has to be gone before m_storeDir is replaced, since that deletes the folder
    // it was given.
    stopStore();
    m_storeDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumelo-ui-store-XXXXXX"));
    const QString dir = m_storeDir->path();
    QString error;
    if (options.value(QStringLiteral("demo")).toBool()) {
        if (!DemoLibrary::writeDefault(dir, &error)) {
            qWarning().noquote() << "startStore:" << error;
            return QString();
        }
        QStringList skipped;
        // Books that cannot be added are only logged; the start goes on without them.
        DemoLibrary::addFixtureBooks(dir, qEnvironmentVariable("LUMELO_FIXTURES"),
                                     QCoreApplication::applicationDirPath() + QStringLiteral("/zelpack"), &skipped);
        for (const QString& line : qAsConst(skipped))
            qDebug().noquote() << "startStore: skipped" << line;
    }
    m_store = std::make_unique<DevStore>(dir);
    m_store->setQuiet(true);
    m_store->setFixedCode(options.value(QStringLiteral("code"), QStringLiteral("123456")).toString());
    // The fault is set before the server starts, so it already applies to the first request.
    const DevStore::Fault fault = faultFrom(options);
    if (hasFault(fault))
        m_store->setFault(fault);
    // A missing "port" converts to 0, which leaves the choice of a free port to the system.
    if (!m_store->start(quint16(options.value(QStringLiteral("port")).toUInt()), &error)) {
        qWarning().noquote() << "startStore:" << error;
        m_store.reset();
        return QString();
    }
    // A stop before the server's thread is listening would leave that thread running.
    if (!QTest::qWaitFor([this] { return m_store->isRunning(); }, 10000)) {
        // m_store stays set on this path, so the next stopStore or the destructor still stops it.
        qWarning() << "startStore: the store does not listen";
        return QString();
    }
    // Markup that names this very server: written once its port is known.
    if (options.value(QStringLiteral("markup")).toBool()) {
        const QString host = m_store->baseUrl().section(QLatin1Char('/'), 0, 2);
        if (!DemoLibrary::writeMarkup(dir, host, &error) || !m_store->reload(&error)) {
            qWarning().noquote() << "startStore:" << error;
            return QString();
        }
    }
    // The store clients read these whenever one is created.
    qputenv("LUMELO_API_URL", m_store->baseUrl().toUtf8());
    qputenv("LUMELO_UPDATE_URL", m_store->updateUrl().toUtf8());
    if (options.contains(QStringLiteral("timeoutMs")))
        qputenv("LUMELO_NETWORK_TIMEOUT_MS", QByteArray::number(options.value(QStringLiteral("timeoutMs")).toInt()));
    return m_store->baseUrl();
}

void UiTestHelper::stopStore(bool keepAddress)
{
    // Without a store the environment is left alone, so an address kept by an earlier call with
    // keepAddress stays until a successful start replaces it.
    if (!m_store)
        return;
    // The server stops and is destroyed before its folder is deleted.
    m_store->stop();
    m_store.reset();
    m_storeDir.reset();
    qunsetenv("LUMELO_NETWORK_TIMEOUT_MS");
    if (keepAddress)
        return;
    qunsetenv("LUMELO_API_URL");
    qunsetenv("LUMELO_UPDATE_URL");
}

void UiTestHelper::setStoreFault(const QVariantMap& options)
{
    if (!m_store)
        return;
    const DevStore::Fault fault = faultFrom(options);
    if (hasFault(fault))
        m_store->setFault(fault);
    else
        m_store->clearFault();
}

QString UiTestHelper::storeLastCode() const
{
    return m_store ? m_store->lastCode() : QString();
}

QString UiTestHelper::storeFilesUrl() const
{
    return m_store ? m_store->filesUrl() : QString();
}

qint64 UiTestHelper::openFileBytes(const QString& folder) const
{
    // The links under /proc/self/fd hold resolved paths, hence the canonical form. The final slash
    // keeps "/tmp/a" from matching files in "/tmp/ab".
    const QString prefix = QDir(folder).canonicalPath() + QLatin1Char('/');
    qint64 bytes = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        // The size is read through the descriptor's own entry, not through the link's text, so it
        // also works for a file that has already been deleted. A file open on two descriptors
        // counts twice.
        if (fd.symLinkTarget().startsWith(prefix))
            bytes += QFileInfo(fd.absoluteFilePath()).size();
    }
    return bytes;
}

bool UiTestHelper::removeFile(const QString& path) const
{
    return QFile::remove(path);
}

QStringList UiTestHelper::storeReceivedPaths() const
{
    QStringList paths;
    if (m_store) {
        for (const DevStore::Received& request : m_store->received())
            paths.append(request.path);
    }
    return paths;
}

void UiTestHelper::clearSettings() const
{
    QSettings settings;
    settings.clear();
    // Writes the cleared state out now, so that other QSettings objects and processes see it too.
    settings.sync();
    // The libraries kept on this computer too: the next test starts as a new user would.
    QDir(KeptLibrary::defaultRoot()).removeRecursively();
}

QObject* UiTestHelper::treeModel(const QVariantList& nodes)
{
    auto* model = new QStandardItemModel(this);
    // QStandardItem keeps its text under the display role; renaming that role lets QML delegates
    // read it as "title".
    model->setItemRoleNames({{Qt::DisplayRole, "title"}});
    appendNodes(model->invisibleRootItem(), nodes);
    return model;
}

bool UiTestHelper::fontHasGlyph(const QString& family, const QString& styleName, const QString& text) const
{
    QFont font(family);
    if (!styleName.isEmpty())
        font.setStyleName(styleName);
    const QRawFont raw = QRawFont::fromFont(font);
    // Qt quietly substitutes another font when the requested one is missing, so the names of the
    // font it found are compared with the request. An empty styleName accepts whichever style was
    // matched.
    if (!raw.isValid() || raw.familyName() != family || (!styleName.isEmpty() && raw.styleName() != styleName)) {
        qWarning().noquote() << "fontHasGlyph: no font" << family << styleName << "but" << raw.familyName()
                             << raw.styleName();
        return false;
    }
    for (const uint codePoint : text.toUcs4()) {
        if (!raw.supportsCharacter(codePoint)) {
            qWarning().noquote() << QStringLiteral("fontHasGlyph: %1 %2 has no U+%3")
                                        .arg(family, styleName, QString::number(codePoint, 16).toUpper());
            return false;
        }
    }
    return true;
}

void UiTestHelper::withoutBrowser() const
{
    // Static, so that the empty folder exists as long as PATH points to it.
    static QTemporaryDir empty;
    qputenv("PATH", empty.path().toLocal8Bit());
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
}

QString UiTestHelper::screenshotsDir() const
{
    return qEnvironmentVariable("LUMELO_SCREENSHOTS_DIR");
}

bool UiTestHelper::saveScreenshot(QObject* item, const QString& name) const
{
    const QString dir = screenshotsDir();
    if (dir.isEmpty()) {
        qWarning() << "saveScreenshot: LUMELO_SCREENSHOTS_DIR is not set";
        return false;
    }
    QQuickWindow* window = windowOf(item);
    if (!window) {
        qWarning() << "saveScreenshot: no window";
        return false;
    }
    QImage image = window->grabWindow();
    if (auto* quickItem = qobject_cast<QQuickItem*>(item)) {
        const QRectF area = quickItem->mapRectToScene(QRectF(0, 0, quickItem->width(), quickItem->height()));
        // Item geometry is in logical units, the grabbed image in device pixels: at ratio 2, an
        // item at (10, 20) sized 100 x 50 is cut out at (20, 40) as 200 x 100. When a window was
        // passed, the whole grab is kept.
        const qreal ratio = window->effectiveDevicePixelRatio();
        image = image.copy(QRect(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
    }
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!image.save(path)) {
        qWarning().noquote() << "saveScreenshot: cannot write" << path;
        return false;
    }
    const QImage saved(path);
    if (saved.size() != image.size()) {
        qWarning().noquote() << "saveScreenshot: cannot read back" << path;
        return false;
    }
    // A screen is never a single colour; a grab that failed is.
    const QImage pixels = saved.convertToFormat(QImage::Format_RGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        // RGB32 stores each pixel as one 32-bit QRgb, which allows this cast. The scan ends at the
        // first pixel that differs from the top left one.
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] != first)
                return true;
        }
    }
    qWarning().noquote() << "saveScreenshot: one flat colour" << path;
    return false;
}

bool UiTestHelper::dropUrls(QObject* target, const QVariantList& urls, qreal x, qreal y) const
{
    // Unlike windowOf, this does not fall back to the focus window: a drop needs an explicit
    // target.
    QQuickWindow* window = qobject_cast<QQuickWindow*>(target);
    if (auto* item = qobject_cast<QQuickItem*>(target))
        window = item->window();
    if (!window) {
        qWarning() << "dropUrls: no window";
        return false;
    }
    QMimeData data;
    QList<QUrl> list;
    for (const QVariant& url : urls)
        list.append(url.toUrl());
    data.setUrls(list);
    const QPoint point(qRound(x), qRound(y));
    // Qt Quick picks the receiving item during drag enter, so the order enter, move, drop matters.
    // sendEvent delivers before it returns, so the mime data can live on the stack.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

