#pragma once

#include <common/Error.h>
#include <folionqml/BookRoad.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class BookContent;
class FileReader;

namespace common {
class DeviceThread;
}

// One open book: the road from its address to the engine document that shows its pages.
// It owns the file reader (local or remote file), the container reader when the file is a
// container and the engine document, all working on the book's own thread; QML gives it the
// address, hands it to the reader's Document (`session`) and shows its `state` and `reason`.
//
// Failures come as one named kind with a readable, translated reason; codes and details go
// to the log. A download link that expires (401, 403 or 410) is renewed once through the
// application's hook: the download goes on from the bytes it has when the fresh link serves
// the same file (size and validators), else starts over; without a fresh link the session
// fails with ExpiredLink, and retry() asks again, keeping the bytes.
//
// A store book with `keptFolder` and `keptKey` set is kept on this computer as it downloads
// (FileReader::setKept); `checkKept` lets a kept copy be checked with the store (off while the
// store can not be reached). A kept copy that the engine can not open was changed or damaged
// on this computer: it is removed and the book is downloaded again; when that fails too, the
// session fails with DamagedCopy.
//
// GUI thread. Nothing here waits for the book's thread: close() (and the destructor) hand
// everything over to be freed there, the engine and the container before the file they
// read, once the last reader on that thread has let go (common::DeviceThread).
class BookSession : public QObject, public folionqml::BookRoad
{
    Q_OBJECT
    Q_INTERFACES(folionqml::BookRoad)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(Failure failure READ failure NOTIFY stateChanged)
    // What happened and what the reader can do, in the interface's language; empty unless failed.
    Q_PROPERTY(QString reason READ reason NOTIFY reasonChanged)
    // The content's type once known: "application/pdf" or "application/epub+zip".
    Q_PROPERTY(QString mime READ mime NOTIFY contentChanged)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY contentChanged)
    // What tells this file from any other (FileReader::identity), for the layouts kept of it.
    Q_PROPERTY(QString identity READ identity NOTIFY contentChanged)
    Q_PROPERTY(qint64 receivedBytes READ receivedBytes NOTIFY progressChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY progressChanged)
    Q_PROPERTY(QString keptFolder MEMBER m_keptFolder NOTIFY keepingChanged)
    Q_PROPERTY(QString keptKey MEMBER m_keptKey NOTIFY keepingChanged)
    Q_PROPERTY(bool checkKept MEMBER m_checkKept NOTIFY keepingChanged)
    // The open book reads its copy on this computer.
    Q_PROPERTY(bool keptCopy READ keptCopy NOTIFY contentChanged)

public:
    enum State { Idle, Opening, Ready, Failed };
    Q_ENUM(State)
    enum Failure {
        NoFailure,
        Network,       // the file could not be downloaded
        ExpiredLink,   // the download link expired and no fresh one came
        ChangedFile,   // the file changed on the server while it was read
        NotABook,      // not a PDF, EPUB or container
        Password,      // the book needs a password
        DamagedFile,   // a book file that is cut short or broken
        EngineFailure, // the engine could not open it for another reason
        Cancelled,     // closed while opening
        MissingFile,   // a local file that can not be opened
        DamagedCopy,   // the copy on this computer was damaged, and no fresh one could be downloaded
    };
    Q_ENUM(Failure)
    // Where a failure was found, for the one function that names it.
    enum Stage { FileStage, ContainerStage, EngineStage, TypeStage };

    // Asked with the expired link; calls answer once with a fresh link, or an empty one.
    using FreshLinkHook = std::function<void(const QUrl& expired, const std::function<void(const QUrl& fresh)>& answer)>;

    explicit BookSession(QObject* parent = nullptr);
    ~BookSession() override;

    QUrl url() const { return m_url; }
    // A new address closes what is open; open() starts the road.
    void setUrl(const QUrl& url);
    State state() const { return m_state; }
    Failure failure() const { return m_failure; }
    QString reason() const;
    QString mime() const { return m_mime; }
    bool hasContent() const { return m_device != nullptr; }
    QString identity() const;
    qint64 receivedBytes() const;
    qint64 totalBytes() const;
    bool keptCopy() const;

    // The application's way to a fresh download link. Without a hook, the signal
    // freshLinkNeeded() is emitted when something listens to it; else there is none.
    void setFreshLinkHook(FreshLinkHook hook) { m_hook = std::move(hook); }

    // Opens the book at `url` from its start.
    Q_INVOKABLE void open();
    // After a failure: an expired link asks for a fresh one and goes on from the bytes it
    // has; anything else opens the book anew.
    Q_INVOKABLE void retry();
    // Ends the session in one step; never waits. A book still opening ends Cancelled.
    Q_INVOKABLE void close();
    // The answer to freshLinkNeeded(): a fresh link, or an empty one for none.
    Q_INVOKABLE void provideFreshLink(const QUrl& url);

    // The reason shown for a kind of failure.
    static QString reasonText(Failure failure);
    // The one place where the file reader's, the container's and the engine's failures get
    // their kind. `remote`: the file comes over the network; `looksLikeBook`: its first bytes
    // are those of a book type; `engineKind`: the engine's own kind of an open failure
    // (folion::Folion::OpenFailure), 0 when it named none.
    static Failure classify(Stage stage, const common::Error& error, bool remote, bool looksLikeBook, int engineKind = 0);

    // folionqml::BookRoad, for the Document that shows the book.
    QIODevice* roadDevice() const override { return m_device; }
    QString roadMime() const override { return m_mime; }
    folion::Folion* roadEngine() const override { return m_engine; }

signals:
    void urlChanged();
    void stateChanged();
    void reasonChanged();
    void contentChanged();
    void progressChanged();
    void freshLinkNeeded(const QUrl& expired);
    void keepingChanged();
    // The book is now kept complete on this computer.
    void kept();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start(const QUrl& url);
    // Frees the road without a word to anyone (content first, then the file).
    void teardown();
    void setState(State state);
    void fail(Failure failure, const QString& detail);
    void onFileLoaded();
    void onFileFailed();
    void onContentReady(QIODevice* device, const QString& mime, folion::Folion* engine);
    void onContentFailed(int stage, const common::Error& error, bool looksLikeBook, int engineKind);
    // Asks the hook once; startOver: the fresh link opens the file anew.
    void askFreshLink(bool startOver);
    void takeFreshLink(const QUrl& url);
    bool isRemote() const;
    // The kept copy failed to open: it goes, and the book comes from the store. False when
    // the book was not read from a kept copy.
    bool dropKeptCopy();

    QUrl m_url;
    State m_state = Idle;
    Failure m_failure = NoFailure;
    FileReader* m_reader = nullptr;          // child; its devices live on m_thread
    BookContent* m_content = nullptr;        // on m_thread
    common::DeviceThread* m_thread = nullptr; // held while m_content is ours
    QIODevice* m_device = nullptr;           // content, on m_thread
    folion::Folion* m_engine = nullptr;      // m_content's, on m_thread
    QString m_mime;
    FreshLinkHook m_hook;
    int m_serial = 0;         // grows with every start and teardown: late answers are dropped
    int m_askSerial = 0;      // the fresh link being waited for
    bool m_asking = false;
    bool m_askedOnce = false; // this expiry asked already
    bool m_startOver = false;
    qint64 m_receivedAtRelink = -1;
    QString m_keptFolder;
    QString m_keptKey;
    bool m_checkKept = true;
    bool m_droppedCopy = false; // this open removed a damaged copy
};
