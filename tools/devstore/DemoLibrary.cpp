/*
 * Builds a demo book store as a folder of plain files: store.json with users and books,
 * versions.json, and a files folder holding the book files, covers and an avatar that the JSON
 * names by relative path. The small helpers make the JSON objects and pictures in memory, and the
 * DemoLibrary methods write them out. State passes between those methods only through the folder.
 * writeDefault lays the base, which writeMarkup and writeGenerated create themselves when
 * store.json is missing before they replace its book list. addFixtureBooks only appends to the
 * list it finds, so it has to run after one of the others.
 */
#include "DemoLibrary.h"

#include <ContainerWriter.h>
#include <PdfObjects.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

namespace {

// One row of the built-in catalogue. The texts are UTF-8 and need fromUtf8. The id also names the
// files and seeds other ids: book 101 gets books/101.pdf, covers/101.png and product 1011, so ids
// must stay unique across everything this code writes.
struct Sample
{
    qint64 id;
    const char* name;
    const char* author;
    int pages;
};

// Enough books for two pages of ten; some right-to-left titles.
const Sample Samples[] = {
    {101, "The Quiet Harbour", "Mina Rahbar", 3},
    {102, "\u0628\u0627\u063a\u200c\u0647\u0627\u06cc \u0634\u06cc\u0631\u0627\u0632", "\u0633\u0627\u0631\u0627 \u0646\u06cc\u06a9\u0648", 2},
    {103, "Notes on Light", "Arman Tehrani", 4},
    {104, "A Winter in Tabriz", "Leila Sohrabi", 2},
    {105, "\u0633\u0641\u0631 \u0628\u0647 \u06a9\u0648\u06cc\u0631", "\u0628\u0647\u0631\u0627\u0645 \u0641\u0631\u0647\u0627\u062f\u06cc", 3},
    {106, "Small Machines", "Dara Nouri", 2},
    {107, "The Cartographer", "Shirin Kamali", 5},
    {108, "Letters from Yazd", "Omid Safavi", 2},
    {109, "\u062f\u0641\u062a\u0631 \u0622\u0628\u06cc", "\u0646\u0633\u06cc\u0645 \u0627\u062d\u0645\u062f\u06cc", 2},
    {110, "Rivers and Roads", "Kian Farahani", 3},
    {111, "The Glass Orchard", "Parisa Mehr", 2},
    {112, "Counting Stars", "Navid Azizi", 2},
};

// Replaces an existing file and creates missing parent folders. The result of mkpath needs no
// check, because without the folder the open fails and the method returns false.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The short name is the last word of the name: "Generated Author" gives "Author", and a single
// word such as "Nobody" gives itself.
QJsonObject person(qint64 id, const QString& name, int role)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("user_id"), 0},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("short_name"), name.section(QLatin1Char(' '), -1)},
                       {QStringLiteral("description"), QString()},
                       {QStringLiteral("logo_link"), QString()},
                       {QStringLiteral("role"), role}};
}

// An empty file means a product with nothing to download, such as a printed edition. The prices
// are the same for all products and have to agree with min_price and max_price in book(). The
// attribute id is derived from the product id: 1011 gives 10110.
QJsonObject product(qint64 id, int format, const QString& name, const QString& file)
{
    QJsonObject p{{QStringLiteral("product_id"), id},
                  {QStringLiteral("format_id"), format},
                  {QStringLiteral("product_name"), name},
                  {QStringLiteral("is_released"), true},
                  {QStringLiteral("is_salable"), true},
                  {QStringLiteral("is_subscription"), false},
                  {QStringLiteral("my_rate"), -1},
                  {QStringLiteral("play"), QJsonObject{{QStringLiteral("subscription_exist"), false}}},
                  {QStringLiteral("skim"), QJsonObject{{QStringLiteral("allow"), true}}},
                  {QStringLiteral("price"), 120000.0},
                  {QStringLiteral("price_after_discount"), 96000.0},
                  {QStringLiteral("remain_count"), 0},
                  {QStringLiteral("state"), 1},
                  {QStringLiteral("attributes"),
                   QJsonArray{QJsonObject{{QStringLiteral("id"), id * 10},
                                          {QStringLiteral("name"), QStringLiteral("publisher")},
                                          {QStringLiteral("value"), QStringLiteral("Lumelo Demo Press")}}}}};
    // The key is left out rather than stored empty, so a reader of the JSON sees no file entry at
    // all.
    if (!file.isEmpty())
        p.insert(QStringLiteral("file"), file);
    return p;
}

