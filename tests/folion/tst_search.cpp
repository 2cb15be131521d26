// Folded text search: what a Persian reader types finds the words of presentation-form
// PDFs and Arabic-variant books, with the rectangles of the engine's exact search; and
// the whole-document search on the thread pool.
#include "EngineTest.h"

#include <folion/DocumentSearch.h>

#include <QRegularExpression>

#include <map>

using enginetest::Opened;
using folion::DocumentSearch;
using folion::Folion;
using folion::Page;

namespace {

using Hits = QVector<QVector<QRectF>>;

const QString Zwnj = QStringLiteral("\u200c");

// An opened fixture with its loaded pages. Members are destroyed in reverse order, so the pages go
// first, then the file, then the document; keep the document declared first.
struct Book
{
    std::unique_ptr<Folion> doc;
    std::unique_ptr<QFile> file;
    std::vector<std::unique_ptr<Page>> pages;
};

// Formats hits for failure messages: each hit in brackets, its rectangles separated by semicolons,
// so a single rectangle at 10,20 of size 5 by 8 reads "[10,20 5x8]".
QString describe(const Hits& hits)
{
    QStringList out;
    for (const auto& hit : hits) {
        QStringList rects;
        for (const QRectF& r : hit)
            rects << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        out << "[" + rects.join("; ") + "]";
    }
    return out.join(" ");
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hits_data();
    void hits();
    void sameRectanglesAsExact_data();
    void sameRectanglesAsExact();
    void everyWordAsExact_data();
    void everyWordAsExact();
    void hitSelectsItsWord_data();
    void hitSelectsItsWord();
    void writers_data();
    void writers();
    void flatListMatchesHits();
    void visualOrderCoversTheStoredWord();
    void documentSearchStreamsEveryPage();
    void selectionInReadingOrder_data();
    void selectionInReadingOrder();
    void selectionAcrossLinesAndPages();
    void noSelectionWithoutText();
    void documentSearchRestartsAndDies();

private:
    Book& book(const QString& name);
    // Adds up hits, not rectangles: a three-letter word marked by three rectangles counts once.
    int count(const QString& name, const QString& query, Page::SearchMode mode);

    std::map<QString, Book> m_books;
};

void TestSearch::initTestCase()
{
    for (const char* name : {"persian.pdf", "persian-base.pdf", "persian-visual.pdf", "latin.pdf", "rtl.epub",
                             "arabic-variants.epub", "zwnj-mupdf.pdf", "zwnj-cairo.pdf", "picture-page.pdf"}) {
        Book b;
        b.doc = std::make_unique<Folion>();
        Opened opened;
        b.file = enginetest::openFixture(*b.doc, name, &opened);
        QVERIFY2(opened.loaded, qPrintable(QString(name) + ": " + opened.error.message()));
        for (int n = 0; n < b.doc->pageCount(); ++n) {
            common::Error error;
            std::unique_ptr<Page> page(b.doc->createPage(error, n));
            QVERIFY2(page && enginetest::loadPage(page.get()), name);
            b.pages.push_back(std::move(page));
        }
        m_books[QString::fromLatin1(name)] = std::move(b);
    }
}

Book& TestSearch::book(const QString& name)
{
    // at() throws for a name that was not loaded, where operator[] would quietly add an empty book
    // and the counts would come out as 0.
    return m_books.at(name);
}

int TestSearch::count(const QString& name, const QString& query, Page::SearchMode mode)
{
    int hits = 0;
    for (const auto& page : book(name).pages)
        hits += page->searchHits(query, nullptr, mode).size();
    return hits;
}

void TestSearch::hits_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("hits");      // folded, over all pages
    QTest::addColumn<int>("exactHits"); // the engine's exact search, for contrast

