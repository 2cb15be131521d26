/*
 * Checks how the boxes of words become highlight bands and how much of the bands shows at a given
 * progress. HighlightGeometry::merge() joins neighbouring boxes of a line and reports the total
 * width; HighlightViewer::visibleBands() takes bands, that total and a progress from 0 to 1, and
 * shortens the widths. The last test passes rects through both objects.
 */
#include "HighlightGeometry.h"
#include "HighlightViewer.h"

#include <QtTest>

using folionqml::HighlightGeometry;
using folionqml::HighlightViewer;

using Rects = QVector<QRectF>;

class tst_Highlights : public QObject
{
    Q_OBJECT

private slots:
    void merge_data()
    {
        QTest::addColumn<Rects>("rects");
        QTest::addColumn<Rects>("bands");
        // The sum of the band widths, without the gaps between bands: two bands of 10 with 3 px
        // between them give 20, not 23.
        QTest::addColumn<qreal>("totalWidth");

        QTest::newRow("empty") << Rects{} << Rects{} << qreal(0);
        // A joined band is as wide as its words together, 30 + 20 + 40 = 90, although the last box
        // ends at 92. The right-to-left row likewise gives 20 + 20 + 18 = 58, counted from the
        // leftmost edge, 60.
        QTest::newRow("three words 1 px apart")
            << Rects{{0, 10, 30, 12}, {31, 10, 20, 12}, {52, 10, 40, 12}}
            << Rects{{0, 10, 90, 12}} << qreal(90);
        QTest::newRow("next line starts a band")
            << Rects{{0, 10, 30, 12}, {31, 10, 20, 12}, {0, 30, 40, 12}}
            << Rects{{0, 10, 50, 12}, {0, 30, 40, 12}} << qreal(90);
        // A right-to-left hit broken over two lines: the part below ends where the part above begins.
        QTest::newRow("touching edges on two lines split")
            << Rects{{30, 10, 30, 12}, {0, 30, 30, 12}} << Rects{{30, 10, 30, 12}, {0, 30, 30, 12}} << qreal(60);
        // The boxes span 10 to 32 and 27 to 49, so they share 5 px of height and still belong to
        // two lines.
        QTest::newRow("overlapping boxes of two lines split")
            << Rects{{30, 10, 30, 22}, {0, 27, 30, 22}} << Rects{{30, 10, 30, 22}, {0, 27, 30, 22}} << qreal(60);
        QTest::newRow("gap of 3 px splits")
            << Rects{{0, 0, 10, 10}, {13, 0, 10, 10}} << Rects{{0, 0, 10, 10}, {13, 0, 10, 10}} << qreal(20);
        QTest::newRow("heights 7 apart split")
            << Rects{{0, 0, 10, 10}, {11, 0, 10, 17}} << Rects{{0, 0, 10, 10}, {11, 0, 10, 17}} << qreal(20);
        // Together with the row above this fixes the limit between 6 and 7. The band keeps the
        // first box's height, 10, not the taller 16.
        QTest::newRow("heights 6 apart join")
            << Rects{{0, 0, 10, 10}, {11, 0, 10, 16}} << Rects{{0, 0, 20, 10}} << qreal(20);
        // Right-to-left words come in reading order, each left of the one before.
        QTest::newRow("right to left")
            << Rects{{100, 0, 20, 10}, {79, 0, 20, 10}, {60, 0, 18, 10}}
            << Rects{{60, 0, 58, 10}} << qreal(58);
        QTest::newRow("fractions round to pixels")
            << Rects{{0.4, 0, 9.8, 10}} << Rects{{0, 0, 10, 10}} << qreal(10);
    }
    void merge()
    {
        QFETCH(Rects, rects);
        QFETCH(Rects, bands);
        QFETCH(qreal, totalWidth);
        qreal total = 0;
        QCOMPARE(HighlightGeometry::merge(rects, &total), bands);
        QCOMPARE(total, totalWidth);
    }

    void progress_data()
    {
        QTest::addColumn<qreal>("progress");
        QTest::addColumn<QList<qreal>>("widths");
        // Half of 160 is 80, which fits in the first band of 100 and leaves the second at 0.
        QTest::newRow("half") << qreal(0.5) << QList<qreal>{80, 0};
        QTest::newRow("all") << qreal(1.0) << QList<qreal>{100, 60};
        QTest::newRow("none") << qreal(0.0) << QList<qreal>{0, 0};
        // 0.75 of 160 is 120: the first band takes its full 100 and the second the remaining 20.
        QTest::newRow("into the second") << qreal(0.75) << QList<qreal>{100, 20};
    }
    void progress()
    {
        QFETCH(qreal, progress);
        QFETCH(QList<qreal>, widths);
        const Rects bands{{0, 0, 100, 10}, {0, 20, 60, 10}};
        const Rects visible = HighlightViewer::visibleBands(bands, 160, progress);
        // A band not yet reached stays in the list with width 0. Checking the size first also
        // keeps the loop's index in range.
        QCOMPARE(visible.size(), widths.size());
        for (int i = 0; i < widths.size(); ++i) {
            QCOMPARE(visible.at(i).width(), widths.at(i));
            QCOMPARE(visible.at(i).topLeft(), bands.at(i).topLeft());
        }
    }

    // The viewer rebuilds its bands on every set, also with the same object.
    void viewerFollowsGeometry()
    {
        HighlightGeometry geometry;
        HighlightViewer viewer;
        QSignalSpy changed(&viewer, &HighlightViewer::highlightGeometryChanged);
        viewer.setHighlightGeometry(&geometry);
        QVERIFY(viewer.bands().isEmpty());
        geometry.setRects({{0, 0, 10, 10}, {11, 0, 10, 10}});
        // The pointer is the same as before, so a setter that returned early on an equal value
        // would leave the bands empty and the count at 1.
        viewer.setHighlightGeometry(&geometry);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(viewer.bands(), (Rects{{0, 0, 20, 10}}));
        QCOMPARE(viewer.totalWidth(), qreal(20));
        viewer.setHighlightGeometry(nullptr);
        QVERIFY(viewer.bands().isEmpty());
        // In Qt Quick a negative z puts an item beneath its parent's own content.
        QCOMPARE(viewer.z(), qreal(-1));
    }
};

QTEST_MAIN(tst_Highlights)
#include "tst_highlights.moc"