// Both product counts come from the size of products, so the array must be complete before the
// call; appending to it afterwards changes neither the book nor its counts. Other ids follow from
// the book's: book 101 gets content id 5101 and author id 10100.
QJsonObject book(qint64 id, const QString& name, const QString& author, const QJsonArray& products)
{
    // This only names the cover, relative to the files folder. The caller writes the picture
    // itself, under the same id, and all three cover sizes share that one picture.
    const QString cover = QStringLiteral("covers/%1.png").arg(id);
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("admin_id"), 7},
                       {QStringLiteral("content_id"), id + 5000},
                       {QStringLiteral("root_admin_id"), 7},
                       {QStringLiteral("group_id"), 3},
                       {QStringLiteral("group_name"), QStringLiteral("Fiction")},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("subtitle"), QString()},
                       {QStringLiteral("cover_link"), cover},
                       {QStringLiteral("large_cover_link"), cover},
                       {QStringLiteral("xlarge_cover_link"), cover},
                       {QStringLiteral("admin_name"), QStringLiteral("Lumelo Demo Press")},
                       {QStringLiteral("currency"), QStringLiteral("IRR")},
                       {QStringLiteral("language_name"), QStringLiteral("fa")},
                       {QStringLiteral("type_id"), 1},
                       {QStringLiteral("product_count"), products.size()},
                       {QStringLiteral("product_formats"), products.size()},
                       {QStringLiteral("min_price"), 96000.0},
                       {QStringLiteral("max_price"), 120000.0},
                       {QStringLiteral("visit_count"), int(id % 97)},
                       {QStringLiteral("more_links"), QJsonArray()},
                       {QStringLiteral("people"), QJsonArray{person(id * 100, author, 1)}},
                       {QStringLiteral("rate"),
                        QJsonObject{{QStringLiteral("avg"), QStringLiteral("4.5")},
                                    {QStringLiteral("max"), QStringLiteral("5")},
                                    {QStringLiteral("count"), QStringLiteral("12")}}},
                       {QStringLiteral("my_rate"), QStringLiteral("4")},
                       {QStringLiteral("products"), products}};
}

// Draws a head and shoulders without text, so unlike the covers it needs no fonts. The painter
// lives in an inner scope and is gone before the image is saved.
QByteArray avatarJpeg()
{
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(QColor(0x2e, 0x7d, 0x6b));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xf5, 0xe6, 0xc8));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(48, 36), 18, 18);
        // The centre lies below the 96 pixel high image, so only the top of the ellipse shows: it
        // spans 66 to 134 and is cut at the lower edge, which makes the shoulders.
        painter.drawEllipse(QPointF(48, 100), 36, 34);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A file that cannot be opened and one that is not a JSON object both give an empty object.