    // persian.pdf keeps "متن" as ﻣ ﺘ ﻦ (U+FEE3 U+FE98 U+FEE6): 4 times on each of its 2 pages.
    const QString matn = QStringLiteral("\u0645\u062a\u0646");
    const QString matnForms = QStringLiteral("\ufee3\ufe98\ufee6");
    QTest::newRow("typed letters, presentation forms") << "persian.pdf" << matn << 8 << 0;
    QTest::newRow("presentation forms, presentation forms") << "persian.pdf" << matnForms << 8 << 8;
    QTest::newRow("ZWNJ inside the query") << "persian.pdf" << QStringLiteral("\u0645\u062a") + Zwnj + "\u0646" << 8 << 0;
    QTest::newRow("harakat in the query") << "persian.pdf" << QStringLiteral("\u0645\u064e\u062a\u0652\u0646") << 8 << 0;
    QTest::newRow("tatweel in the query") << "persian.pdf" << QStringLiteral("\u0645\u0640\u062a\u0646") << 8 << 0;
    QTest::newRow("presentation forms, base letters") << "persian-base.pdf" << matnForms << 8 << 0;
    QTest::newRow("typed letters, base letters") << "persian-base.pdf" << matn << 8 << 8;
    // The shaping draws the teh of کتاب and the yehs of تغییر as longer alternates of their
    // forms; they read as those forms: ﮐ ﺘ ﺎ ب, 18 times over both pages, 4 of them inside
    // کتابها (ﮐ ﺘ ﺎ ﺑ).
    const QString ketab = QStringLiteral("\u06a9\u062a\u0627\u0628");
    const QString ketabForms = QStringLiteral("\ufb90\ufe98\ufe8e\u0628");
    QTest::newRow("typed letters, medial teh alternate") << "persian.pdf" << ketab << 18 << 0;
    QTest::newRow("forms, medial teh alternate") << "persian.pdf" << ketabForms << 18 << 14;
    QTest::newRow("typed letters, medial teh alternate, base letters") << "persian-base.pdf" << ketab << 18 << 18;
    QTest::newRow("typed letters, medial yeh alternates") << "persian.pdf" << QStringLiteral("\u062a\u063a\u06cc\u06cc\u0631") << 5 << 0;
    QTest::newRow("typed letters, initial teh alternate") << "persian.pdf" << QStringLiteral("\u062f\u0627\u0631\u062f \u062a\u0627") << 5 << 0;
    QTest::newRow("typed letters, initial yeh alternate") << "persian-base.pdf" << QStringLiteral("\u0627\u06cc\u0646") << 4 << 4;
    // persian-visual.pdf stores its words left to right: ﻦﺘﻣ.
    QTest::newRow("typed letters, visual order") << "persian-visual.pdf" << matn << 2 << 0;
    QTest::newRow("forms, visual order") << "persian-visual.pdf" << matnForms << 2 << 0;
    QTest::newRow("two words, visual order") << "persian-visual.pdf" << matn + QStringLiteral(" فارسی") << 2 << 0;
    QTest::newRow("word beside digits, visual order") << "persian-visual.pdf" << QStringLiteral("صفحه") << 1 << 0;
    QTest::newRow("digits beside a word, visual order") << "persian-visual.pdf" << QStringLiteral("۱۲") << 1 << 0;

    // rtl.epub writes کتاب with Persian kaf; arabic-variants.epub writes كتاب with Arabic kaf,
    // twice plain, once with harakat (كِتَابٌ) and once with tatweel (كـتـاب).
    const QString ketabPersian = QStringLiteral("\u06a9\u062a\u0627\u0628");
    const QString ketabArabic = QStringLiteral("\u0643\u062a\u0627\u0628");
    QTest::newRow("Arabic kaf, Persian kaf") << "rtl.epub" << ketabArabic << 27 << 0;
    QTest::newRow("Persian kaf, Persian kaf") << "rtl.epub" << ketabPersian << 27 << 27;
    QTest::newRow("Persian kaf, Arabic variants") << "arabic-variants.epub" << ketabPersian << 4 << 0;
    QTest::newRow("Arabic kaf, Arabic variants") << "arabic-variants.epub" << ketabArabic << 4 << 2;
    QTest::newRow("word with harakat") << "arabic-variants.epub" << QStringLiteral("\u06a9\u0650\u062a\u064e\u0627\u0628\u064c") << 4 << 0;
    QTest::newRow("yeh: ی against ي") << "arabic-variants.epub" << QStringLiteral("\u0628\u0631\u0627\u06cc") << 1 << 0;
    QTest::newRow("teh marbuta: ه against ة") << "arabic-variants.epub" << QStringLiteral("\u0645\u062f\u0631\u0633\u0647") << 1 << 0;
    QTest::newRow("alef against أ") << "arabic-variants.epub" << QStringLiteral("\u0627\u062d\u0645\u062f") << 1 << 0;
    QTest::newRow("alef against إ and ی against ي") << "arabic-variants.epub" << QStringLiteral("\u0627\u06cc\u0631\u0627\u0646") << 1 << 0;
    QTest::newRow("without the ZWNJ of the text") << "arabic-variants.epub" << QStringLiteral("\u0645\u06cc\u062e\u0648\u0627\u0646\u062f") << 1 << 0;
    QTest::newRow("Persian digits") << "arabic-variants.epub" << QStringLiteral("\u06f1\u06f2") << 3 << 1;
    QTest::newRow("Arabic-Indic digits") << "arabic-variants.epub" << QStringLiteral("\u0661\u0662") << 3 << 1;
    QTest::newRow("Latin digits") << "arabic-variants.epub" << "12" << 3 << 1;
    QTest::newRow("Latin, mixed case") << "arabic-variants.epub" << "lUmElO" << 2 << 2;
    QTest::newRow("Latin, mixed case, pdf") << "latin.pdf" << "lUMELO" << 3 << 3;
    QTest::newRow("two words, one space for many") << "latin.pdf" << "  lumelo   OPENS " << 1 << 1;
    QTest::newRow("only marks and joiners") << "persian.pdf" << QStringLiteral("\u064e\u0640") + Zwnj << 0 << 0;
    QTest::newRow("only spaces") << "latin.pdf" << "   " << 0 << -1;
}

