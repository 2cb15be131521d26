#pragma once

#include "ChapterTable.h"
#include "OutlineItem.h"
#include "ToCModel.h"

#include <common/Error.h>

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QSize>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

namespace folion {
class Folion;
class OutlineItem;
class Page;
}

namespace folionqml {

class DocumentWorker;
class FirstPageGate;
class Page;
class RenderCache;
class TextIndex;

// The QML owner of one engine document: opens the book from a device (never owned),
// lays reflowable books out, applies a stylesheet, lists the pages and keeps the table of
// contents and the render cache shared by all page views of the book.
// GUI thread (the QML engine's), with the pages and the cache. The engine document runs on
// the document thread (DocumentWorker): the thread the source device lives on, where it
// reads the device directly. The product's books come through a book session (`session`):
// its content device and the engine document it owns, both on the book's thread, so the
// engine never holds up the GUI thread. A caller's own device is read on the thread it lives
// on (a device of the GUI thread is read there). The item only posts requests to the
// document thread and keeps copies of the answers, so that no binding ever waits for the
// engine. Requests run in the order they were made.
class Document : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QIODevice* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString mime READ mime WRITE setMime NOTIFY mimeChanged)
    Q_PROPERTY(QQmlListProperty<folionqml::Page> pages READ pages NOTIFY pagesChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool autoLoad READ autoLoad WRITE setAutoLoad NOTIFY autoLoadChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY documentLoaded)
    Q_PROPERTY(QString cssSource READ cssSource WRITE setCssSource NOTIFY cssSourceChanged)
    Q_PROPERTY(QString css READ css WRITE setCss NOTIFY cssChanged)
    Q_PROPERTY(int currentPageNo READ currentPageNo WRITE setCurrentPageNo NOTIFY currentPageNoChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(folionqml::ToCModel* tocModel READ tocModel WRITE setTocModel NOTIFY tocModelChanged)
    Q_PROPERTY(Qt::LayoutDirection direction READ direction WRITE setDirection NOTIFY directionChanged)
    // What tells this book file from any other (path, size and time of a local file; address,
    // size and version of a remote one). With it, each layout's page counts are kept in the
    // cache folder, and the book reopens at a kept layout without laying it out; empty: none.
    // PaperTone::Paper of the page images: 0 normal, 1 sepia, 2 night.
    Q_PROPERTY(int paper READ paper WRITE setPaper NOTIFY paperChanged)
    Q_PROPERTY(QString bookIdentity READ bookIdentity WRITE setBookIdentity NOTIFY bookIdentityChanged)
    // A book session (a QObject with the BookRoad interface): the document shows its book,
    // read from its content device by its engine; `source` and `mime` follow it. Null: none.
    Q_PROPERTY(QObject* session READ session WRITE setSession NOTIFY sessionChanged)
    // With firstPageAlone, each load shows its current page (a reflowable book's spread) before
    // any other page or thumbnail loads or renders (FirstPageGate); firstPageShown tells when
    // it is on screen (always true without it).
    Q_PROPERTY(bool firstPageAlone READ firstPageAlone WRITE setFirstPageAlone NOTIFY firstPageAloneChanged)
    Q_PROPERTY(bool firstPageShown READ firstPageShown NOTIFY firstPageShownChanged)
    // Places in the text of a reflowable book that a new layout does not move.
    Q_PROPERTY(folionqml::TextIndex* textIndex READ textIndex CONSTANT)

public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    QIODevice* source() const { return m_source; }
    void setSource(QIODevice* source);
    QString mime() const { return m_mime; }
    void setMime(const QString& mime);
    QQmlListProperty<Page> pages();
    int pageCount() const { return m_pages.size(); }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    bool autoLoad() const { return m_autoLoad; }
    void setAutoLoad(bool autoLoad);
    double width() const { return m_width; }
    void setWidth(double width);
    double height() const { return m_height; }
    void setHeight(double height);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double fontSize);
    bool isLoaded() const;
    QString cssSource() const { return m_cssSource; }
    void setCssSource(const QString& path);
    QString css() const { return m_css; }
    void setCss(const QString& css);
    int currentPageNo() const { return m_currentPageNo; }
    void setCurrentPageNo(int pageNo);
    QString title() const { return m_title; }
    ToCModel* tocModel() const { return m_tocModel; }
    void setTocModel(ToCModel* model);
    Qt::LayoutDirection direction() const;
    void setDirection(Qt::LayoutDirection direction);
    QString bookIdentity() const { return m_bookIdentity; }
    void setBookIdentity(const QString& identity);
    QObject* session() const { return m_session; }
    void setSession(QObject* session);
    bool firstPageAlone() const { return m_firstPageAlone; }
    void setFirstPageAlone(bool alone);
    bool firstPageShown() const;
    // The file that keeps the page counts of the book at the current size, font size and
    // stylesheet; empty without an identity or a size.
    QString acceleratorPath() const;
    // Where those files are: the folder "layouts" of the cache location.
    static QString acceleratorFolder();

    // QML sets properties in no fixed order: autoLoad waits until all of them are there.
    void classBegin() override;
    void componentComplete() override;

    RenderCache* renderCache() const { return m_cache; }
    int paper() const { return m_paper; }
    void setPaper(int paper);
    // Lives on the document thread: for tests and benchmarks that know nothing runs there.
    folion::Folion* engine() const;

    Q_INVOKABLE void layout(QSize size, float em);
    Q_INVOKABLE void relayout();
    Q_INVOKABLE void load();
    Q_INVOKABLE void unload();
    Q_INVOKABLE void reloadPages();
    Q_INVOKABLE void loadFont(const QString& font);
    Q_INVOKABLE folionqml::Page* getPage(int n) const;
    Q_INVOKABLE folionqml::OutlineItem getCurrentOutline() const;
    // A place of page n to keep after the book is closed (empty without one), and the page
    // it leads to in this open book at its current layout (-1: not in this book).
    Q_INVOKABLE QString pagePosition(int n) const;
    // How much of the book is read once page n is (folion::Folion::readShare); -1 without it.
    Q_INVOKABLE double readShare(int n) const;
    Q_INVOKABLE int resolvePagePosition(const QString& position) const;
    // Pages of a chapter at the current layout (0 when there is no such chapter).
    Q_INVOKABLE int chapterPageCount(int chapter) const { return m_chapterPages.value(chapter, 0); }
    const QVector<int>& chapterPages() const { return m_chapterPages; }
    const ChapterTable& chapterTable() const { return m_chapterTable; }
    TextIndex* textIndex() const { return m_textIndex; }
    // Asks the document thread for the counted characters of a chapter's pages; the answer
    // goes to the text index.
    void countChapterText(int serial, int chapter);
    // Where a link inside the book leads: answered by linkResolved, in the order asked.
    Q_INVOKABLE void resolveLink(const QString& uri);

