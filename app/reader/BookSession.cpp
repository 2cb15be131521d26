/*
 * Takes a book from its address to an engine document in stages that report back by signal.
 * start() makes the file reader, onFileLoaded() sends a BookContent to the device's thread,
 * onContentReady() publishes device, type and engine together, and the opened signal turns Opening
 * into Ready. Failures end in fail(), after recovery has been tried where it applies: dropping a
 * kept copy, renewing an expired link or starting a changed file over. start() runs teardown()
 * first, which raises m_serial, so that callbacks tied to an earlier road find another number and
 * do nothing.
 */
#include "reader/BookSession.h"

#include "filereader/FileReader.h"
#include "filereader/KeptBooks.h"
#include "reader/BookContent.h"

#include <common/DeviceThread.h>
#include <folion/Folion.h>
#include <zel_reader/ZelReader.h>

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QTimer>

namespace {

const QString PdfType = QStringLiteral("application/pdf");
const QString EpubType = QStringLiteral("application/epub+zip");

// The container type "zel" is left out on purpose: onFileLoaded() admits it separately, while
// onContentReady() must see one of these two once the container is unwrapped.
bool isBookType(const QString& mime)
{
    return mime == PdfType || mime == EpubType;
}

// A link in logs loses its query: that is where a store's ticket is.
QString shown(const QUrl& url)
{
    // The fragment and any user name or password go too: "book.epub?t=1#p2" is logged as
    // "book.epub".
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

} // namespace

BookSession::BookSession(QObject* parent)
    : QObject(parent)
{
    // BookContent::failed carries a common::Error from the book's thread, and a queued signal can
    // only deliver argument types the meta-type system knows.
    common::registerErrorMetaTypes();
    // The reason follows the interface's language.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

BookSession::~BookSession()
{
    teardown();
}

bool BookSession::eventFilter(QObject* watched, QEvent* event)
{
    // reason() translates anew at each read, so the signal alone makes bindings fetch the text in
    // the new language. In other states the reason is empty and nothing needs refreshing.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange && m_state == Failed)
        emit reasonChanged();
    return QObject::eventFilter(watched, event);
}

void BookSession::setUrl(const QUrl& url)
{
    // Setting the same address again leaves an open or failed session as it is; open() or retry()
    // is what starts it anew.
    if (url == m_url)
        return;
    teardown();
    setState(Idle);
    m_url = url;
    emit urlChanged();
}

QString BookSession::reason() const
{
    return m_state == Failed ? reasonText(m_failure) : QString();
}

QString BookSession::identity() const
{
    // m_device is set only in onContentReady(), so the identity stays empty until contentChanged()
    // announces it, even if the reader could name it earlier.
    return m_reader && m_device ? m_reader->identity() : QString();
}

qint64 BookSession::receivedBytes() const
{
    return m_reader ? m_reader->receivedBytes() : 0;
}

qint64 BookSession::totalBytes() const
{
    return m_reader ? m_reader->totalBytes() : 0;
}

bool BookSession::keptCopy() const
{
    return m_reader && m_device && m_reader->keptCopy();
}

bool BookSession::dropKeptCopy()
{
    // Asks the reader itself and not keptCopy() of this class, which also wants m_device and would
    // say false for a copy that failed before its content was ready.
    if (!m_reader || !m_reader->keptCopy())
        return false;
    qWarning() << "the copy of the book on this computer does not open: it is removed and downloaded again [31BS14]";
    // The copy has to go before start(), which gives the new reader the same folder and key.
    KeptBooks(m_keptFolder).remove(m_keptKey);
    // start() leaves this flag alone, so if the new download fails for the network, onFileFailed()
    // can name DamagedCopy instead of Network.
    m_droppedCopy = true;
    const bool asked = m_askedOnce;
    start(m_url);
    m_askedOnce = asked;
    return true;
}

bool BookSession::isRemote() const
{
    return !m_url.isLocalFile();
}

void BookSession::open()
{
    // These two are reset here and not in start(), because start() also serves the recovery paths,
    // which must remember that a link was asked for or a copy removed.
    m_askedOnce = false;
    m_droppedCopy = false;
    start(m_url);
}

void BookSession::start(const QUrl& url)
{
    teardown();
    m_failure = NoFailure;
    setState(Opening);
    if (!url.isValid() || url.isEmpty()) {
        qCritical() << "invalid source url [8168HSU]";
        fail(url.isLocalFile() ? MissingFile : Network, QStringLiteral("the address is not valid"));
        return;
    }
    // teardown() has just raised the number. If it is 5 here, the next teardown makes it 6, and
    // the lambdas below, which hold 5, ignore whatever still arrives.
    const int serial = m_serial;
    m_reader = new FileReader(this);
    m_reader->setKept(m_keptFolder, m_keptKey, m_checkKept);
    connect(m_reader, &FileReader::kept, this, [this, serial] {
        if (serial == m_serial)
            emit kept();
    });
    connect(m_reader, &FileReader::loaded, this, [this, serial] {
        if (serial == m_serial)
            onFileLoaded();
    });
    connect(m_reader, &FileReader::loadFailed, this, [this, serial] {
        if (serial == m_serial)
            onFileFailed();
    });
    connect(m_reader, &FileReader::linkExpired, this, [this, serial] {
        // The file had begun to load, so the fresh link should continue from the bytes held;
        // onFileFailed() passes true instead.
        if (serial == m_serial)
            askFreshLink(false);
    });
    connect(m_reader, &FileReader::receivedBytesChanged, this, [this, serial] {
        if (serial != m_serial)
            return;
        // Bytes from a fresh link: a later expiry may ask again.
        if (m_receivedAtRelink >= 0 && m_reader->receivedBytes() > m_receivedAtRelink) {
            // Back to -1, meaning no renewal is being watched, so later progress skips this step.
            m_receivedAtRelink = -1;
            m_askedOnce = false;
        }
        emit progressChanged();
    });
    // Comes last, so that the kept-copy settings and the connections are in place for whatever the
    // reader reports.
    m_reader->setUrl(url);
}

void BookSession::onFileLoaded()
{
    const QString mime = m_reader->mime();
    qDebug().noquote() << QStringLiteral("the MIME is %1").arg(mime);
    if (mime != QLatin1String("zel") && !isBookType(mime)) {
        qCritical() << "unknown mime (767713AKIR)";
        fail(classify(TypeStage, common::Error(0, mime), isRemote(), false), mime);
        return;
    }
    m_thread = common::DeviceThread::of(m_reader->device());
    // m_thread and m_content must be set or null together, since teardown() releases through
    // m_thread whenever m_content is set. A thread that refuses the hold is therefore forgotten at
    // once.
    if (!m_thread || !m_thread->hold()) {
        m_thread = nullptr;
        fail(EngineFailure, QStringLiteral("the book's thread is gone"));
        return;
    }
    // Made without a parent, because Qt does not move an object that has one to another thread.
    auto* content = new BookContent;
    content->moveToThread(m_thread);
    m_content = content;
    const int serial = m_serial;
    connect(content, &BookContent::ready, this,
            [this, serial](QIODevice* device, const QString& type, folion::Folion* engine) {
                if (serial == m_serial)
                    onContentReady(device, type, engine);
            });
    connect(content, &BookContent::failed, this,
            [this, serial](int stage, const common::Error& error, bool looksLikeBook, int engineKind) {
                if (serial == m_serial)
                    onContentFailed(stage, error, looksLikeBook, engineKind);
            });
    connect(content, &BookContent::opened, this, [this, serial] {
        // Only a road still opening becomes Ready; a late opened() can not cover up a failure
        // already shown.
        if (serial == m_serial && m_state == Opening)
            setState(Ready);
    });
    // Posted after the connections are made, so no answer can be missed. The lambda holds its own
    // copies of the pointers and the type and never touches the session from the book's thread.
    m_thread->post([content, device = m_reader->device(), mime] { content->start(device, mime); });
}

void BookSession::onContentReady(QIODevice* device, const QString& mime, folion::Folion* engine)
{
    // The type is checked again because for a container this is the type of what was inside. On
    // refusal m_device stays null, so hasContent() remains false.
    if (!isBookType(mime)) {
        qCritical().noquote() << QStringLiteral("unknown mime (767713AKIR): %1").arg(mime);
        fail(NotABook, mime);
        return;
    }
    m_device = device;
    m_mime = mime;
    m_engine = engine;
    // Sent once all three fields are set, so a listener sees device, type and engine of the same
    // book. The state is still Opening until opened() comes.
    emit contentChanged();
}

void BookSession::onContentFailed(int stage, const common::Error& error, bool looksLikeBook, int engineKind)
{
    // A file that stopped arriving is the reason, whatever the readers made of it.
    if (m_reader && m_reader->failure() != FileReader::NoFailure && m_reader->failure() != FileReader::LinkExpired) {
        // An expired link does not take this path, since onFileFailed() would answer it by asking
        // for a link that starts the file anew.
        onFileFailed();
        return;
    }
    if (dropKeptCopy())
        return;
    const Stage where = stage == BookContent::ContainerStage ? ContainerStage : EngineStage;
    fail(classify(where, error, isRemote(), looksLikeBook, engineKind),
         QStringLiteral("%1 %2 (engine kind %3)").arg(error.code()).arg(error.message()).arg(engineKind));
}

// Tries the ways to recover in order: a fresh link for an expired one, a new download for a bad
// kept copy, a new start for a file that changed behind a renewed link. What is left gets its kind
// from classify().
void BookSession::onFileFailed()
{
    const FileReader::Failure why = m_reader->failure();
    const int status = m_reader->httpStatus();
    qWarning().noquote() << QStringLiteral("the book file failed (%1, HTTP status %2) [31BS11]").arg(int(why)).arg(status);
    if (why == FileReader::LinkExpired) {
        askFreshLink(true);
        return;
    }
    if (dropKeptCopy())
        return;
    if ((m_droppedCopy || m_reader->keptCopyDropped()) && (why == FileReader::NetworkFailure || why == FileReader::LinkExpired)) {
        // After a copy was removed, a plain network message would hide that the copy is gone, so
        // this kind tells the reader both.
        fail(DamagedCopy, QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    if (why == FileReader::FileChanged && m_startOver) {
        // The fresh link serves another file than the bytes we have: start it anew.
        m_startOver = false;
        // Copied before start(), whose teardown() deletes the reader. Without a renewed link
        // m_startOver is false, and a changed file is reported as ChangedFile below.
        const QUrl fresh = m_reader->url();
        start(fresh);
        return;
    }
    // The reader's failure travels as the error's code, and classify() casts it back to
    // FileReader::Failure.
    fail(classify(FileStage, common::Error(int(why), QString::number(status)), isRemote(), true),
         QStringLiteral("HTTP status %1").arg(status));
}

void BookSession::askFreshLink(bool startOver)
{
    // One question per expiry keeps a link that expires again at once from asking in a loop. The
    // limit is lifted by open(), by retry(), or when new bytes arrive.
    if (m_askedOnce || !isRemote()) {
        fail(ExpiredLink, QStringLiteral("no fresh link"));
        return;
    }
    m_askedOnce = true;
    m_asking = true;
    m_startOver = startOver;
    // Numbers the question: if question 1 is answered after question 2 was asked, the answer
    // carries 1 and is dropped.
    const int ask = ++m_askSerial;
    const QUrl expired = m_reader ? m_reader->url() : m_url;
    qDebug().noquote() << QStringLiteral("the download link expired, asking for a fresh one [31BS12]: %1").arg(shown(expired));
    if (m_hook) {
        // The hook may answer long after this call, when the session may be deleted, hence the
        // guarded pointer. A second answer is dropped because the first one cleared m_asking.
        QPointer<BookSession> self(this);
        m_hook(expired, [self, ask](const QUrl& fresh) {
            if (self && ask == self->m_askSerial && self->m_asking)
                self->takeFreshLink(fresh);
        });
    } else if (isSignalConnected(QMetaMethod::fromSignal(&BookSession::freshLinkNeeded))) {
        emit freshLinkNeeded(expired);
    } else {
        // With nobody to ask, an empty link ends the session as ExpiredLink at once instead of
        // leaving it waiting.
        takeFreshLink(QUrl());
    }
}

void BookSession::provideFreshLink(const QUrl& url)
{
    if (m_asking)
        takeFreshLink(url);
}

void BookSession::takeFreshLink(const QUrl& url)
{
    m_asking = false;
    if (url.isEmpty() || !url.isValid()) {
        fail(ExpiredLink, QStringLiteral("no fresh link came"));
        return;
    }
    // Assigned directly, because setUrl() would tear down the reader and lose the bytes it holds.
    m_url = url;
    emit urlChanged();
    // Up to here m_startOver says that the link must open the file anew. Past this branch it is
    // set again with another use: it permits onFileFailed() to restart if the fresh link serves a
    // different file.
    if (!m_reader || !m_reader->device() || m_startOver) {
        m_startOver = false;
        // Nothing is kept: the file starts at the fresh link.
        const bool asked = m_askedOnce;
        start(url);
        m_askedOnce = asked;
        return;
    }
    // Same file, other address: go on from the bytes held, or start over if it differs. A book
    // already open stays so; one that failed for the link opens again.
    m_startOver = true;
    // The mark that new bytes must pass: renewed at 4000 bytes, a report of 4000 changes nothing,
    // while 4001 allows a later expiry to ask again.
    m_receivedAtRelink = m_reader->receivedBytes();
    if (m_state == Failed)
        setState(Opening);
    m_reader->renewLink(url);
}

void BookSession::retry()
{
    // fail() does not tear anything down, so after an expired link the reader and its bytes can
    // still be here to go on from.
    if (m_state == Failed && m_failure == ExpiredLink && m_reader && m_reader->device()
        && m_reader->failure() == FileReader::LinkExpired) {
        // The bytes stay: only the link is renewed.
        m_askedOnce = false;
        m_failure = NoFailure;
        // Must precede the question: without a hook or listener askFreshLink() fails immediately,
        // and that Failed has to be the final state.
        setState(Opening);
        askFreshLink(false);
        return;
    }
    open();
}

void BookSession::close()
{
    // Cancelled shows only in failure(): the state becomes Idle, and reason() is empty outside
    // Failed.
    if (m_state == Opening) {
        m_failure = Cancelled;
        qDebug() << "the book was closed while it opened [31BS13]";
    }
    teardown();
    setState(Idle);
}

void BookSession::teardown()
{
    // disconnect() does not take back queued calls already posted to this thread; the new number
    // makes them harmless.
    ++m_serial;
    m_asking = false;
    m_startOver = false;
    m_receivedAtRelink = -1;
    const bool hadContent = m_device != nullptr;
    m_device = nullptr;
    m_engine = nullptr;
    m_mime.clear();
    // The engine and container go before the file they read: they are handed over first,
    // and the thread frees what it was handed in that order once its readers let go.
    if (m_content) {
        disconnect(m_content, nullptr, this, nullptr);
        m_thread->release(m_content);
        m_content = nullptr;
        m_thread = nullptr;
    }
    if (m_reader) {
        disconnect(m_reader, nullptr, this, nullptr);
        delete m_reader;
        m_reader = nullptr;
    }
    // Comes last, when device and engine already read as null, so a listener can not pick up
    // pointers that were handed over to be freed.
    if (hadContent)
        emit contentChanged();
}

void BookSession::setState(State state)
{
    if (m_state == state)
        return;
    // Worked out before m_state is overwritten, because leaving Failed empties the reason just as
    // entering it fills it.
    const bool reasonShown = m_state == Failed || state == Failed;
    m_state = state;
    emit stateChanged();
    if (reasonShown)
        emit reasonChanged();
}

void BookSession::fail(Failure failure, const QString& detail)
{
    qCritical().noquote() << QStringLiteral("the book did not open [31BS10]: %1 (%2)")
                                 .arg(QString::fromLatin1(QMetaEnum::fromType<Failure>().valueToKey(failure)), detail);
    m_failure = failure;
    m_asking = false;
    // setState() would return early here, yet the kind may have changed, say from Network to
    // ExpiredLink, so the signals are sent directly.
    if (m_state == Failed) {
        emit stateChanged();
        emit reasonChanged();
        return;
    }
    setState(Failed);
}

// Which arguments count depends on the stage: the file stage reads the code as
// FileReader::Failure, the container stage compares codes with ZelReader's errors, and the engine
// stage trusts engineKind first and falls back to the message. It uses no session state.
BookSession::Failure BookSession::classify(Stage stage, const common::Error& error, bool remote, bool looksLikeBook,
                                           int engineKind)
{
    switch (stage) {
    case TypeStage:
        return NotABook;
    case FileStage:
        switch (FileReader::Failure(error.code())) {
        case FileReader::LinkExpired: return ExpiredLink;
        case FileReader::FileChanged: return ChangedFile;
        case FileReader::LocalFailure: return remote ? Network : MissingFile;
        default: return Network;
        }
    case ContainerStage:
        if (error.code() == zel_reader::ZelReader::NotZelErr.code())
            return NotABook;
        // Header bytes that never came: a download that stalled, or a local file cut short.
        if (error.code() == zel_reader::ZelReader::FileNotReachableErr.code())
            return remote ? Network : DamagedFile;
        if (error.code() == zel_reader::ZelReader::BadDeviceErr.code())
            return remote ? Network : EngineFailure;
        // Any other container error is judged by the first bytes: those of a book mean it is
        // broken, others that it never was one.
        return looksLikeBook ? DamagedFile : NotABook;
    case EngineStage:
        break;
    }
    switch (folion::Folion::OpenFailure(engineKind)) {
    case folion::Folion::NotABook: return NotABook;
    case folion::Folion::DamagedFile: return DamagedFile;
    case folion::Folion::PasswordNeeded:
    case folion::Folion::WrongPassword: return Password;
    // The device failed, or the bytes did not come: the download's fault, or a cut local file.
    case folion::Folion::FileUnreadable:
    case folion::Folion::BytesMissing: return remote ? Network : DamagedFile;
    case folion::Folion::EngineFailure: return EngineFailure;
    case folion::Folion::NoOpenFailure: break;
    }
    // An engine that named no kind: its message (code 3) says why.
    const QString message = error.message();
    // Tested before the code, so an error that mentions a password is named Password even when its
    // code is ContextFailed. The matches are case-sensitive and depend on the engine's exact
    // wording.
    if (message.contains(QLatin1String("password")))
        return Password;
    if (error.code() == folion::Folion::ContextFailed)
        return EngineFailure;
    if (message.contains(QLatin1String("could not be read")))
        return remote ? Network : DamagedFile;
    if (message.contains(QLatin1String("retry limit reached")))
        return remote ? Network : DamagedFile;
    // "no pages" from a file that begins like a PDF gives DamagedFile; from one with unknown first
    // bytes it gives NotABook.
    if (message.contains(QLatin1String("no pages")) || message.contains(QLatin1String("file is empty")))
        return looksLikeBook ? DamagedFile : NotABook;
    if (message.contains(QLatin1String("can not read the file")))
        return looksLikeBook ? DamagedFile : NotABook;
    return EngineFailure;
}

QString BookSession::reasonText(Failure failure)
{
    // Has no default, so compilers that check enum switches can point out a kind added without a
    // text.
    switch (failure) {
    case NoFailure:
        return QString();
    case Network:
        return tr("The book could not be downloaded. Check your internet connection and try again.");
    case ExpiredLink:
        return tr("The download link has expired. Try again, or open the book again from your library.");
    case ChangedFile:
        return tr("The book file changed on the server while it was downloading. Try again to download it anew.");
    case NotABook:
        return tr("This file is not a book that can be read here.");
    case Password:
        return tr("This book is protected by a password and can't be opened here.");
    case DamagedFile:
        return tr("The book file is damaged or incomplete. Try again, or download the book anew from your library.");
    case EngineFailure:
        return tr("The book could not be opened. Try again; if it keeps failing, open it again from your library.");
    case Cancelled:
        return tr("Opening the book was cancelled.");
    case MissingFile:
        return tr("The book file can't be opened. It may have been moved or deleted.");
    case DamagedCopy:
        return tr("The copy of this book on this computer was damaged and has been removed. Connect to the internet to download it again.");
    }
    return QString();
}