void TestSearch::hits()
{
    QFETCH(QString, document);
    QFETCH(QString, query);
    QFETCH(int, hits);
    QFETCH(int, exactHits);
    QCOMPARE(count(document, query, Page::Folded), hits);
    if (exactHits >= 0)
        QCOMPARE(count(document, query, Page::Exact), exactHits);
}

void TestSearch::sameRectanglesAsExact_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("exactDocument");
    QTest::addColumn<QString>("exactQuery");

    const QString matn = QStringLiteral("\u0645\u062a\u0646");
    const QString matnForms = QStringLiteral("\ufee3\ufe98\ufee6");
    QTest::newRow("typed, forms") << "persian.pdf" << matn << "persian.pdf" << matnForms;
    QTest::newRow("ZWNJ, forms") << "persian.pdf" << QStringLiteral("\u0645") + Zwnj + "\u062a\u0646" << "persian.pdf" << matnForms;
    // The two PDFs differ only in their text layer: the same places on their pages.
    QTest::newRow("typed, base-letter copy") << "persian.pdf" << matn << "persian-base.pdf" << matn;
    QTest::newRow("forms, base letters") << "persian-base.pdf" << matnForms << "persian-base.pdf" << matn;
    QTest::newRow("typed, forms, medial yeh alternates") << "persian.pdf" << QStringLiteral("\u062a\u063a\u06cc\u06cc\u0631")
                                                         << "persian.pdf" << QStringLiteral("\ufe97\ufed0\ufbff\ufbff\ufeae");
    QTest::newRow("typed, base-letter copy, medial teh alternate") << "persian.pdf" << QStringLiteral("\u06a9\u062a\u0627\u0628")
                                                                   << "persian-base.pdf" << QStringLiteral("\u06a9\u062a\u0627\u0628");
    QTest::newRow("Arabic kaf, Persian kaf") << "rtl.epub" << QStringLiteral("\u0643\u062a\u0627\u0628")
                                             << "rtl.epub" << QStringLiteral("\u06a9\u062a\u0627\u0628");
    QTest::newRow("Latin, case") << "latin.pdf" << "LUMELO" << "latin.pdf" << "Lumelo";
    QTest::newRow("Latin, across words") << "latin.pdf" << "lumelo opens books" << "latin.pdf" << "Lumelo opens books";
}

// Compares page by page, including the order of the hits and of the rectangles inside each hit, so
// a hit with the right area but differently split rectangles fails.
void TestSearch::sameRectanglesAsExact()
{
    QFETCH(QString, document);
    QFETCH(QString, query);
    QFETCH(QString, exactDocument);
    QFETCH(QString, exactQuery);
    const auto& pages = book(document).pages;
    const auto& exactPages = book(exactDocument).pages;
    QCOMPARE(pages.size(), exactPages.size());
    int total = 0;
    for (size_t n = 0; n < pages.size(); ++n) {
        const Hits folded = pages[n]->searchHits(query, nullptr, Page::Folded);
        const Hits exact = exactPages[n]->searchHits(exactQuery, nullptr, Page::Exact);
        QVERIFY2(folded == exact, qPrintable(QStringLiteral("page %1\nfolded %2\nexact  %3")
                                                 .arg(n).arg(describe(folded), describe(exact))));
        total += exact.size();
    }
    // Without this, two searches that both find nothing would agree on every page and the row
    // would pass.
    QVERIFY(total > 0);
}

