#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class DevStore;

// What the QML tests need beyond QtQuickTest, placed in the root context as "TestHelper":
// typing any Unicode text, a local store, clean settings, font checks and screenshots.
// GUI thread only.
class UiTestHelper : public QObject
{
    Q_OBJECT

public:
    explicit UiTestHelper(QObject* parent = nullptr);
    ~UiTestHelper() override;

    // Points the per-user folders (settings, data, cache, runtime) at a fresh temporary folder
    // and keeps the sign-in token in a file there. Call before the application object exists.
    static void isolateUserFolders();

    // Types text into the focused item of target's window (target: an item or a window), one
    // key press and release per character, each carrying its text. keyClick of QtQuickTest
    // only knows Latin-1; this one types Persian letters and digits as a keyboard would.
    Q_INVOKABLE void typeText(QObject* target, const QString& text) const;

    // Starts a devstore on a free port of 127.0.0.1 and points the controllers created from now
    // on at it. Options: "code" (fixed one-time code, default "123456"), "demo" (true: add the
    // fixture books), "failStatus", "delayMs", "drop", "faultPath", "body" (a fault played on API
    // requests; "answerBytes", "answerPauseMs" and "faultFiles" as DevStore::Fault's streamBytes,
    // streamPauseMs and files), "markup" (true: DemoLibrary::writeMarkup's library, naming this
    // store), "port" (listen on this one, default any free one), "timeoutMs" (the transfer
    // timeout of the requests started from now on). Returns the API base URL, empty (and a warning) on failure. A running store
    // is stopped first.
    Q_INVOKABLE QString startStore(const QVariantMap& options = {});
    // With keepAddress, the controllers created from now on still point at the stopped store's
    // address, where nothing listens any more (a store that is down).
    Q_INVOKABLE void stopStore(bool keepAddress = false);
    // Changes the fault of the running store (same keys as startStore); empty clears it.
    Q_INVOKABLE void setStoreFault(const QVariantMap& options);
    Q_INVOKABLE QString storeLastCode() const;
    Q_INVOKABLE QString storeFilesUrl() const;
    // The paths of the requests the store received, oldest first.
    Q_INVOKABLE QStringList storeReceivedPaths() const;

    // The bytes of the files under folder that this process holds open, named or not (a file
    // being downloaded); 0 when it holds none.
    Q_INVOKABLE qint64 openFileBytes(const QString& folder) const;
    Q_INVOKABLE bool removeFile(const QString& path) const;

    // Empties the native settings store of the program (language, first run, account) and
    // removes the libraries kept on this computer.
    Q_INVOKABLE void clearSettings() const;

    // A tree item model (role "title") from nested lists: [{title, children: [...]}, ...].
    // The helper owns it.
    Q_INVOKABLE QObject* treeModel(const QVariantList& nodes);

    // True when every character of text is drawn by the font of that family and style itself,
    // not by a fallback font.
    Q_INVOKABLE bool fontHasGlyph(const QString& family, const QString& styleName, const QString& text) const;

    // LUMELO_SCREENSHOTS_DIR (scripts/screenshots sets it), or empty.
    Q_INVOKABLE QString screenshotsDir() const;
    // This process as on a machine without a web browser: nothing on the search path, no
    // BROWSER; for the rest of the process (Qt remembers the browser it found).
    Q_INVOKABLE void withoutBrowser() const;
    // Saves what item shows of its window as <screenshotsDir>/<name>.png and reads the file
    // back. True only when the file holds that picture and it is not one flat colour; false
    // (with a warning) without a folder.
    Q_INVOKABLE bool saveScreenshot(QObject* item, const QString& name) const;

    // Drops urls at (x, y) of target's window (an item or a window) as a file manager does:
    // drag enter, drag move and drop events with "text/uri-list". True when the drop was taken.
    Q_INVOKABLE bool dropUrls(QObject* target, const QVariantList& urls, qreal x, qreal y) const;

private:
    std::unique_ptr<QTemporaryDir> m_storeDir;
    std::unique_ptr<DevStore> m_store;
};
