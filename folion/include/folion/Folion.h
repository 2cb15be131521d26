#pragma once

#include <folion/FolionExport.h>
#include <folion/OutlineItem.h>
#include <folion/PageLink.h>

#include <common/Error.h>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <memory>

class QIODevice;

namespace folion {

class Page;
class PageWorkers;
class Stream;
struct FolionData;

// One open book on one engine context. Opens from a device that may still be receiving
// bytes, retrying as the bytes the engine asked for arrive, and reports through signals.
// The book counts as loaded once it can count its pages; its title (when the open could
// not read it yet) and its outline follow later (titleLoaded, outlineLoaded), because
// resolving an outline touches pages all over the file.
// Thread: every function runs on the thread the object lives on, the document thread: the
// thread of the device it reads (a book's device thread, or whichever thread a caller's
// device lives on), since the open and the page loads read the device directly. Only page
// renders and text operations run elsewhere, on contexts lent to them for the time of the call.
class FOLION_EXPORT Folion : public QObject
{
    Q_OBJECT

public:
    enum State { Unloaded = 1, Loaded = 3, Failed = 4 };
    Q_ENUM(State)

    // The engine's store of the document (fonts, images and objects it keeps for reuse);
    // the pages' images are the screens' budget, not the engine's.
    static const size_t StoreBytes = 64u << 20;

    // Why the last open failed. loadingDocumentFailed always carries code 3 and a readable
    // message ("unexpected error: <reason>" or "retry limit reached"); the engine's own words
    // go to the log only. Callers that show the failure map this kind to their own text.
    enum OpenFailure {
        NoOpenFailure = 0,
        NotABook = 1,       // no book the engine reads: another kind of file, a zip that is no EPUB
        DamagedFile = 2,    // a PDF or EPUB that is empty, cut short or broken
        PasswordNeeded = 3, // protected, and no password was given
        WrongPassword = 4,  // the password given does not open it
        FileUnreadable = 5, // the device failed while the engine read it (transfer given up, file changed)
        BytesMissing = 6,   // the bytes the engine waited for did not come (retry limit reached)
        EngineFailure = 7   // the engine failed for a reason of its own
    };
    Q_ENUM(OpenFailure)

    static const int DefaultOpenAttempts = 400;
    static const int DefaultOpenPauseMs = 250;

    // Codes of the errors this class reports in its error arguments.
    enum ErrorCode {
        ContextFailed = 1,           // the engine could not start
        OpenFailed = 3,              // loadingDocumentFailed: the message says why
        NullDevice = 7129873,
        DeviceNotOpen = 7129874,
        StreamFailed = 7129875,
        LocalFileFailed = 7129876,
        FontFailed = 947189,
    };

    // A new document object, or null with code ContextFailed in error when the engine
    // cannot start. Callers across module boundaries use this: it never throws.
    static Folion* create(common::Error& error, QObject* parent = nullptr);
    // Throws common::Error 1 "can not create context" when the engine cannot start.
    explicit Folion(QObject* parent = nullptr);
    ~Folion() override;

    // Opens a book from an open, readable device (not owned, must outlive the document or
    // the next unloadDoc). Result through documentLoaded / loadingDocumentFailed.
    void loadDoc(common::Error& error, QIODevice* device, QString mime, QString identifier,
                 QString password = QString());
    // Opens a local file by path; the identifier of the signals is "local".
    void loadLocalDoc(common::Error& error, QString path);
    // Drops the document; state, page count and title stay as they are.
    void unloadDoc();

    // The kind of the last open's failure; NoOpenFailure after a successful open and while
    // one is under way. Set before loadingDocumentFailed is emitted.
    OpenFailure openFailure() const { return m_openFailure; }
    // The open took the book through the EPUB rescue (a cleaned package file).
    bool isRescued() const { return !m_rescueDevice.isNull(); }

    int pageCount() const;
    void countingPages();
    QString title() const;
    State state() const;
    bool isReflowable() const;
    // An open from `device` was started (loadDoc) and not dropped since, whatever its outcome.
    bool readsFrom(const QIODevice* device) const;

    QVector<OutlineItem*>& outline();
    // Rebuilds the outline now; on an engine error it ends empty. When bytes are still
    // missing it ends empty too and loads in the background (outlineLoaded).
    void loadOutline();
    // The outline of the open book has been read (it may have no entries).
    bool isOutlineLoaded() const;