void TestSearch::everyWordAsExact_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("persian.pdf") << "persian.pdf";
    QTest::newRow("persian-base.pdf") << "persian-base.pdf";
    QTest::newRow("latin.pdf") << "latin.pdf";
    QTest::newRow("rtl.epub") << "rtl.epub";
}

// Every word of the first page as a selection reads it is found by the folded search; where
// the exact search finds the word as well, its hits are among the folded ones.
void TestSearch::everyWordAsExact()
{
    QFETCH(QString, document);
    Page* page = book(document).pages.front().get();
    const QSize size = page->defaultSize();
    const QString text = page->extractSelection(QPointF(0, 0), QPointF(size.width(), size.height()), nullptr);
    QStringList words = text.split(QRegularExpression(QStringLiteral("[\\s.,]+")), Qt::SkipEmptyParts);
    words.removeDuplicates();
    QVERIFY(words.size() > 20);
    int compared = 0;
    for (const QString& word : qAsConst(words)) {
        // Every glyph reads as a letter, the alternates the shaping picks as well.
        QVERIFY2(!word.contains(QChar::ReplacementCharacter), qPrintable(word));
        // The selection reads lines as the search does: each of its words is found.
        const Hits folded = page->searchHits(word, nullptr, Page::Folded);
        QVERIFY2(!folded.isEmpty(), qPrintable(word));
        const Hits exact = page->searchHits(word, nullptr, Page::Exact);
        if (exact.isEmpty())
            continue;
        // Folding may find more (another form of the word); the exact hits must be among them.
        for (const auto& hit : exact)
            QVERIFY2(folded.contains(hit), qPrintable(word + ": " + describe(folded) + " / " + describe(exact)));
        ++compared;
    }
    // persian.pdf keeps presentation forms where the selection gives plain letters: the exact
    // search finds only its few words that have none (را, از, و).
    QVERIFY(compared > 20 || document == QLatin1String("persian.pdf"));
}

void TestSearch::hitSelectsItsWord_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("word"); // never part of a longer word there
    // Each with a glyph that only the font's substitutions reach: a long initial yeh, two
    // long medial yehs, a long medial teh.
    for (const char* word : {"این", "تغییر", "نوشته"})
        QTest::newRow(word) << "persian.pdf" << QString::fromUtf8(word);
    QTest::newRow("base letters") << "persian-base.pdf" << QStringLiteral("تغییر");
}

// The words under a hit's two ends, as a double-click and a drag select them, read as the
// word typed.
void TestSearch::hitSelectsItsWord()
{
    QFETCH(QString, document);
    QFETCH(QString, word);
    int hits = 0;
    for (const auto& page : book(document).pages) {
        for (const auto& hit : page->searchHits(word, nullptr, Page::Folded)) {
            const Page::Selection selected = page->select(hit.first().center(), hit.last().center(), nullptr,
                                                          Page::SelectWords);
            QCOMPARE(selected.text, word);
            ++hits;
        }
    }
    QVERIFY(hits >= 4);
}