// Callers cannot tell these from an empty store, and whatever they write back then holds only the
// keys they insert.
QJsonObject readStore(const QString& dir)
{
    QFile file(dir + QStringLiteral("/store.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// Used for both the mobile and the user name of the first account in writeDefault, so the two stay
// equal.
QString DemoLibrary::defaultMobile()
{
    return QStringLiteral("09120000000");
}

QString DemoLibrary::defaultEmail()
{
    return QStringLiteral("reader@example.org");
}

namespace {

// Accepts 0x20 to 0x7e, so tabs, line breaks and DEL count as not plain. Empty text is plain,
// which sends an empty title down the hand-built path of generatedPdf.
bool isPlainAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f)
            return false;
    }
    return true;
}

// Shifts each ASCII digit to the Persian block that starts at U+06F0: 12 becomes U+06F1 U+06F2.
// The number must not be negative, as a minus sign has no digit value.
QString persianDigits(int number)
{
    QString digits = QString::number(number);
    for (QChar& c : digits)
        c = QChar(0x06F0 + c.digitValue());
    return digits;
}

// The title in any script, with a font of the system embedded: a Persian title reads as itself,
// not as question marks. Needs the font machinery of a GUI application.
QByteArray paintedPdf(const QString& title, int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    // At 72 dots per inch one painter unit is one point, so the rectangle and pixel sizes below
    // can be read as points, like the coordinates in the hand-built PDF.
    writer.setResolution(72);
    writer.setTitle(title);
    // Direction, not script, picks the layout: a title with accented Latin letters also arrives
    // here, but keeps the left side and the English page line.
    const bool rtl = title.isRightToLeft();
    QPainter painter(&writer);
    // The text within the left half: the reader shows a page wider than its view from the left
    // edge on.
    const QRect area(54, 72, 300, 120);
    for (int i = 0; i < pages; ++i) {
        // The painter already starts on the first page, so a new one is begun only before the
        // later pages. Three pages take two calls, and no blank page is left at the end.
        if (i > 0)
            writer.newPage();
        QFont font = painter.font();
        // Set anew on every page, because the page before left the painter's font at 14.
        font.setPixelSize(24);
        painter.setFont(font);
        const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(area, side | Qt::AlignTop | Qt::TextWordWrap, title);
        font.setPixelSize(14);
        painter.setFont(font);
        const QString line = rtl ? QStringLiteral("صفحهٔ %1 از %2").arg(persianDigits(i + 1), persianDigits(pages))
                                 : QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages);
        painter.drawText(area.translated(0, 60), side | Qt::AlignTop, line);
    }
    // Ending the painter completes the document in the buffer. It has to happen before bytes is
    // returned, since the writer's own cleanup would come only after the return statement.
    painter.end();
    return bytes;
}

} // namespace

