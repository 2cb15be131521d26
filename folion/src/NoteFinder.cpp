/*
 * Finds the element with a given id in a chapter and decides whether it is a note. One pass of a
 * stream reader keeps a stack with a frame for each open element, carrying the note mark down from
 * parent to child and gathering text. The verdict waits until the reader stops, because a link
 * marked as a note reference may stand before or after its target.
 */
#include "NoteFinder.h"

#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

namespace folion {

namespace {

const QString OpsNamespace = QStringLiteral("http://www.idpf.org/2007/ops");

QStringList words(const QXmlStreamAttributes& attributes)
{
    QString type = attributes.value(OpsNamespace, QStringLiteral("type")).toString();
    if (type.isEmpty())
        type = attributes.value(QStringLiteral("epub:type")).toString();
    const QString role = attributes.value(QStringLiteral("role")).toString();
    // The space keeps the last word of the type apart from the first word of the role; empty parts
    // go when either is missing.
    return (type + QLatin1Char(' ') + role).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool marksNote(const QStringList& w)
{
    for (const QString& word : w) {
        if (word == QLatin1String("footnote") || word == QLatin1String("endnote") || word == QLatin1String("rearnote")
            || word == QLatin1String("note") || word == QLatin1String("doc-footnote")
            || word == QLatin1String("doc-endnote") || word == QLatin1String("footnotes")
            || word == QLatin1String("endnotes") || word == QLatin1String("rearnotes")
            || word == QLatin1String("doc-endnotes"))
            return true;
    }
    return false;
}

bool marksNoteReference(const QStringList& w)
{
    return w.contains(QStringLiteral("noteref")) || w.contains(QStringLiteral("doc-noteref"));
}

// Inline elements stand for the block around them (a note's number is often an anchor).
bool isInline(const QStringRef& name)
{
    static const QStringList inlines = {"a", "span", "sup", "sub", "em", "strong", "b", "i", "small"};
    return inlines.contains(name.toString());
}

// Named entities the chapters use without declaring them.
QByteArray withoutHtmlEntities(QByteArray xhtml)
{
    // Numeric references need no declaration, whereas an undeclared name is an error that ends the
    // reading early.
    xhtml.replace("&nbsp;", "&#160;");
    xhtml.replace("&mdash;", "&#8212;");
    xhtml.replace("&ndash;", "&#8211;");
    xhtml.replace("&hellip;", "&#8230;");
    return xhtml;
}

struct Frame
{
    bool note = false;    // this element or one around it marks a note
    QString text;
    bool capture = false; // its text is the note's
};

} // namespace

NoteFinder::Note NoteFinder::find(const QByteArray& xhtml, const QString& fragment)
{
    Note result;
    if (fragment.isEmpty())
        return result;
    QXmlStreamReader reader(withoutHtmlEntities(xhtml));
    QVector<Frame> stack;
    bool referenced = false; // a link marked as a note reference leads here
    bool targetNote = false;
    bool done = false;
    // With the fragment n1, both "#n1" and "ch2.xhtml#n1" end in "#n1", while "#an1" does not. The
    // path before the # is not compared.
    const QString hrefEnd = QLatin1Char('#') + fragment;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const QStringList w = words(attributes);
            Frame frame;
            // The mark is inherited, so a plain list item inside a section marked as endnotes
            // counts as a note.
            frame.note = (!stack.isEmpty() && stack.last().note) || marksNote(w)
                         || reader.name() == QLatin1String("aside");
            if (reader.name() == QLatin1String("a") && marksNoteReference(w)
                && attributes.value(QStringLiteral("href")).endsWith(hrefEnd))
                referenced = true;
            stack.append(frame);
            if (!done && !result.found && attributes.value(QStringLiteral("id")) == fragment) {
                result.found = true;
                targetNote = frame.note;
                // For <p><a id="n1">1</a> Text</p> the stack holds p and a, so at is 0 and the
                // paragraph is captured, giving "1 Text" and not just "1". An inline root has no
                // parent and stands for itself.
                const int at = isInline(reader.name()) && stack.size() > 1 ? stack.size() - 2 : stack.size() - 1;
                stack[at].capture = true;
                targetNote = targetNote || stack[at].note;
            }
        } else if (reader.isCharacters()) {
            // Every open frame takes the text, so a block captured from its anchor also has the
            // words that came before it.
            for (Frame& frame : stack)
                frame.text += reader.text();
        } else if (reader.isEndElement() && !stack.isEmpty()) {
            const Frame frame = stack.takeLast();
            if (frame.capture) {
                result.text = frame.text.simplified();
                done = true;
            }
        }
    }
    result.isNote = result.found && (targetNote || referenced);
    return result;
}

} // namespace folion