// The three lines typed with non-joiners, as two writers store them (tools/fixtures):
// "در این دفتر کتاب‌های", "صفحه 12 از ۳۴ نامه‌ای", "می‌خواهم كتاب يك روز".
// MuPDF's HTML-to-PDF stores each non-joiner as a space and puts one part of the word at
// the line's start, in presentation forms, and some glyphs (medial teh, initial meem) as
// U+FFFD: "کتاب" and "می" have no letters there to find. Cairo stores base letters, drops
// the non-joiner and writes the runs of the mixed line in visual order.
void TestSearch::writers_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("hits");
    // The word as the writer stored it: the engine's exact search of it gives the same
    // rectangles (empty: no such search, the word is not stored in one piece).
    QTest::addColumn<QString>("stored");

    const QString m = QStringLiteral("zwnj-mupdf.pdf");
    QTest::newRow("mupdf: a word beside a run out of place") << m << QStringLiteral("دفتر") << 1
                                                             << QStringLiteral("\u062f\ufed3\ufe98\ufeae");
    QTest::newRow("mupdf: the run out of place") << m << QStringLiteral("های") << 1 << QStringLiteral("\ufeeb\ufe8e\u06cc");
    QTest::newRow("mupdf: no word across the run out of place") << m << QStringLiteral("هایدر") << 0 << QString();
    QTest::newRow("mupdf: ZWNJ typed, space stored") << m << QStringLiteral("نامه") + Zwnj + QStringLiteral("ای") << 1 << QString();
    QTest::newRow("mupdf: space typed, space stored") << m << QStringLiteral("نامه ای") << 1
                                                      << QStringLiteral("\ufee7\ufe8e\ufee3\ufeea \u0627\u06cc");
    QTest::newRow("mupdf: nothing typed, space stored") << m << QStringLiteral("نامهای") << 0 << QString();
    QTest::newRow("mupdf: word and Latin digits") << m << QStringLiteral("صفحه 12") << 1
                                                  << QStringLiteral("\ufebb\ufed4\ufea4\ufeea 12");
    QTest::newRow("mupdf: Persian digits for Latin ones") << m << QStringLiteral("۱۲") << 1 << QStringLiteral("12");
    QTest::newRow("mupdf: Latin digits for Persian ones") << m << QStringLiteral("34") << 1 << QStringLiteral("۳۴");
    QTest::newRow("mupdf: word and Persian digits") << m << QStringLiteral("از ۳۴") << 1 << QStringLiteral("از ۳۴");
    QTest::newRow("mupdf: Persian letters for Arabic forms") << m << QStringLiteral("یک روز") << 1
                                                             << QStringLiteral("\ufef3\ufeda \u0631\u0648\u0632");
    QTest::newRow("mupdf: after the ZWNJ") << m << QStringLiteral("خواهم") << 1
                                           << QStringLiteral("\ufea7\ufeee\u0627\ufeeb\ufee2");

    const QString c = QStringLiteral("zwnj-cairo.pdf");
    QTest::newRow("cairo: ZWNJ typed, nothing stored") << c << QStringLiteral("کتاب") + Zwnj + QStringLiteral("های") << 1
                                                       << QStringLiteral("کتابهای");
    QTest::newRow("cairo: nothing typed, nothing stored") << c << QStringLiteral("کتابهای") << 1 << QStringLiteral("کتابهای");
    QTest::newRow("cairo: space typed, nothing stored") << c << QStringLiteral("کتاب های") << 0 << QString();
    QTest::newRow("cairo: ZWNJ at the line's end") << c << QStringLiteral("نامه") + Zwnj + QStringLiteral("ای") << 1
                                                   << QStringLiteral("نامهای");
    QTest::newRow("cairo: two words") << c << QStringLiteral("این دفتر") << 1 << QStringLiteral("این دفتر");
    QTest::newRow("cairo: Arabic kaf for both kafs") << c << QStringLiteral("كتاب") << 2 << QString();
    QTest::newRow("cairo: Persian letters for Arabic ones") << c << QStringLiteral("یک روز") << 1 << QStringLiteral("يك روز");
    QTest::newRow("cairo: ZWNJ at the line's start") << c << QStringLiteral("می") + Zwnj + QStringLiteral("خواهم") << 1
                                                     << QStringLiteral("میخواهم");
    QTest::newRow("cairo: runs in visual order, word and digits") << c << QStringLiteral("صفحه 12") << 1 << QString();
    QTest::newRow("cairo: runs in visual order, Persian digits") << c << QStringLiteral("12 از ۳۴") << 1 << QString();
    QTest::newRow("cairo: runs in visual order, Latin for Persian") << c << QStringLiteral("34") << 1 << QStringLiteral("۳۴");
    QTest::newRow("cairo: no word across the runs") << c << QStringLiteral("ای۳۴") << 0 << QString();
}

void TestSearch::writers()
{
    QFETCH(QString, document);
    QFETCH(QString, query);
    QFETCH(int, hits);
    QFETCH(QString, stored);
    Page* page = book(document).pages.front().get();
    const Hits found = page->searchHits(query, nullptr);
    QVERIFY2(found.size() == hits, qPrintable(describe(found)));
    if (!stored.isEmpty()) {
        const Hits exact = page->searchHits(stored, nullptr, Page::Exact);
        QVERIFY2(found == exact, qPrintable(QStringLiteral("folded %1\nexact  %2").arg(describe(found), describe(exact))));
    }
    // Each rectangle is a real box, and no hit stretches over the page.
    for (const auto& hit : found) {
        QRectF all;
        for (const QRectF& r : hit) {
            QVERIFY(r.width() > 0 && r.height() > 0);
            all = all.united(r);
        }
        QVERIFY(all.width() < page->defaultSize().width() / 2.0);
    }
}