public slots:
    void loadPages();
    // The session's content (or none) replaces what the document showed.
    void takeSessionContent();

signals:
    void sourceChanged();
    void mimeChanged();
    void pagesChanged();
    void searchTextChanged(const QString& text);
    void autoLoadChanged();
    void widthChanged();
    void heightChanged();
    void fontSizeChanged();
    void cssSourceChanged();
    void cssChanged();
    void currentPageNoChanged();
    void titleChanged();
    void tocModelChanged();
    void directionChanged();
    void bookIdentityChanged();
    void sessionChanged();
    void paperChanged();
    void firstPageAloneChanged();
    void firstPageShownChanged();
    void documentLoaded(const QString& identifier);
    void loadingFailed(const QString& identifier, const common::Error& err);
    // First thing in the destructor: whoever works on the engine lets go of it.
    void destroying();
    // The engine is about to go (another book, no content, the destructor): whoever works on
    // it lets go now, while its thread still runs what is posted to it.
    void engineLeaving();
    // A relayout() ended (the engine's page count may have changed).
    void laidOut();
    // page -1: nowhere in this book; x, y within the page in page units. A note (an EPUB
    // footnote) comes with its text.
    void linkResolved(const QString& uri, int page, double x, double y, bool isNote, const QString& noteText);

private:
    // Starts the worker on the thread `source` needs (with the session's engine, if any),
    // ending one that does not fit first.
    void useWorkerFor(QIODevice* source);
    folion::Folion* sessionEngine() const;
    void retireWorker();
    void connectWorker();
    void onEngineLoaded(const QString& identifier, const QString& title);
    void takeTitle(const QString& title);
    void applyCss(const QString& css);
    void requestPages();
    // False when it can not: the pages stay the worker's.
    bool takePages(const QVector<folion::Page*>& enginePages);
    void deletePages();
    // Lets go of all pages (those asked for and the bare engine pages), in one call.
    static void dropPages(const QVector<folion::Page*>& enginePages, const QVector<Page*>& pages);
    // Before an open: the layout it applies and the file of its kept page counts.
    void prepareOpen();
    // After layout `serial`: the document thread keeps its page counts, unless a newer
    // layout was asked for meanwhile.
    void keepLayout(int serial);
    // Posts `job` to the document thread.
    template<typename Job>
    void post(Job job);

    DocumentWorker* m_worker = nullptr; // lives on the document thread; ends itself on shutdown
    QString m_font; // given again to a new worker
    QPointer<QObject> m_session;
    int m_state = 1;                    // the engine state as last reported
    bool m_outlineLoaded = false;
    bool m_announcing = false; // opened, waiting for the first pages to announce it
    QString m_announceIdentifier;
    QString m_announceTitle;
    QVector<int> m_chapterPages;        // pages of each chapter at the current layout
    ChapterTable m_chapterTable;        // the same as a table of first pages
    TextIndex* m_textIndex;             // child
    QVector<qint64> m_chapterTexts;     // how much text each chapter holds (empty: not known)
    RenderCache* m_cache = nullptr;     // owned
    FirstPageGate* m_gate = nullptr;    // child
    bool m_firstPageAlone = false;
    int m_paper = 0;
    ToCModel* m_ownModel = nullptr;     // child
    QPointer<ToCModel> m_tocModel;
    // The engine's pages of the current layout (owned), and their Pages (children), made
    // when first asked for: a layout replaces all of them, and a screen shows a few.
    QVector<folion::Page*> m_enginePages;
    mutable QVector<Page*> m_pages;
    QPointer<QIODevice> m_source;
    QString m_mime;
    QString m_searchText;
    bool m_autoLoad = false;
    bool m_completing = false; // between classBegin and componentComplete
    double m_width = 0;
    double m_height = 0;
    double m_fontSize = 0;
    QString m_cssSource;
    QString m_css;
    int m_currentPageNo = 1;
    QString m_title;
    Qt::LayoutDirection m_direction = Qt::LayoutDirectionAuto;
    int m_loadGeneration = 0; // grows with every load, unload and new source
    // Grows with every relayout asked for; read on the document thread.
    std::shared_ptr<std::atomic<int>> m_layoutsAsked = std::make_shared<std::atomic<int>>(0);
    QString m_bookIdentity;
};

} // namespace folionqml