    int clampPage(int n);
    // A number that designates the same place after a new layout. The engine's bookmarks
    // of reflowable books need 64 bits; int bookmarks are kept for page-number callers.
    qint64 getPageBookmark(int n);
    int resolvePageNo(const qint64& bookmark);
    int resolvePageNo(const int& bookmark);
    int resolvePageNo(const QByteArray& uri);
    QByteArray getPageUri(int n);
    // Where a link inside the book leads (page -1: nowhere), and in a reflowable book whether
    // it names a note, with the note's text. May read the chapter that holds the target.
    LinkTarget resolveLink(const QString& uri);
    // Where page n stands, to find it again after a new layout of the open book: the engine's
    // bookmark of the first text that begins on the page and, for a page that begins inside a
    // paragraph (the engine has no bookmark that leads back to it), its share of its chapter.
    struct Place
    {
        qint64 bookmark = 0; // 0: none
        QString position;    // as getPagePosition
    };
    Place getPagePlace(int n);
    // The page at place in the current layout; -1 when there is none.
    int resolvePagePlace(const Place& place);
    // A place that can be kept after the book is closed ("chapter:page/pages", the page within
    // its chapter at the current layout): the engine's own bookmarks are addresses into the
    // open document. Empty when there is no such page.
    QString getPagePosition(int n);
    // The page at a kept place, scaled into the chapter's pages at the current layout; -1 when
    // the text is no place or the place lies beyond this book (another file of the same book).
    int resolvePagePosition(const QString& position);
    // The pages of each chapter at the current layout (one entry for a PDF); empty without a book.
    QVector<int> chapterPageCounts();
    // Reflowable books: the counted characters of each page of a chapter at the current layout
    // (see Page::textRange), so that a place in the chapter is a character count that no new
    // layout moves. Lays the chapter's pages out; empty when it can not yet (bytes missing)
    // or there is no such chapter.
    QVector<int> pageTextCounts(int chapter);
    // The same places worked out from chapterPageCounts(), for callers off the engine's thread.
    static QString pagePosition(const QVector<int>& chapterPages, int n);
    static int pageAtPosition(const QVector<int>& chapterPages, const QString& position);
    // How much of the text each chapter of a reflowable book holds (its characters outside
    // the markup), in chapter order; empty for a fixed-layout book, or while a chapter cannot
    // be read yet. Read once an open.
    QVector<qint64> chapterTextLengths();
    // How much of the book lies behind page n once it is read, 0 to 1 (-1: no such page). With
    // the chapters' text lengths (one a chapter): the text of the chapters before the page's
    // and the page's share of its own chapter, so that the figure stays with the text when the
    // book is laid out anew. Without them (a PDF): the pages up to n of all pages.
    static double readShare(const QVector<int>& chapterPages, int n,
                            const QVector<qint64>& chapterTexts = QVector<qint64>());

    // Reflowable books only: page size and font size in points. Code 4 on failure.
    void layoutDoc(common::Error& error, float width, float height, float em);
    // Reflowable books: the layout that the next open applies before it counts the pages, so
    // that a book is laid out once, not at the engine's default size first (a zero size: none).
    // With an accelerator file, the page counts of that layout saved by saveAccelerator, the
    // open reads them from it instead of laying every chapter out; a file that does not check
    // out is removed and the book opens as without it.
    void setOpenLayout(float width, float height, float em, const QString& acceleratorPath = QString());
    // The current open took its page counts from the accelerator file.
    bool isAccelerated() const { return m_accelerated; }
    // Writes the page counts of the current layout to path (owner only, never half written).
    // Code 6 on failure.
    void saveAccelerator(common::Error& error, const QString& path);

    // User stylesheet; the book's own styles are ignored from then on. Code 5 on failure.
    void setStylesheet(common::Error& error, QString& css);
    // Loads a font file and holds it. Code 947189 on failure.
    void setFontFamily(common::Error& error, const QString& fontPath);

    // A new page (child of this object) or null with the error set.
    Page* createPage(common::Error& error, int n);