// The older flat list must be the hits laid end to end: 4 hits of 3 letters give 12 rectangles,
// with the borders between hits lost. No mode is passed, and finding the typed letters in this
// document shows that the default is the folded one.
void TestSearch::flatListMatchesHits()
{
    Page* page = book("persian.pdf").pages.front().get();
    const QString matn = QStringLiteral("\u0645\u062a\u0646");
    const Hits hits = page->searchHits(matn, nullptr);
    QList<QRectF*>* list = page->searchText(matn, nullptr);
    QList<QRectF> flat;
    // The values are copied out before the list and its rectangles are freed; both belong to the
    // caller.
    for (QRectF* r : *list)
        flat << *r;
    qDeleteAll(*list);
    delete list;
    QList<QRectF> joined;
    for (const auto& hit : hits)
        for (const QRectF& r : hit)
            joined << r;
    QCOMPARE(flat, joined);
    // Right to left, each letter keeps its own rectangle, as in the engine's own search.
    QCOMPARE(hits.size(), 4);
    QCOMPARE(hits.first().size(), 3);
}

// The folded hit goes right to left in reading order, where the exact search of the
// stored (reversed) word goes left to right: the same letters, the same area.
void TestSearch::visualOrderCoversTheStoredWord()
{
    Page* page = book("persian-visual.pdf").pages.front().get();
    const Hits folded = page->searchHits(QStringLiteral("متن"), nullptr);
    const Hits stored = page->searchHits(QStringLiteral("ﻦﺘﻣ"), nullptr, Page::Exact);
    QCOMPARE(folded.size(), 2);
    QCOMPARE(stored.size(), 2);
    // Joins the letter rectangles of a hit into one, since their order differs between the two
    // searches. The starting rectangle is null, and united() ignores a null one, so the origin is
    // not drawn into the area.
    auto area = [](const QVector<QRectF>& hit) {
        QRectF all;
        for (const QRectF& r : hit)
            all = all.united(r);
        return all;
    };
    // Hits are paired by index, so both searches must also list the two words in the same order
    // down the page.
    for (int i = 0; i < 2; ++i) {
        const QRectF a = area(folded[i]), b = area(stored[i]);
        QVERIFY2(qAbs(a.left() - b.left()) < 0.01 && qAbs(a.right() - b.right()) < 0.01
                     && qAbs(a.top() - b.top()) < 0.01 && qAbs(a.bottom() - b.bottom()) < 0.01,
                 qPrintable(describe({folded[i]}) + " / " + describe({stored[i]})));
    }
}

// Runs a search with at most two pages under way and checks its signals against the direct search
// of each page. The query has the Arabic kaf and the comparison the Persian one, which fold to the
// same word.
void TestSearch::documentSearchStreamsEveryPage()
{
    Folion& doc = *book("rtl.epub").doc;
    DocumentSearch search(&doc);
    search.setPagesInFlight(2);
    QSignalSpy pages(&search, &DocumentSearch::pageSearched);
    QSignalSpy finished(&search, &DocumentSearch::finished);
    search.start(QStringLiteral("\u0643\u062a\u0627\u0628"));
    QVERIFY(search.isRunning());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toInt(), 27);
    QCOMPARE(search.hitCount(), 27);
    QVERIFY(!search.isRunning());
    // Pages without hits are reported too. With as many signals as pages, and no page number twice
    // in the loop below, each page was reported once; their order is left open.
    QCOMPARE(pages.size(), doc.pageCount());
    QSet<int> seen;
    for (const QList<QVariant>& args : qAsConst(pages)) {
        const int n = args.at(0).toInt();
        QVERIFY(!seen.contains(n));
        seen.insert(n);
        QCOMPARE(args.at(1).value<Hits>(), book("rtl.epub").pages[size_t(n)]->searchHits(QStringLiteral("\u06a9\u062a\u0627\u0628"), nullptr));
    }

    // Nothing to find still finishes, from the event loop.
    finished.clear();
    search.start(QString());
    // The end must not be signalled from inside start(), so a caller gets control back before
    // finished arrives with a count of 0.
    QCOMPARE(finished.size(), 0);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().at(0).toInt(), 0);
}

