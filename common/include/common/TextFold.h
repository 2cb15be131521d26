#pragma once

#include <common/CommonExport.h>

#include <QString>

#include <string>

namespace common {

// Text folded the way a Persian reader types it, for every search of the program (a book's
// pages, the library's titles and people): compatibility and presentation forms to base
// letters, Arabic letter variants to the Persian ones (ي ى → ی, ك → ک, ة → ه, أ إ ٱ → ا),
// Persian and Arabic-Indic digits to Latin digits, case folded; joiners, direction marks,
// tatweel and harakat dropped; any white space one space. Thread-safe.
class COMMON_EXPORT TextFold
{
public:
    // Appends what c stands for: nothing, one space, or one or more letters.
    static void fold(char32_t c, std::u32string& out);
    static bool isSpace(char32_t c);
    // The folded letters of text without any space: "كتاب ها", "کتاب‌ها" and "کتابها" have
    // one key. A search matches when the query's key is part of the text's.
    static QString key(const QString& text);
};

} // namespace common
