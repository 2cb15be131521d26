#include "SelectionText.h"

#include <QChar>

#include <algorithm>

namespace folion {

namespace {

bool covers(const fz_quad& q, fz_point p)
{
    const fz_rect r = fz_rect_from_quad(q);
    return p.x >= r.x0 - 0.5f && p.x <= r.x1 + 0.5f && p.y >= r.y0 - 0.5f && p.y <= r.y1 + 0.5f;
}

fz_point middle(const fz_quad& q)
{
    return fz_make_point((q.ul.x + q.ur.x + q.ll.x + q.lr.x) / 4, (q.ul.y + q.ur.y + q.ll.y + q.lr.y) / 4);
}

} // namespace

QString SelectionText::plain(int c)
{
    const bool presentation = (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
    if (c >= 0x10000)
        return QString::fromUcs4(reinterpret_cast<const uint*>(&c), 1);
    const QString one = QString(QChar(ushort(c)));
    if (!presentation || c == 0xFEFF)
        return c == 0xFEFF ? QString() : one;
    const QString folded = one.normalized(QString::NormalizationForm_KC);
    return folded.isEmpty() ? one : folded;
}

QString SelectionText::text(const fz_stext_page* page, const fz_quad* quads, int count, ReadingOrder::Source source)
{
    QString out;
    if (!page || count <= 0)
        return out;
    bool firstLine = true;
    for (const fz_stext_block* block = page->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            // Only the quads that may hold this line's characters are tried.
            std::vector<const fz_quad*> near;
            const fz_rect bbox = line->bbox;
            for (int i = 0; i < count; ++i) {
                const fz_rect r = fz_rect_from_quad(quads[i]);
                if (r.x1 >= bbox.x0 - 1 && r.x0 <= bbox.x1 + 1 && r.y1 >= bbox.y0 - 1 && r.y0 <= bbox.y1 + 1)
                    near.push_back(&quads[i]);
            }
            if (near.empty())
                continue;
            QString text;
            for (const ReadingOrder::Run& run : ReadingOrder::runs(line, source)) {
                QString part;
                for (const fz_stext_char* ch : run.chars) {
                    const fz_point m = middle(ch->quad);
                    if (std::any_of(near.begin(), near.end(), [&](const fz_quad* q) { return covers(*q, m); }))
                        part += plain(ch->c);
                }
                if (part.isEmpty())
                    continue;
                // Runs cut apart at a gap meet again with one space, as they stood.
                if (!text.isEmpty() && !run.continuesPrevious && !text.back().isSpace() && !part.front().isSpace())
                    text += QLatin1Char(' ');
                text += part;
            }
            text = text.trimmed();
            if (text.isEmpty())
                continue;
            if (!firstLine)
                out += QLatin1Char('\n');
            firstLine = false;
            out += text;
        }
    }
    return out;
}

} // namespace folion