// Restarts a search that is half done, then deletes searches at two stages of their work. The
// document belongs to m_books and outlives them all.
void TestSearch::documentSearchRestartsAndDies()
{
    Folion& doc = *book("latin.pdf").doc;
    auto search = std::make_unique<DocumentSearch>(&doc);
    QSignalSpy pages(search.get(), &DocumentSearch::pageSearched);
    QSignalSpy finished(search.get(), &DocumentSearch::finished);
    search->start("fox");
    QVERIFY(pages.wait(10000));
    // A new text drops what the old one had under way.
    search->start("Lumelo");
    // No events run between start() and this line, so it removes the pages of the first search. A
    // late page of that search would then push the count below over the page count.
    pages.clear();
    QVERIFY(finished.wait(10000));
    // This spy was not cleared, so a single signal also shows that the replaced search never
    // reported an end.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toInt(), 3);
    QCOMPARE(pages.size(), doc.pageCount());

    // Deleted while its pages are on the pool, and again while one is loading.
    search->start("the");
    QCoreApplication::processEvents();
    search.reset();
    auto again = std::make_unique<DocumentSearch>(&doc);
    again->start("the");
    again.reset();
    // Gives anything still queued by the deleted searches a chance to be delivered, so a result
    // that reaches for a freed object shows up in this test.
    QCoreApplication::processEvents();
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"

void TestSearch::selectionInReadingOrder_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("word");     // found on the line selected, as typed
    QTest::addColumn<QString>("expected"); // the line as a person reads it
    const QString visualLine = QStringLiteral("\u0645\u062a\u0646 \u0641\u0627\u0631\u0633\u06cc");
    QTest::newRow("logical order, presentation forms") << "persian.pdf" << QStringLiteral("\u0641\u0635\u0644")
                                                        << QStringLiteral("\u0641\u0635\u0644 1");
    QTest::newRow("logical order, base letters") << "persian-base.pdf" << QStringLiteral("\u0641\u0635\u0644")
                                                  << QStringLiteral("\u0641\u0635\u0644 1");
    // Glyphs the font's cmap does not name: the long initial yeh of این, the long medial teh
    // of کتاب, the long medial yeh of بارگیری.
    const QString firstLine = QStringLiteral("این یک متن آزمایشی فارسی است که برای آزمودن نمایش و");
    QTest::newRow("contextual alternates, presentation forms") << "persian.pdf" << QStringLiteral("\u0627\u06cc\u0646")
                                                                << firstLine;
    QTest::newRow("contextual alternates, base letters") << "persian-base.pdf" << QStringLiteral("\u0627\u06cc\u0646")
                                                          << firstLine;
    QTest::newRow("medial teh and yeh alternates") << "persian.pdf" << QStringLiteral("\u062e\u0648\u0627\u0646\u0646\u062f\u0647")
                                                   << QStringLiteral("خواننده کتاب را در حالی میخواند که هنوز در حال بارگیری است و");
    QTest::newRow("visual order") << "persian-visual.pdf" << QStringLiteral("\u0641\u0627\u0631\u0633\u06cc")
                                  << visualLine;
    QTest::newRow("visual order with digits") << "persian-visual.pdf" << QStringLiteral("\u0635\u0641\u062d\u0647")
                                              << QStringLiteral("\u0635\u0641\u062d\u0647 12");
    QTest::newRow("cairo, runs in visual order") << "zwnj-cairo.pdf" << QStringLiteral("\u0635\u0641\u062d\u0647")
                                                 << QStringLiteral("\u0635\u0641\u062d\u0647 12 \u0627\u0632 \u06f3\u06f4 \u0646\u0627\u0645\u0647\u0627\u06cc");
}

// A whole line selected from its start (right) to its end (left) copies as it is read:
// right-to-left runs in reading order, presentation forms as plain letters.
void TestSearch::selectionInReadingOrder()
{
    QFETCH(QString, document);
    QFETCH(QString, word);
    QFETCH(QString, expected);
    Page* page = book(document).pages.front().get();
    const Hits hits = page->searchHits(word, nullptr, Page::Folded);
    QVERIFY(!hits.isEmpty());
    const qreal y = hits.first().first().center().y();
    const QSize size = page->defaultSize();
    const QString text = page->extractSelection(QPointF(size.width() - 1, y), QPointF(1, y), nullptr);
    QCOMPARE(text, expected);
    for (const QChar c : text)
        QVERIFY2(c.unicode() < 0xFB50, qPrintable(text));
}