    // Retry budgets of the open and of the page loads (attempts in a row without new
    // bytes, and the pause when the device announces none); tests shorten them.
    void setOpenRetry(int attempts, qint64 pauseMs);
    void setPageLoadRetry(int attempts, qint64 pauseMs);
    // The outline waits for the first page load to end, or this long after the open,
    // so that it does not compete with the first page for bytes.
    void setOutlineDelay(int ms);
    // Engine contexts made for the pages so far (they are shared, not one a page).
    int pageContextsMade() const;
    // Workers with engine contexts of their own (PageWorkers) for the renders and searches of
    // fixed-layout books that opened with all their bytes there: -1 (the default) as many as
    // the machine's cores make worth it, 0 none. Takes effect at the next open.
    void setWorkerCount(int count);
    // The workers of the open book, or null.
    std::shared_ptr<PageWorkers> workers() const;

signals:
    void documentLoaded(const QString& identifier);
    void loadingDocumentFailed(const QString& identifier, common::Error error);
    void stateChanged(folion::Folion::State state);
    // After documentLoaded: the outline (title) could be read.
    void outlineLoaded();
    void titleLoaded();

private:
    friend class Page;
    friend class DataRetry;
    enum class Refresh { Ready, Again, Failed };
    // Document thread: before the first open of an EPUB, looks at its package file and, when the
    // engine would refuse it, puts the rescued zip between the device and the engine.
    // Again: the bytes it needs have not arrived.
    Refresh rescueEpub();
    Refresh directEpub();
    // The open reads device (a zip over m_device) from now on; false, with the engine's
    // words, when no stream can be made over it.
    bool readThrough(QIODevice* device, QString* why);
    // The kind of an engine failure of the open, from the error and the file's first bytes.
    OpenFailure classify(int code, const QString& message);
    // Document thread: when a device failure spoiled what the engine parsed, opens the book
    // again from its stream before a page of this open loads. Failed carries the reason.
    Refresh reopenSpoiled(QString* reason);

    void replacePagesParent();
    void setState(State state);
    void loadDocStream(common::Error& error, QObject* context, void* stream, QString mime,
                       QString password, QString identifier);
    void clearOutline();
    // Into an empty target: the entries of an EPUB's navigation document.
    void readNavigationOutline(QVector<OutlineItem*>& target);
    void dropDocument();
    // Title and outline, after the open.
    void scheduleDetails(bool now);
    // Document thread, once the book has opened: makes its workers when it may have them.
    void startWorkers();
    void startDetails();
    void pageLoadEnded();
    Stream* streamObject() const;
    qint64 missingOffset() const;
    bool byteArrived(qint64 offset) const;

    FolionData* d;                 // engine handles; owned
    QPointer<Stream> m_streamObject; // child of this object
    QPointer<Stream> m_sourceStream;  // child; the device's own, while a rescued zip is read
    QPointer<QIODevice> m_rescueDevice; // child; the rescued zip over m_device, or null
    bool m_rescuePending = false;     // an EPUB whose package has not been looked at yet
    QPointer<QIODevice> m_directedDevice; // child; the zip whose chapters carry their direction, or null
    bool m_directPending = false;     // an EPUB whose chapters' direction is not seen to yet
    OpenFailure m_rescueFinding = NoOpenFailure; // what the look found wrong, for the failure
    OpenFailure m_openFailure = NoOpenFailure;
    QPointer<QIODevice> m_device;    // not owned
    QObject* m_pagesParent = nullptr; // child; the running open is bound to it
    QVector<OutlineItem*> m_outline;  // owned
    QString m_mime;
    QString m_localPath; // of loadLocalDoc
    QString m_title;
    int m_pageCount = 0;
    State m_state = Unloaded;
    int m_openAttempts = DefaultOpenAttempts;
    qint64 m_openPauseMs = DefaultOpenPauseMs;
    bool m_laidOut = false; // the last layout, applied again when the book is reopened
    float m_layoutWidth = 0;
    float m_layoutHeight = 0;
    float m_layoutEm = 0;
    float m_openWidth = 0; // setOpenLayout
    float m_openHeight = 0;
    float m_openEm = 0;
    QString m_acceleratorPath;
    bool m_accelerated = false;
    int m_pageAttempts = 40;
    qint64 m_pagePauseMs = 250;
    int m_outlineDelayMs = 1500;
    bool m_titleKnown = false;     // the open read the title, or there is none
    bool m_outlineLoaded = false;
    QVector<qint64> m_chapterTexts;  // chapterTextLengths() of this open
    quint64 m_chapterTextsOf = 0;    // the generation they were read for (0: none)
    bool m_detailsPending = false; // waiting for the first page or the delay
};

} // namespace folion

Q_DECLARE_METATYPE(folion::Folion::State)
