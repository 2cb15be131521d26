#pragma once

#include <folion/FolionExport.h>
#include <folion/PageLink.h>
#include <folion/RenderResult.h>

#include <common/Error.h>

#include <QColor>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QVector>
#include <QWaitCondition>

#include <atomic>

namespace folion {

class Folion;
struct InternalFzData;

// One page of a Folion document. Loading interprets it once into a display list (on the
// document thread, where the device is read, retried as the missing bytes arrive); render
// and the text operations replay that list and may run on any thread. A page keeps no engine context: each call
// borrows one from the document's pool, so that pages cost little until used.
// Lock order: m_renderMutex before m_dataMutex, the context pool's mutex last
// (m_usersMutex is never held with them).
class FOLION_EXPORT Page : public QObject
{
    Q_OBJECT

public:
    enum PageLoadState { NotLoaded = 1, Loading = 2, PageLoaded = 3 };
    Q_ENUM(PageLoadState)
    enum OutputFormat { Raster = 1, Svg = 2 };
    Q_ENUM(OutputFormat)
    // Folded finds what a reader types: presentation forms, Arabic letter variants,
    // Persian digits, joiners and harakat match their plain forms. Exact is the engine's
    // own search (Latin case folded only).
    enum SearchMode { Folded = 1, Exact = 2 };
    Q_ENUM(SearchMode)

    static const int DefaultLoadAttempts = 40;
    static const int DefaultLoadPauseMs = 250;

    ~Page() override;

    // Document thread (the thread of the Folion that made the page). Result through
    // pageLoaded / loadingPageFailed.
    void loadPage();
    // Document thread: a loaded page lets go of what loading made (its display list); its size
    // stays known and the next loadPage loads it again. A render that runs keeps what it drew.
    void unloadPage();
    // Any thread, for a page about to go: stops a running render or load at the engine's
    // next check and turns later renders away.
    void abortWork();
    // Any thread: stops a running load at the engine's next check (a queued one when it
    // starts); it ends in loadingPageFailed with LoadCancelled. The next loadPage loads.
    void cancelLoad();
    static const int LoadCancelled = 7638195;
    // Any thread.
    bool isLoaded() const;
    PageLoadState loadState() const;
    // Any thread.
    int number() const;
    // Page size in points once loaded; before that the size of the first page that loaded
    // in the process, or (-1, -1).
    QSize defaultSize() const;
    // Any thread: the links of a loaded page (none before it loaded).
    QVector<PageLink> links() const;

    // Any thread. size fits the page keeping its aspect ratio (an invalid size means the
    // natural size), then devicePixelRatio and scale multiply. Null without a loaded page.
    // When the engine fails: null, with its code and message in *error (when given).
    QSharedPointer<RenderResult> render(QSize size, float scale, float devicePixelRatio,
                                        OutputFormat format = Raster, common::Error* error = nullptr);

    // Any thread: what the workers of this page's book may hold (their engine stores and
    // their copy of the book), 0 without workers. It counts against the images' budget.
    qint64 workerBytes() const;

    // Any thread: renders inside render() at this moment. Destroying the page waits for
    // them and turns later calls away; a call that has not entered must not be made.
    int rendersInProgress() const;

    QColor* background() const;
    // Copies the colour; the caller keeps its object.
    void setBackground(QColor* color);
    bool getTransparency() const;
    void setTransparency(bool transparency);