// Across a line end the text has both lines, in order, with a line end between; across two
// pages the two parts (from the place to the page's end, from the next page's top) follow
// each other as the reader joins them.
void TestSearch::selectionAcrossLinesAndPages()
{
    Book& b = book(QStringLiteral("persian-visual.pdf"));
    Page* page = b.pages.front().get();
    const QSize size = page->defaultSize();
    const Hits first = page->searchHits(QStringLiteral("\u0645\u062a\u0646"), nullptr, Page::Folded);
    const Hits second = page->searchHits(QStringLiteral("\u0635\u0641\u062d\u0647"), nullptr, Page::Folded);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    const qreal y1 = first.first().first().center().y();
    const qreal y2 = second.first().first().center().y();
    const QString across = page->extractSelection(QPointF(size.width() - 1, y1), QPointF(1, y2), nullptr);
    QCOMPARE(across, QStringLiteral("\u0645\u062a\u0646 \u0641\u0627\u0631\u0633\u06cc\n\u0635\u0641\u062d\u0647 12"));

    Book& two = book(QStringLiteral("persian.pdf"));
    QVERIFY(two.pages.size() >= 2);
    const QSize s1 = two.pages[0]->defaultSize();
    const QSize s2 = two.pages[1]->defaultSize();
    // From the last line of the first page to the page's end, from the second page's top to
    // its first line, as the reader asks for them.
    const Page::Selection all1 = two.pages[0]->select(QPointF(s1.width(), 0), QPointF(0, s1.height()), nullptr);
    const Page::Selection all2 = two.pages[1]->select(QPointF(s2.width(), 0), QPointF(0, s2.height()), nullptr);
    QVERIFY(!all1.rects.isEmpty() && !all2.rects.isEmpty());
    const qreal lastLine = all1.pageRects.last().center().y();
    const qreal firstLine = all2.pageRects.first().center().y();
    const Page::Selection end = two.pages[0]->select(QPointF(s1.width() - 1, lastLine), QPointF(-1, s1.height() + 1), nullptr);
    const Page::Selection top = two.pages[1]->select(QPointF(s2.width(), 0), QPointF(1, firstLine), nullptr);
    // The parts are the pages' own last and first lines, as a whole-page selection reads them.
    QVERIFY(!end.text.isEmpty() && !top.text.isEmpty());
    QCOMPARE(end.text, all1.text.section(QLatin1Char('\n'), -1));
    QVERIFY(all2.text.startsWith(top.text));
    QCOMPARE(end.text, QStringLiteral("کتابها از راست به چپ خوانده میشوند و عنوان کتاب نیز فارسی"));
    QVERIFY(!all1.rects.isEmpty() && all1.rects.size() == all1.pageRects.size());

    // The characters a selection's ends name select the same again (a kept highlight, keys),
    // from a page stored in visual order too; a range past the page's end stops at it.
    const Page::Selection dragged = page->select(QPointF(size.width() - 1, y1), QPointF(1, y2), nullptr);
    const Page::Selection again = page->selectRange(dragged.startIndex, dragged.endIndex, nullptr);
    QCOMPARE(again.text, dragged.text);
    QCOMPARE(again.pageRects, dragged.pageRects);
    const Page::Selection whole = two.pages[0]->selectRange(0, 1 << 30, nullptr);
    QCOMPARE(whole.text, all1.text);
    QVERIFY(two.pages[0]->selectRange(5, 2, nullptr).text.isEmpty());
}

// Over a picture, or on a page that has none, a selection has no text and no rectangles; a
// drag that starts in the margin beside the lines still selects them.
void TestSearch::noSelectionWithoutText()
{
    struct Case
    {
        const char* document;
        int page;
        QPointF a, b;
        bool text;
    };
    // The first page's picture stands at 106-306 × 450-650 (from the top), below ten lines.
    const Case cases[] = {
        {"picture-page.pdf", 0, QPointF(120, 460), QPointF(290, 640), false},
        {"picture-page.pdf", 1, QPointF(120, 200), QPointF(480, 580), false},
        {"picture-page.pdf", 1, QPointF(300, 300), QPointF(300, 300), false},
        {"picture-page.pdf", 0, QPointF(50, 90), QPointF(50, 130), true},
    };
    for (const Case& c : cases) {
        Page* page = book(QString::fromLatin1(c.document)).pages.at(size_t(c.page)).get();
        const Page::Selection s = page->select(c.a, c.b, nullptr);
        QCOMPARE(!s.text.isEmpty(), c.text);
        QCOMPARE(!s.rects.isEmpty(), c.text);
        QCOMPARE(page->select(c.a, c.b, nullptr, Page::SelectWords).text.isEmpty(), !c.text);
    }
}
