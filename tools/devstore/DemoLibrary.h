#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Builds the data folder of a DevStore: the default library (generated PDF books with
// painted covers, so it works without anything else) and, for --demo, books made from the
// project's fixture documents and containers.
class DemoLibrary
{
public:
    // The sign-in names of the default user.
    static QString defaultMobile();
    static QString defaultEmail();

    // Writes store.json, versions.json and files/ into dir (replacing them).
    static bool writeDefault(const QString& dir, QString* error = nullptr);

    // Adds books made from the fixture documents in fixturesDir (and containers packed with
    // the zelpack program, when it exists) to the library in dir. Returns what was added;
    // skipped gets one line per fixture or container left out, with the reason.
    static QStringList addFixtureBooks(const QString& dir, const QString& fixturesDir, const QString& zelpack,
                                       QStringList* skipped);

    // Replaces the books of the library in dir (written first when missing) with count
    // generated ones, each with its own painted cover and a small PDF: large libraries for
    // scrolling and benchmarks.
    static bool writeGenerated(const QString& dir, int count, QString* error = nullptr);

    // Replaces the library in dir (written first when missing) with books and a user whose
    // names, titles and contents carry markup: an <img> of markupBase + "/markup/<place>.png"
    // in the book names (one book without its cover, so that the shelf shows the name), a
    // product name, the user's first name and description, a PDF's title and contents entry,
    // and a container's title and view-type. A program that draws them as text never asks
    // the server for "/markup/".
    static bool writeMarkup(const QString& dir, const QString& markupBase, QString* error = nullptr);
    // The markup naming place, as writeMarkup puts it in.
    static QString markup(const QString& markupBase, const QString& place);

    // A small valid PDF with the title on each page (in any script when a GUI application runs;
    // else Latin-1, other characters as "?").
    static QByteArray generatedPdf(const QString& title, int pages);
    // A cover image (PNG bytes) painted with the title.
    static QByteArray paintedCover(const QString& title, int seed, int width = 300, int height = 450);
};