// Has two ways to make a PDF. A title beyond plain ASCII is painted with embedded fonts if a GUI
// application runs; otherwise the objects are put together as text, which works in a console
// program too. Fewer than one page counts as one on both ways.
QByteArray DemoLibrary::generatedPdf(const QString& title, int pages)
{
    // The cast gives null both for a plain QCoreApplication and when no application object exists,
    // so either case falls through to the text version.
    if (!isPlainAscii(title) && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return paintedPdf(title, qMax(1, pages));
    // Plain Latin-1 text with the standard Helvetica font; other characters become '?'.
    QByteArray safe;
    for (const QChar c : title) {
        const ushort u = c.unicode();
        // Parentheses delimit a PDF string and the backslash escapes within it, so each gets a
        // backslash in front. The title "Light (2)" is stored as Light \(2\); unescaped, a lone
        // closing parenthesis would end the string early.
        if (u == '(' || u == ')' || u == '\\')
            safe += '\\';
        safe += (u >= 0x20 && u < 0x7f) ? char(u) : '?';
    }
    pages = qMax(1, pages);
    QList<QByteArray> objects; // object n is objects[n - 1]
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    // Objects 1 to 3 are the catalogue, page tree and font, and each page then takes two numbers:
    // page object 4 + 2i and content stream 5 + 2i. Three pages give the kids 4, 6 and 8. The
    // numbers are written before the objects exist, so the loop below must append in exactly this
    // order.
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (int i = 0; i < pages; ++i) {
        // The second Td is relative to the first, so the page line sits at 72, 680, which is 40
        // points below the title.
        const QByteArray stream = "BT /F1 24 Tf 72 720 Td (" + safe + ") Tj 0 -40 Td /F1 14 Tf (Page "
                                  + QByteArray::number(i + 1) + " of " + QByteArray::number(pages) + ") Tj ET";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                   "/Contents "
                       + QByteArray::number(5 + 2 * i) + " 0 R >>";
        // Length counts the bytes of the stream alone, without the line breaks around it, so it
        // has to be taken from the finished stream.
        objects << "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream";
    }
    return fixtures::pdfFromObjects(objects);
}

// The picture depends only on the arguments and the fonts at hand. Without a GUI application it is
// still a valid cover, with gradient and frame but no title.
QByteArray DemoLibrary::paintedCover(const QString& title, int seed, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Steps of 47 degrees keep books with neighbouring ids apart in colour. Seed 101 gives 4747 %
    // 360 = 67 for the top and 107 for the bottom. The seed must not be negative, or the hue
    // leaves its range.
    const QColor top = QColor::fromHsv((seed * 47) % 360, 140, 200);
    const QColor bottom = QColor::fromHsv((seed * 47 + 40) % 360, 180, 110);
    {
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 0, height);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        painter.fillRect(image.rect(), gradient);
        painter.setPen(QPen(QColor(255, 255, 255, 180), 3));
        // An outlined rectangle reaches one pixel further right and down than its nominal size,
        // hence 13 against 12. On a 240 pixel wide image the frame's lines are centred on 12 and
        // 227, equally far from both edges.
        painter.drawRect(image.rect().adjusted(12, 12, -13, -13));
        // Text needs the font machinery of a GUI application.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            const QRect area = image.rect().adjusted(28, 40, -28, -40);
            QFont font = painter.font();
            font.setBold(true);
            // Smaller type for a word wider than the cover, which wrapping cannot break.
            for (int size = height / 12; size >= 8; --size) {
                font.setPixelSize(size);
                // The measured rectangle can grow beyond area when a word or the wrapped lines do
                // not fit, and that is what the comparison below looks for.
                const QRect needed = QFontMetrics(font).boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, title);
                if (needed.width() <= area.width() && needed.height() <= area.height())
                    break;
            }
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, title);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool DemoLibrary::writeDefault(const QString& dir, QString* error)
{
    const QString files = dir + QStringLiteral("/files");
    QJsonArray books;
    for (const Sample& s : Samples) {
        const QString name = QString::fromUtf8(s.name);
        const QString pdf = QStringLiteral("books/%1.pdf").arg(s.id);
        // Product ids are ten times the book id plus a last digit for the edition: book 102 has
        // 1021 for the PDF and 1028 for the printed one. Of the samples 102, 105, 108 and 111 are
        // divisible by three and get both.
        QJsonArray products{product(s.id * 10 + 1, 5, QStringLiteral("PDF"), pdf)};
        // A printed edition too: the desktop's library filter leaves it out.
        if (s.id % 3 == 0)
            products.append(product(s.id * 10 + 8, 8, QStringLiteral("Printed"), QString()));
        books.append(book(s.id, name, QString::fromUtf8(s.author), products));
        if (!writeFile(files + QLatin1Char('/') + pdf, generatedPdf(name, s.pages))
            || !writeFile(files + QStringLiteral("/covers/%1.png").arg(s.id), paintedCover(name, int(s.id)))) {
            if (error)
                *error = QStringLiteral("cannot write into %1").arg(files);
            return false;
        }
    }
    // Only printed: never listed for the desktop.
    books.append(book(199, QStringLiteral("Printed Only"), QStringLiteral("Nobody"),
                      QJsonArray{product(1998, 8, QStringLiteral("Printed"), QString())}));
    writeFile(files + QStringLiteral("/covers/199.png"), paintedCover(QStringLiteral("Printed Only"), 199));

    const QJsonObject user{{QStringLiteral("id"), 5001},
                           {QStringLiteral("admin_id"), -1},
                           {QStringLiteral("create_date"), QStringLiteral("Mon May 1 10:00:00 2023")},
                           {QStringLiteral("credit_card_number"), QString()},
                           {QStringLiteral("description"), QStringLiteral("Demo reader")},
                           {QStringLiteral("email"), defaultEmail()},
                           {QStringLiteral("email_validated"), true},
                           {QStringLiteral("first_name"), QStringLiteral("Sara")},
                           {QStringLiteral("last_name"), QStringLiteral("Reader")},
                           {QStringLiteral("gender"), 1},
                           {QStringLiteral("iban_number"), QString()},
                           {QStringLiteral("logo_url"), QStringLiteral("avatar.jpg")},
                           {QStringLiteral("mobile"), defaultMobile()},
                           {QStringLiteral("mobile_validated"), true},
                           {QStringLiteral("name"), QStringLiteral("Sara Reader")},
                           {QStringLiteral("user_name"), defaultMobile()}};
    // A second account on the same machine: what one user keeps is not the other's.
    QJsonObject other = user;
    // The copy is independent, so these inserts leave the first user as it was. Keys not replaced
    // here, such as the last name, avatar and description, stay equal in both accounts.
    other.insert(QStringLiteral("id"), 5002);
    other.insert(QStringLiteral("email"), QStringLiteral("other.reader@example.org"));
    other.insert(QStringLiteral("first_name"), QStringLiteral("Omid"));
    other.insert(QStringLiteral("name"), QStringLiteral("Omid Reader"));
    other.insert(QStringLiteral("mobile"), QStringLiteral("09120000002"));
    other.insert(QStringLiteral("user_name"), QStringLiteral("09120000002"));
    // The order of the users matters: writeMarkup changes the one at index 0.
    const QJsonObject store{{QStringLiteral("users"), QJsonArray{user, other}}, {QStringLiteral("books"), books}};
    // Release notes go into a file of their own, which the other writers leave alone, so only
    // writeDefault sets them.
    const QJsonObject versions{
        {QStringLiteral("releases"),
         QJsonArray{QJsonObject{{QStringLiteral("platform"), QStringLiteral("windows")},
                                {QStringLiteral("version"), QStringLiteral("2.0.0.8")},
                                {QStringLiteral("date"), 1700000000},
                                {QStringLiteral("priority"), 0},
                                {QStringLiteral("whatsNew"), QStringLiteral("Faster page turns.")}}}}};
    const bool ok = writeFile(files + QStringLiteral("/avatar.jpg"), avatarJpeg())
                    && writeFile(dir + QStringLiteral("/store.json"), QJsonDocument(store).toJson())
                    && writeFile(dir + QStringLiteral("/versions.json"), QJsonDocument(versions).toJson());
    if (!ok && error)
        *error = QStringLiteral("cannot write the library into %1").arg(dir);
    return ok;
}