    // Any thread. Points and rectangles are in the logical pixels of result's image (page
    // units without a result). Lists and rectangles are the caller's; an engine error is
    // logged and gives an empty answer.
    QList<QRectF*>* searchText(const QString& text, RenderResult* result, SearchMode mode = Folded);
    // The same rectangles, grouped by hit in page order (a hit across a line end or in
    // right-to-left text has several).
    QVector<QVector<QRectF>> searchHits(const QString& text, RenderResult* result, SearchMode mode = Folded);
    // A selection from a to b snapped to characters, or to the words under a and b.
    enum SelectMode { SelectChars = 0, SelectWords = 1 };
    struct Selection
    {
        // As a person reads it: each line in reading order (right-to-left runs turned the
        // way they are read, as the search reads them), lines joined by '\n', presentation
        // forms as their plain letters.
        QString text;
        QVector<QRectF> rects;     // in result's logical pixels, one for each run of a line
        QVector<QRectF> pageRects; // the same in page units
        QPointF start;             // the snapped ends, in page units
        QPointF end;
        // The ends' places among the page's characters in reading order (-1: no text): what
        // orders two places of one page as they are read.
        int startIndex = -1;
        int endIndex = -1;
    };
    Selection select(QPointF a, QPointF b, RenderResult* result, SelectMode mode = SelectChars);
    // The characters first to last of the reading order (as startIndex and endIndex tell
    // them), kept within the page.
    Selection selectRange(int first, int last, RenderResult* result);
    // select()'s text and rectangles.
    QString extractSelection(QPointF a, QPointF b, RenderResult* result, SelectMode mode = SelectChars);
    QList<QRectF*>* textHighlight(QPointF a, QPointF b, RenderResult* result, SelectMode mode = SelectChars);

    // The page's text by counted characters (every character but white space and joiners):
    // with the counts of the pages before it in its chapter (Folion::pageTextCounts), a
    // place in a reflowable book that a new layout does not move. Any thread; a page that is
    // not loaded has no text. Points and rectangles as above.
    struct TextRange
    {
        int from = 0; // first counted character
        int to = 0;   // one past the last
        bool isEmpty() const { return to <= from; }
    };
    enum SelectUnit { Characters = 0, Words = 1 };
    // The characters from the one nearest a to the one nearest b, in either order; with
    // Words, whole words (the word at a point when a == b). Empty on a page without text and
    // when a point is on a picture.
    TextRange textRange(QPointF a, QPointF b, RenderResult* result, SelectUnit unit = Characters);
    // The counted character nearest the point, -1 on a page without text or on a picture.
    int textIndexAt(QPointF p, RenderResult* result);
    // Rectangles of the characters of [from, to), with the spaces between them.
    QVector<QRectF> rangeRects(int from, int to, RenderResult* result);
    // The text of [from, to) as select() copies it.
    QString rangeText(int from, int to);
    int textLength();
    // textRange, textIndexAt, rangeRects and textLength read a page's text once for each
    // load and keep it until the page unloads. Any thread: the readings made by all pages of
    // the process so far (a diagnostic).
    static int textReadings();

    // Diagnostic: prints the page's structured text as JSON to stdout when flag is set.
    void textExtraction(void* flag);

    void setLoadRetry(int attempts, qint64 pauseMs);

    static QSize defaultDocumentOverallPageSize();

signals:
    void pageLoaded();
    void loadingPageFailed(common::Error error);

private:
    Selection selectBetween(QPointF a, QPointF b, int first, int last, RenderResult* result, SelectMode mode);
    friend class Folion;
    Page(InternalFzData* data, QObject* parent);
    QSharedPointer<RenderResult> renderLocked(QSize size, float scale, float devicePixelRatio, OutputFormat format,
                                              common::Error* error);

    InternalFzData* m_data;               // owned; guarded by m_dataMutex
    // Guards m_data and the engine calls on it; a render holds it only while it takes its
    // display list, so that text operations never wait for a drawing.
    mutable QMutex m_dataMutex;
    QMutex m_renderMutex;                 // one render at a time
    // Renders inside render() and whether the page is being destroyed, under m_usersMutex:
    // the destructor waits for the renders that entered and turns later ones away.
    mutable QMutex m_usersMutex;
    QWaitCondition m_usersDone;
    int m_users = 0;
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_loadCancelled{false};
    QColor* m_background;                 // owned; document thread
    bool m_transparency = true;           // document thread
    std::atomic<PageLoadState> m_loadState{NotLoaded}; // written on the document thread
    std::atomic<bool> m_sized{false}; // loaded once: the bounds are the page's
    int m_loadAttempts = DefaultLoadAttempts;
    qint64 m_loadPauseMs = DefaultLoadPauseMs;

    static QSize m_defaultDocumentOverallPageSize; // under a mutex of its own: documents have threads of their own
};

} // namespace folion
