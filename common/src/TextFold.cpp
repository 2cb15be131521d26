#include <common/TextFold.h>

#include <QChar>
#include <QVector>

namespace common {

namespace {

// Marks and controls a reader never types, or types at will: joiners, direction marks,
// tatweel, harakat and Quranic marks.
bool isIgnorable(char32_t c)
{
    return c == 0x200C || c == 0x200D || c == 0x200E || c == 0x200F || c == 0x061C || c == 0xFEFF
        || c == 0x0640 || (c >= 0x064B && c <= 0x065F) || c == 0x0670
        || (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8
        || (c >= 0x06EA && c <= 0x06ED) || (c >= 0x08D3 && c <= 0x08FF && c != 0x08E2);
}

// One letter after compatibility decomposition: the Persian letter for its Arabic
// variant, Latin digits for Persian and Arabic-Indic ones, case folded.
char32_t equivalent(char32_t c)
{
    switch (c) {
    case 0x064A: // ي
    case 0x0649: // ى
        return 0x06CC;
    case 0x0643: // ك
        return 0x06A9;
    case 0x0629: // ة
        return 0x0647;
    case 0x0623: // أ
    case 0x0625: // إ
    case 0x0671: // ٱ
        return 0x0627;
    default:
        break;
    }
    if (c >= 0x0660 && c <= 0x0669)
        return U'0' + (c - 0x0660);
    if (c >= 0x06F0 && c <= 0x06F9)
        return U'0' + (c - 0x06F0);
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    return char32_t(QChar::toCaseFolded(uint(c)));
}

std::u32string compatibility(char32_t c)
{
    const uint u = uint(c);
    const QVector<uint> parts = QString::fromUcs4(&u, 1).normalized(QString::NormalizationForm_KC).toUcs4();
    return std::u32string(parts.begin(), parts.end());
}

// Presentation forms fill whole pages of some books: their decompositions are kept.
class PresentationForms
{
public:
    PresentationForms()
    {
        for (char32_t c = FirstA; c <= LastA; ++c)
            m_a.push_back(compatibility(c));
        for (char32_t c = FirstB; c <= LastB; ++c)
            m_b.push_back(compatibility(c));
    }
    const std::u32string* find(char32_t c) const
    {
        if (c >= FirstA && c <= LastA)
            return &m_a[c - FirstA];
        if (c >= FirstB && c <= LastB)
            return &m_b[c - FirstB];
        return nullptr;
    }

private:
    static const char32_t FirstA = 0xFB50, LastA = 0xFDFF, FirstB = 0xFE70, LastB = 0xFEFF;
    std::vector<std::u32string> m_a;
    std::vector<std::u32string> m_b;
};

const PresentationForms& presentationForms()
{
    static const PresentationForms forms; // built once, thread-safe
    return forms;
}

} // namespace

void TextFold::fold(char32_t c, std::u32string& out)
{
    if (TextFold::isSpace(c)) {
        out.push_back(U' ');
        return;
    }
    if (isIgnorable(c))
        return;
    auto append = [&out](char32_t part) {
        // A spacing form of a mark (ﹰ is space + fathatan) folds to nothing.
        if (!TextFold::isSpace(part) && !isIgnorable(part))
            out.push_back(equivalent(part));
    };
    if (c < 0x80 || (c < 0x10000 && QChar::decompositionTag(uint(c)) == QChar::NoDecomposition)) {
        append(c);
        return;
    }
    if (const std::u32string* known = presentationForms().find(c)) {
        for (char32_t part : *known)
            append(part);
        return;
    }
    for (char32_t part : compatibility(c))
        append(part);
}


bool TextFold::isSpace(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x2028 || c == 0x2029 || (c < 0x10000 && QChar::isSpace(uint(c)));
}

QString TextFold::key(const QString& text)
{
    std::u32string folded;
    for (uint c : text.toUcs4())
        fold(char32_t(c), folded);
    // Writers part a word with a space, a non-joiner or nothing at all: letters alone decide.
    std::u32string letters;
    letters.reserve(folded.size());
    for (char32_t c : folded) {
        if (c != U' ')
            letters.push_back(c);
    }
    return QString::fromUcs4(letters.data(), int(letters.size()));
}

} // namespace common