// Makes an image tag whose address ends in the name of the place, for example
// /markup/book-name.png. If a view treats the text as rich text, the picture it asks for tells
// which text it was. Both values are filled in by one arg call, so percent signs in the base are
// not taken for placeholders.
QString DemoLibrary::markup(const QString& markupBase, const QString& place)
{
    return QStringLiteral("<img src=\"%1/markup/%2.png\">").arg(markupBase, place);
}

// Puts markup into the texts a user interface may show: book, product and user fields, and titles
// inside the files. It replaces the book list with four books and rewrites the first user, keeping
// the second. The user's texts are set whole rather than extended, so a repeated run does not pile
// up tags.
bool DemoLibrary::writeMarkup(const QString& dir, const QString& markupBase, QString* error)
{
    if (!QFileInfo::exists(dir + QStringLiteral("/store.json")) && !writeDefault(dir, error))
        return false;
    const QString files = dir + QStringLiteral("/files");
    const auto m = [&markupBase](const char* place) { return markup(markupBase, QLatin1String(place)); };

    // A PDF whose title and only contents entry are markup.
    const QByteArray stream = "BT /F1 24 Tf 72 720 Td (Markup) Tj ET";
    // The references are written by hand, so position is identity: the outline is object 4, its
    // entry 5, the page 6, the content 7 and the title dictionary 8, the number passed on below.
    // Inserting an object means renumbering them all. The markup goes into the strings unescaped,
    // so the base address must be Latin-1 and free of backslashes and unpaired parentheses.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
        "<< /Type /Pages /Kids [6 0 R] /Count 1 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Outlines /First 5 0 R /Last 5 0 R /Count 1 >>",
        "<< /Title (Chapter " + m("contents-entry").toLatin1() + ") /Parent 4 0 R /Dest [6 0 R /Fit] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents 7 0 R >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Title (" + m("pdf-title").toLatin1() + ") >>"};
    const QByteArray pdf = fixtures::pdfFromObjects(objects, 8);
    // A container whose view-type, the inner type, is markup.
    zelpack::ContainerContents contents;
    // The same number as the id of the book that offers this container below.
    contents.abn = 803;
    contents.title = QStringLiteral("Container ") + m("container-title");
    contents.properties = {{QStringLiteral("view-type"), m("view-type")}};
    const QByteArray zel = zelpack::ContainerWriter::container(contents, pdf);

    QJsonObject pdfBook = book(801, QStringLiteral("Markup ") + m("book-name"), QStringLiteral("Nobody"),
                               QJsonArray{product(8011, 5, QStringLiteral("PDF ") + m("product-name"),
                                                  QStringLiteral("books/markup.pdf"))});
    // No name: the reader shows the PDF's own title.
    QJsonObject titleBook = book(802, QString(), QStringLiteral("Nobody"),
                                 QJsonArray{product(8021, 5, QStringLiteral("PDF"), QStringLiteral("books/markup.pdf"))});
    // The book and product names are plain here, so any markup shown for this book comes from
    // inside the container file.
    QJsonObject containerBook = book(803, QStringLiteral("Container"), QStringLiteral("Nobody"),
                                     QJsonArray{product(8031, 5, QStringLiteral("PDF"), QStringLiteral("books/markup.zel"))});
    // Its cover is missing, so the shelf shows its name instead.
    QJsonObject coverless = book(804, QStringLiteral("No cover ") + m("shelf-name"), QStringLiteral("Nobody"),
                                 QJsonArray{product(8041, 5, QStringLiteral("PDF"), QStringLiteral("books/markup.pdf"))});
    // Overrides the three paths that book() set. No cover is written for 804 either, which is why
    // the loop below stops at 803.
    for (const char* key : {"cover_link", "large_cover_link", "xlarge_cover_link"})
        coverless.insert(QLatin1String(key), QStringLiteral("covers/missing.png"));
    bool ok = writeFile(files + QStringLiteral("/books/markup.pdf"), pdf)
              && writeFile(files + QStringLiteral("/books/markup.zel"), zel);
    // After a failure the loop still runs out, but the short circuit keeps it from painting or
    // writing anything more.
    for (const qint64 id : {801, 802, 803})
        ok = ok && writeFile(files + QStringLiteral("/covers/%1.png").arg(id), paintedCover(QStringLiteral("Markup"), int(id)));

    QJsonObject store = readStore(dir);
    QJsonArray users = store.value(QStringLiteral("users")).toArray();
    // These are copies, so the changed user has to go back into the array and the array into the
    // store. Replacing index 0 needs at least one user in the store, which writeDefault provides.
    QJsonObject user = users.at(0).toObject();
    user.insert(QStringLiteral("first_name"), QStringLiteral("Sara ") + m("first-name"));
    user.insert(QStringLiteral("last_name"), QStringLiteral("Reader ") + m("last-name"));
    user.insert(QStringLiteral("description"), QStringLiteral("About ") + m("description"));
    users.replace(0, user);
    store.insert(QStringLiteral("users"), users);
    store.insert(QStringLiteral("books"), QJsonArray{pdfBook, titleBook, containerBook, coverless});
    ok = ok && writeFile(dir + QStringLiteral("/store.json"), QJsonDocument(store).toJson());
    if (!ok && error)
        *error = QStringLiteral("cannot write the markup library into %1").arg(dir);
    return ok;
}

