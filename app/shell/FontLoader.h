#pragma once

#include <QString>

namespace lumelo {

// Registers the application's font files with the font database. Runs on the GUI thread after
// the application object exists.
class FontLoader
{
public:
    static constexpr int ExpectedCount = 30;

    // Adds every "*.ttf"/"*.otf" file of folder (which ends in "/"); warns when fewer than
    // expected are found and for each file the database rejects. Returns the number added.
    static int load(const QString& folder = QStringLiteral(":/fonts/"), int expected = ExpectedCount);

    // The interface names the families of paid fonts; map them onto the free ones we ship.
    static void addSubstitutions();
};

} // namespace lumelo