// Fills the shelves with count simple books in place of the listed ones, and keeps the users. A
// count of zero or less gives an empty list.
bool DemoLibrary::writeGenerated(const QString& dir, int count, QString* error)
{
    if (!QFileInfo::exists(dir + QStringLiteral("/store.json")) && !writeDefault(dir, error))
        return false;
    const QString files = dir + QStringLiteral("/files");
    // One book file for all: the shelves only need the covers.
    const QString pdf = QStringLiteral("books/generated.pdf");
    bool ok = writeFile(files + QLatin1Char('/') + pdf, generatedPdf(QStringLiteral("Generated Book"), 2));
    QJsonArray books;
    for (int i = 0; ok && i < count; ++i) {
        // Ids from 10001 upwards stay clear of those used by the other methods, so no cover file
        // of theirs is overwritten. The first book gets product 100011.
        const qint64 id = 10001 + i;
        const QString name = QStringLiteral("Book %1").arg(i + 1);
        books.append(book(id, name, QStringLiteral("Generated Author"),
                          QJsonArray{product(id * 10 + 1, 5, QStringLiteral("PDF"), pdf)}));
        // Not all covers have the same shape, as in a real library.
        const int width = 240 + (i % 4) * 30;
        // Widths repeat in fours: 240, 270, 300 and 330, all at a height of 360. The first cover
        // that cannot be written ends the loop.
        ok = writeFile(files + QStringLiteral("/covers/%1.png").arg(id), paintedCover(name, int(id), width, 360));
    }
    QJsonObject store = readStore(dir);
    store.insert(QStringLiteral("books"), books);
    // Written last and only if all files are in place, so after a failure the store keeps its
    // former book list.
    ok = ok && writeFile(dir + QStringLiteral("/store.json"), QJsonDocument(store).toJson());
    if (!ok && error)
        *error = QStringLiteral("cannot write the generated library into %1").arg(dir);
    return ok;
}

// Adds three made-up books, 201 to 203, and then one for each fixture it can copy, and returns the
// titles added. Problems with single fixtures do not stop the run; they are noted in skipped,
// which may be null. Books are appended without a look at the ids already listed, so it should run
// once on a freshly written store.
QStringList DemoLibrary::addFixtureBooks(const QString& dir, const QString& fixturesDir, const QString& zelpack,
                                         QStringList* skipped)
{
    // The file name serves both as the source in fixturesDir and as the name under books. The
    // format becomes the product's format_id and cannot be derived from the suffix: the PDFs here
    // use 5 and 6, the EPUBs 9 and 10.
    struct Fixture
    {
        const char* file;
        const char* title;
        int format;
    };
    const Fixture fixtures[] = {
        {"latin.pdf", "Latin Sampler", 5},
        {"persian.pdf", "\u0646\u0645\u0648\u0646\u0647\u0654 \u0641\u0627\u0631\u0633\u06cc", 6},
        {"outline.pdf", "A Book With Chapters", 5},
        {"large.pdf", "The Long Book", 5},
        {"book2.epub", "Two Small Stories", 9},
        {"book3.epub", "Three Short Essays", 10},
        {"rtl.epub", "\u0642\u0635\u0647\u200c\u0647\u0627\u06cc \u06a9\u0648\u062a\u0627\u0647", 9},
    };
    QJsonObject store = readStore(dir);
    QJsonArray books = store.value(QStringLiteral("books")).toArray();
    QStringList added;

    // Books for the opening dialog's cases: one the desktop cannot read at all (listed, as an
    // audio book is not filtered out), and one with two readable formats to choose from.
    const QString audioTitle = QStringLiteral("Voices of the Caravan");
    books.append(book(201, audioTitle, QStringLiteral("Lumelo Audio"),
                      QJsonArray{product(2011, 3, QStringLiteral("Audio book"), QString()),
                                 product(2018, 8, QStringLiteral("Printed"), QString())}));
    writeFile(dir + QStringLiteral("/files/covers/201.png"), paintedCover(audioTitle, 201));
    added << audioTitle;
    const QString twoTitle = QStringLiteral("Two Ways to Read");
    const QString twoPdf = QStringLiteral("books/202.pdf");
    const QString twoSecond = QStringLiteral("books/202-second.pdf");
    writeFile(dir + QStringLiteral("/files/") + twoPdf, generatedPdf(twoTitle, 2));
    writeFile(dir + QStringLiteral("/files/") + twoSecond, generatedPdf(twoTitle + QStringLiteral(" (second)"), 2));
    QJsonArray twoProducts{product(2021, 5, QStringLiteral("PDF"), twoPdf)};
    // The EPUB fixture when there is one, else a second PDF variant.
    const QString epub = fixturesDir + QStringLiteral("/book2.epub");
    QDir().mkpath(dir + QStringLiteral("/files/books"));
    // QFile::copy refuses to overwrite, so a copy from an earlier run would make it fail and
    // wrongly lead to the PDF variant.
    QFile::remove(dir + QStringLiteral("/files/books/202.epub"));
    if (QFileInfo::exists(epub) && QFile::copy(epub, dir + QStringLiteral("/files/books/202.epub")))
        twoProducts.append(product(2022, 9, QStringLiteral("EPUB"), QStringLiteral("books/202.epub")));
    else
        twoProducts.append(product(2022, 6, QStringLiteral("PDF"), twoSecond));
    books.append(book(202, twoTitle, QStringLiteral("Lumelo Demo Press"), twoProducts));
    writeFile(dir + QStringLiteral("/files/covers/202.png"), paintedCover(twoTitle, 202));
    added << twoTitle;
    // Two products of one format, told apart by their names and sizes.
    const QString editionsTitle = QStringLiteral("Two Editions");
    QJsonArray editions;
    // The edition number drives the rest: edition 1 is product 2031 with two pages in
    // books/203-1.pdf, edition 2 is product 2032 with three pages in books/203-2.pdf.
    for (int edition = 1; edition <= 2; ++edition) {
        const QString file = QStringLiteral("books/203-%1.pdf").arg(edition);
        const QByteArray pdf = generatedPdf(editionsTitle, edition + 1);
        writeFile(dir + QStringLiteral("/files/") + file, pdf);
        QJsonObject p = product(2030 + edition, 5,
                                edition == 1 ? QStringLiteral("First edition") : QStringLiteral("Revised edition"), file);
        // The sizes are set by hand, as text, and are not those of the generated files, so that
        // the two editions differ clearly.
        p.insert(QStringLiteral("file_size"), QString::number(edition == 1 ? 1300000 : 2450000));
        editions.append(p);
    }
    books.append(book(203, editionsTitle, QStringLiteral("Lumelo Demo Press"), editions));
    writeFile(dir + QStringLiteral("/files/covers/203.png"), paintedCover(editionsTitle, 203));
    added << editionsTitle;

    // Advances only when a fixture is really added, so the ids have no gaps but depend on what is
    // there: without latin.pdf, persian.pdf becomes 301. With all seven present they run from 301
    // to 307.
    qint64 id = 301;
    // Decided once for all fixtures, so a missing program leaves a single note instead of one per
    // file. The books are then added with their plain files only.
    const bool canPack = !zelpack.isEmpty() && QFileInfo(zelpack).isExecutable();
    if (!canPack && skipped)
        *skipped << QStringLiteral("containers: no zelpack program at %1").arg(zelpack);
    for (const Fixture& f : fixtures) {
        const QString source = fixturesDir + QLatin1Char('/') + QLatin1String(f.file);
        const QString title = QString::fromUtf8(f.title);
        if (!QFileInfo::exists(source)) {
            if (skipped)
                *skipped << QStringLiteral("%1: not found in %2").arg(QLatin1String(f.file), fixturesDir);
            continue;
        }
        const QString target = QStringLiteral("books/") + QLatin1String(f.file);
        QFile::remove(dir + QStringLiteral("/files/") + target);
        QDir().mkpath(dir + QStringLiteral("/files/books"));
        if (!QFile::copy(source, dir + QStringLiteral("/files/") + target)) {
            if (skipped)
                *skipped << QStringLiteral("%1: cannot copy").arg(QLatin1String(f.file));
            continue;
        }
        QJsonArray products{product(id * 10 + 1, f.format, QFileInfo(source).suffix().toUpper(), target)};
        if (canPack) {
            // The suffix is added to the full name, as in books/latin.pdf.zel, so a PDF and an
            // EPUB with the same base name would not share a container.
            const QString zel = target + QStringLiteral(".zel");
            const QString zelPath = dir + QStringLiteral("/files/") + zel;
            QProcess pack;
            pack.start(zelpack, {source, zelPath});
            // Blocks for up to 60 seconds. A program that does not start, runs too long, crashes,
            // returns an error or leaves no file costs only the container product; the book keeps
            // its plain one. A process still running after the wait is killed when pack goes out
            // of scope.
            if (pack.waitForFinished(60000) && pack.exitStatus() == QProcess::NormalExit && pack.exitCode() == 0
                && QFileInfo::exists(zelPath))
                products.append(product(id * 10 + 2, f.format,
                                        QFileInfo(source).suffix().toUpper() + QStringLiteral(" (container)"), zel));
            else if (skipped)
                *skipped << QStringLiteral("%1: zelpack failed: %2")
                                .arg(QLatin1String(f.file), QString::fromLocal8Bit(pack.readAllStandardError()).trimmed());
        }
        books.append(book(id, title, QStringLiteral("Lumelo Fixtures"), products));
        writeFile(dir + QStringLiteral("/files/covers/%1.png").arg(id), paintedCover(title, int(id)));
        added << title;
        ++id;
    }
    // The array was taken out as a copy, so the additions count only once it is put back; the
    // other keys, such as the users, are written back as they were read.
    store.insert(QStringLiteral("books"), books);
    writeFile(dir + QStringLiteral("/store.json"), QJsonDocument(store).toJson());
    return added;
}
