/*
 * Opens a book with the MuPDF engine from a device or a local path and answers for its pages,
 * outline, places and layout. loadDoc and loadLocalDoc unload the old book, make an engine stream
 * and hand it to loadDocStream, whose attempt runs again while bytes are missing. After a
 * successful open the page workers start, and the title and outline follow in startDetails. These
 * steps share the context, document and stream in d, while m_pagesParent bounds the life of retry
 * runs and timers. Layout changes move page numbers, so layoutDoc counts the pages anew and reads
 * a reflowed book's outline again.
 */
#include <folion/Folion.h>
#include <folion/Page.h>
#include <folion/Stream.h>

#include "Accelerator.h"
#include "ContextPool.h"
#include "DataRetry.h"
#include "DirectedZipDevice.h"
#include "CountedText.h"
#include "EngineContext.h"
#include "EngineMessages.h"
#include "EpubRescue.h"
#include "FolionData.h"
#include "InternalFzData.h"
#include "NavOutline.h"
#include "NoteFinder.h"
#include "PageWorker.h"
#include "RescuedZipDevice.h"
#include "StreamState.h"

#include <common/Utilities.h>

#include <QDebug>
#include <QFile>
#include <QIODevice>
#include <QMetaEnum>
#include <QMimeDatabase>
#include <QThread>
#include <QUrl>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace folion {

namespace {

// The helpers below hold no C++ object across engine calls: errors unwind with longjmp.

fz_document* openDocument(fz_context* ctx, const char* magic, fz_stream* stm, CaughtError* err)
{
    // Null stands for a thrown engine error, which err then describes. Callers look at its code to
    // tell missing bytes (FZ_ERROR_TRYLATER) from a refusal.
    return caught<fz_document*>(ctx, err, nullptr,
                                [&] { return fz_open_document_with_stream(ctx, magic, stm); });
}

// 1: accepted (or no password needed), 0: rejected, -1: engine error.
int authenticate(fz_context* ctx, fz_document* doc, const char* password, CaughtError* err)
{
    // The password is tried only when the document asks for one, so an unprotected book gives 1
    // whatever password came along.
    return caught(ctx, err, -1, [&] {
        return (!fz_needs_password(ctx, doc) || fz_authenticate_password(ctx, doc, password)) ? 1 : 0;
    });
}

// False with err filled when the engine throws; *count then keeps the value the caller gave it. On
// a reflowable book counting needs the chapters laid out, so it can take a while.
bool countPages(fz_context* ctx, fz_document* doc, int* count, CaughtError* err)
{
    bool ok = true;
    fz_try(ctx)
        *count = fz_count_pages(ctx, doc);
    fz_catch(ctx)
    {
        err->take(ctx);
        ok = false;
    }
    return ok;
}

// An engine error is -2 here because fz_lookup_metadata itself returns -1 for a key that is not
// there. A result above zero means buf holds a zero-terminated title.
int lookupTitle(fz_context* ctx, fz_document* doc, char* buf, int size, CaughtError* err)
{
    return caught(ctx, err, -2, [&] { return fz_lookup_metadata(ctx, doc, "info:Title", buf, size); });
}

// Null means either a book without an outline or a failure; only err's code tells them apart. The
// caller drops the outline.
fz_outline* loadFzOutline(fz_context* ctx, fz_document* doc, CaughtError* err)
{
    fz_outline* outline = nullptr;
    // fz_var keeps the value assigned inside fz_try valid after the engine's longjmp; without it
    // the catch path could see a stale register copy. The same holds for the other fz_var lines.
    fz_var(outline);
    fz_try(ctx)
        outline = fz_load_outline(ctx, doc);
    fz_catch(ctx)
    {
        err->take(ctx);
        outline = nullptr;
    }
    return outline;
}

// Plain numbers that resolveTarget carries out of its engine block. A globalPage of -1 means the
// entry leads to no page of this book.
struct Target
{
    int external = 0;
    int chapter = 0;
    int page = 0;
    int globalPage = -1;
};

// Resolves one outline node and also writes its place back into the node. A node without a uri
// gets chapter and page -1, an external one keeps them at 0; both end with globalPage -1. False
// means the engine threw, and err says why.
bool resolveTarget(fz_context* ctx, fz_document* doc, fz_outline* node, Target* t, CaughtError* err)
{
    bool ok = true;
    fz_try(ctx)
    {
        const char* uri = node->uri;
        t->external = uri ? fz_is_external_link(ctx, uri) : 0;
        fz_location loc = fz_make_location(-1, -1);
        // Only a link inside the book has a location; for a web address or a missing uri loc stays
        // at -1:-1.
        if (uri && !t->external)
            loc = fz_resolve_link(ctx, doc, uri, &node->x, &node->y);
        node->page = loc;
        if (!t->external) {
            t->chapter = loc.chapter;
            t->page = loc.page;
        }
        // The engine adds up the pages of the chapters before loc: with chapters of 10 and 8
        // pages, location 1:3 is page 13, counted from zero.
        t->globalPage = loc.chapter >= 0 ? fz_page_number_from_location(ctx, doc, loc) : -1;
    }
    fz_catch(ctx)
    {
        err->take(ctx);
        ok = false;
    }
    return ok;
}

// Walks the tree depth first: the loop takes the siblings, the recursion the children. Stops at
// the first node that fails, so that missing bytes reach the caller, which can then read the whole
// outline again later.
bool walkOutline(fz_context* ctx, fz_document* doc, fz_outline* node, OutlineItem* parent,
                 QVector<OutlineItem*>& target, CaughtError* err)
{
    for (; node; node = node->next) {
        auto* item = new OutlineItem;
        // Appended before its target is resolved, so that an item whose resolving fails still
        // hangs in the tree and the caller can delete what was built.
        target.append(item);
        item->parent = parent;
        item->title = QString::fromUtf8(node->title ? node->title : "");
        item->uri = QString::fromUtf8(node->uri ? node->uri : "");
        Target t;
        if (!resolveTarget(ctx, doc, node, &t, err))
            return false;
        item->isExternal = t.external != 0;
        item->chapter = t.chapter;
        item->page = t.page;
        item->globalPage = t.globalPage;
        if (node->down && !walkOutline(ctx, doc, node->down, item, item->children, err))
            return false;
    }
    return true;
}

// An entry of the book's archive read through its stream (empty when there is none or the
// bytes are not there yet).
QByteArray readArchiveEntry(fz_context* ctx, fz_stream* stream, const QString& path)
{
    QByteArray result;
    const QByteArray entry = path.toUtf8();
    fz_archive* archive = nullptr;
    fz_buffer* buffer = nullptr;
    fz_var(archive);
    fz_var(buffer);
    fz_try(ctx)
    {
        archive = fz_open_archive_with_stream(ctx, stream);
        // An entry that is not in the archive is no error: the result stays empty and nothing is
        // logged.
        if (fz_has_archive_entry(ctx, archive, entry.constData())) {
            buffer = fz_read_archive_entry(ctx, archive, entry.constData());
            unsigned char* data = nullptr;
            const size_t size = fz_buffer_storage(ctx, buffer, &data);
            // A deep copy, since data belongs to the buffer that is dropped below.
            result = QByteArray(reinterpret_cast<const char*>(data), int(size));
        }
    }
    // Runs after success and failure alike; the drop functions accept null, so it does not matter
    // how far the try got.
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, buffer);
        fz_drop_archive(ctx, archive);
    }
    // The error ends here, so callers see missing bytes, a damaged archive and an absent entry all
    // as an empty result.
    fz_catch(ctx)
    {
        qDebug() << "an entry of the book could not be read [52819LK]:" << fz_caught_message(ctx);
        result.clear();
    }
    return result;
}

// The target of an outline item from its uri; none (-1) when the engine cannot resolve it.
void resolveItem(fz_context* ctx, fz_document* doc, OutlineItem* item)
{
    // Made before fz_try, so the pointer stays good during the engine call and no C++ object has
    // to be unwound from inside the block.
    const QByteArray uri = item->uri.toUtf8();
    fz_try(ctx)
    {
        // The engine wants somewhere to write the point; an outline entry needs just the page.
        float x = 0;
        float y = 0;
        const fz_location loc = fz_resolve_link(ctx, doc, uri.constData(), &x, &y);
        item->chapter = loc.chapter;
        item->page = loc.page;
        item->globalPage = loc.chapter >= 0 ? fz_page_number_from_location(ctx, doc, loc) : -1;
    }
    // The failure is not passed on: unlike in walkOutline, one entry that does not resolve leaves
    // the rest of the outline standing.
    fz_catch(ctx)
    {
        item->globalPage = -1;
    }
}

// Entries of a navigation document as outline items, their targets resolved.
void addNavEntries(fz_context* ctx, fz_document* doc, const QVector<NavOutline::Entry>& entries,
                   OutlineItem* parent, QVector<OutlineItem*>& target)
{
    // Mirrors the entry tree item by item; the recursion ends at an entry without children. The
    // parent pointer is null for the top level, as in walkOutline.
    for (const NavOutline::Entry& entry : entries) {
        auto* item = new OutlineItem;
        target.append(item);
        item->parent = parent;
        item->title = entry.title;
        item->uri = entry.uri;
        resolveItem(ctx, doc, item);
        addNavEntries(ctx, doc, entry.children, item, item->children);
    }
}

// The whole outline with page numbers into target; false with err filled.
bool readOutline(fz_context* ctx, fz_document* doc, QVector<OutlineItem*>& target, CaughtError* err)
{
    // A null outline with a zero code is a book without an outline: the walk then does nothing and
    // returns true with target left empty. err has to come in clear, since its code decides
    // whether the walk starts.
    fz_outline* outline = loadFzOutline(ctx, doc, err);
    const bool ok = err->code == 0 && walkOutline(ctx, doc, outline, nullptr, target, err);
    // The items hold their own copies of title and uri, so the engine's tree can go whether the
    // walk succeeded or not.
    fz_drop_outline(ctx, outline);
    return ok;
}

// Tells locate how to read its arguments: value is a page number for Clamp and MakeBookmark and a
// bookmark for LookupBookmark; ResolveUri ignores it and reads uri.
enum class LocationOp { Clamp, MakeBookmark, LookupBookmark, ResolveUri };

// Page number after the given operation, or -1 with err filled.
int locate(fz_context* ctx, fz_document* doc, LocationOp op, intptr_t value, const char* uri, CaughtError* err,
           intptr_t* mark = nullptr)
{
    int result = -1;
    // result changes inside fz_try and is read after it, so it must survive the jump.
    fz_var(result);
    fz_try(ctx)
    {
        fz_location loc;
        switch (op) {
        case LocationOp::Clamp:
            loc = fz_location_from_page_number(ctx, doc, int(value));
            // A page number past the end lands on the last page: 500 in a book of 120 pages gives
            // 119, and a negative one gives 0.
            result = fz_page_number_from_location(ctx, doc, fz_clamp_location(ctx, doc, loc));
            break;
        case LocationOp::MakeBookmark:
            loc = fz_location_from_page_number(ctx, doc, int(value));
            *mark = fz_make_bookmark(ctx, doc, loc);
            // Zero only says that it worked; the bookmark itself goes out through mark, which must
            // not be null for this operation.
            result = 0;
            break;
        case LocationOp::LookupBookmark:
            loc = fz_lookup_bookmark(ctx, doc, fz_bookmark(value));
            // The clamp turns a location of -1:-1 into the first page, so a bookmark that leads
            // nowhere does not show as -1. resolvePagePlace therefore compares chapters before it
            // believes the answer.
            result = fz_page_number_from_location(ctx, doc, fz_clamp_location(ctx, doc, loc));
            break;
        case LocationOp::ResolveUri:
            loc = fz_resolve_link_dest(ctx, doc, uri).loc;
            // As with bookmarks, a uri without a location comes back as the first page; -1 is left
            // for engine errors.
            result = fz_page_number_from_location(ctx, doc, fz_clamp_location(ctx, doc, loc));
            break;
        }
    }
    fz_catch(ctx)
    {
        err->take(ctx);
        result = -1;
    }
    return result;
}

// The caller frees the string with fz_free on the same context. The link aims at the top left
// corner of page n; null means failure with err filled.
char* formatPageUri(fz_context* ctx, fz_document* doc, int n, CaughtError* err)
{
    char* uri = nullptr;
    fz_var(uri);
    fz_try(ctx)
    {
        const fz_location loc = fz_location_from_page_number(ctx, doc, n);
        uri = fz_format_link_uri(ctx, doc, fz_make_link_dest_xyz(loc.chapter, loc.page, 0, 0, 0));
    }
    fz_catch(ctx)
    {
        err->take(ctx);
        uri = nullptr;
    }
    return uri;
}

// Chapter, page within it and the chapter's page count of page n; false with err filled.
bool chapterLengths(fz_context* ctx, fz_document* doc, QVector<int>* pages, CaughtError* err)
{
    bool ok = true;
    fz_var(ok);
    fz_try(ctx)
    {
        // One count is appended for each chapter, in book order, so the index in pages is the
        // chapter number and the sum is the page count. If a later chapter throws, the counts so
        // far remain in pages.
        const int chapters = fz_count_chapters(ctx, doc);
        for (int c = 0; c < chapters; ++c)
            pages->append(fz_count_chapter_pages(ctx, doc, c));
    }
    fz_catch(ctx)
    {
        err->take(ctx);
        ok = false;
    }
    return ok;
}

// Counted characters (CountedText) of pages first .. first + count - 1, laid out as they are now.
bool pageTextLengths(fz_context* ctx, fz_document* doc, int first, int count, QVector<int>* lengths,
                     CaughtError* err)
{
    fz_page* page = nullptr;
    fz_stext_page* text = nullptr;
    bool ok = true;
    fz_var(page);
    fz_var(text);
    fz_var(ok);
    fz_try(ctx)
    {
        for (int i = 0; i < count; ++i) {
            // One page and its text are held at a time, so a long chapter costs no more memory
            // than its largest page.
            page = fz_load_page(ctx, doc, first + i);
            text = fz_new_stext_page_from_page(ctx, page, nullptr);
            lengths->append(CountedText::count(text));
            fz_drop_stext_page(ctx, text);
            // Cleared right after the drop, so that fz_always does not drop the same page again
            // when a later step throws. The page pointer below is treated alike.
            text = nullptr;
            fz_drop_page(ctx, page);
            page = nullptr;
        }
    }
    fz_always(ctx)
    {
        fz_drop_stext_page(ctx, text);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        err->take(ctx);
        ok = false;
    }
    return ok;
}

// On a book of fixed pages the engine call changes nothing. On a reflowable one it makes page
// numbers taken before it stale, so callers count again afterwards.
bool layout(fz_context* ctx, fz_document* doc, float w, float h, float em, CaughtError* err)
{
    bool ok = true;
    fz_try(ctx)
        fz_layout_document(ctx, doc, w, h, em);
    fz_catch(ctx)
    {
        err->take(ctx);
        ok = false;
    }
    return ok;
}

// The stylesheet belongs to the context, not to a document. A book that is already open keeps its
// old look until setStylesheet opens it again.
bool userCss(fz_context* ctx, const char* css, CaughtError* err)
{
    bool ok = true;
    fz_try(ctx)
    {
        fz_set_user_css(ctx, css);
        // Zero turns the book's own styles off, so that they do not compete with the user's.
        fz_set_use_document_css(ctx, 0);
    }
    fz_catch(ctx)
    {
        err->take(ctx);
        ok = false;
    }
    return ok;
}

// The null name lets the engine take the name from the font file itself. The caller owns the font
// and drops it; null means failure with err filled.
fz_font* loadFont(fz_context* ctx, const char* path, CaughtError* err)
{
    fz_font* font = nullptr;
    fz_var(font);
    fz_try(ctx)
        font = fz_new_font_from_file(ctx, nullptr, path, 0, 0);
    fz_catch(ctx)
    {
        err->take(ctx);
        font = nullptr;
    }
    return font;
}

// The caller owns the stream. Opening it does not look at the content, so a file that is no book
// still gets a stream here and fails later, in openDocument.
fz_stream* openFile(fz_context* ctx, const char* path, CaughtError* err)
{
    fz_stream* stm = nullptr;
    fz_var(stm);
    fz_try(ctx)
        stm = fz_open_file(ctx, path);
    fz_catch(ctx)
    {
        err->take(ctx);
        stm = nullptr;
    }
    return stm;
}

// On success the caller holds the engine's stream, which it has to drop, and its state, through
// which missing bytes and device failures are asked about. That state has to be detached before
// the stream is dropped, as dropDocument and readThrough do.
fz_stream* newDeviceStream(fz_context* ctx, Stream* stream, StreamState** state, CaughtError* err)
{
    fz_stream* stm = nullptr;
    fz_var(stm);
    fz_try(ctx)
        stm = generateStream(ctx, stream, state);
    fz_catch(ctx)
    {
        err->take(ctx);
        stm = nullptr;
    }
    return stm;
}

// The open from the accelerator file at path, when there is one that checks out; null
// otherwise, with err set only when the engine failed on it. A file that fails is removed,
// to be written anew after the layout.
fz_document* openWithAccelerator(fz_context* ctx, const QString& path, const char* magic, fz_stream* stm,
                                 CaughtError* err, bool* accelerated)
{
    *accelerated = false;
    // An empty path means that the caller keeps no layouts; nothing is logged then.
    if (path.isEmpty())
        return nullptr;
    const QByteArray kept = Accelerator::read(path);
    // An empty read means either no file or one that fails its check; whether the file exists
    // tells them apart, and only the second case is worth a warning.
    if (kept.isEmpty()) {
        if (QFile::exists(path)) {
            qWarning().noquote() << QStringLiteral("a kept layout does not check out, it is laid out anew [40920FP]: %1").arg(path);
            QFile::remove(path);
        }
        return nullptr;
    }
    fz_document* doc = Accelerator::open(ctx, magic, stm, kept, err);
    if (doc) {
        *accelerated = true;
    } else if (err->code != FZ_ERROR_TRYLATER) {
        // Missing bytes of the book say nothing against the kept layout, so after
        // FZ_ERROR_TRYLATER the file stays for the next attempt. Any other refusal would repeat at
        // each open, hence the removal.
        qWarning().noquote() << QStringLiteral("the engine refused a kept layout [40921FP]: %1").arg(err->text());
        QFile::remove(path);
    }
    return doc;
}

// Callers may pass a mime type, the bare word or a file name, so all three forms count, in upper
// or lower case.
bool isEpubType(const QString& mime)
{
    return mime.compare(QLatin1String("application/epub+zip"), Qt::CaseInsensitive) == 0
        || mime.compare(QLatin1String("epub"), Qt::CaseInsensitive) == 0
        || mime.endsWith(QLatin1String(".epub"), Qt::CaseInsensitive);
}

// The readable reason of each kind; the engine's words stay in the log.
QString reasonOf(Folion::OpenFailure kind)
{
    // Serves the kinds that classify returns. A wrong password, an unreadable device or a book
    // without pages brings its own words in loadDocStream.
    switch (kind) {
    case Folion::NotABook:
        return QStringLiteral("the file is not a book this reader can open");
    case Folion::DamagedFile:
        return QStringLiteral("the file is damaged");
    case Folion::EngineFailure:
    default:
        return QStringLiteral("the engine failed to open the file");
    }
}

} // namespace

// Builds the lock set, then the context that uses it, then the page pool on top. A constructor
// that throws gets no destructor call, so each failing exit undoes by hand what was made before
// it.
Folion::Folion(QObject* parent)
    : QObject(parent)
    , d(new FolionData)
{
    // Registered types can travel through queued connections; State goes out with stateChanged.
    common::registerErrorMetaTypes();
    qRegisterMetaType<folion::Folion::State>("folion::Folion::State");

    defineLockSet(d->locks, d->mutexes);
    // The locks go in at creation because contexts cloned from this one share them. They have to
    // outlive the context and its clones.
    d->context = fz_new_context(nullptr, reinterpret_cast<const fz_locks_context*>(d->locks), StoreBytes);
    if (!d->context) {
        deleteLockSet(d->locks, d->mutexes);
        delete d;
        d = nullptr;
        throw common::Error(1, QStringLiteral("can not create context"));
    }
    routeEngineMessages(d->context);
    // The failure is carried out in a flag, so that the C++ exception is thrown after the engine's
    // try and catch have closed their own bookkeeping.
    bool registered = true;
    fz_try(d->context)
        fz_register_document_handlers(d->context);
    fz_catch(d->context)
        registered = false;
    if (!registered) {
        fz_drop_context(d->context);
        deleteLockSet(d->locks, d->mutexes);
        delete d;
        d = nullptr;
        throw common::Error(1, QStringLiteral("can not create context"));
    }
    d->pool = new ContextPool(d->context);
}

// Turns the constructor's exception into an error object for callers that do not catch; the result
// is null then. A parent, when given, owns the new object.
Folion* Folion::create(common::Error& error, QObject* parent)
{
    error.clear();
    try {
        return new Folion(parent);
    } catch (const common::Error& failed) {
        error.set(failed.code(), failed.message());
    }
    return nullptr;
}

// The order matters: pages first, then the pool they borrow from, then font, document and streams,
// then the context and last its locks. Each step frees something that still needs what comes after
// it.
Folion::~Folion()
{
    // Pages hold cloned contexts that must go before the lock set, wherever they live now.
    for (const QPointer<Page>& page : d->pages)
        delete page.data();
    d->pages.clear();
    delete d->pool;
    d->pool = nullptr;
    fz_drop_font(d->context, d->font);
    d->font = nullptr;
    // Deleted ahead of the document, so that no retry run or timer of the load can fire while the
    // rest is taken apart.
    delete m_pagesParent;
    m_pagesParent = nullptr;
    clearOutline();
    dropDocument();
    // The engine's stream was detached and dropped just before, so nothing reads through this
    // object any more.
    delete m_streamObject.data();
    fz_drop_context(d->context);
    deleteLockSet(d->locks, d->mutexes);
    delete d;
}

// Gives each load a fresh parent for its retry runs and timers. A pointer to the old one turns
// null, which is how the success handler in loadDocStream sees that its book has been replaced.
void Folion::replacePagesParent()
{
    // Deleting the old one ends a retry run that is still bound to it.
    delete m_pagesParent;
    m_pagesParent = new QObject(this);
}

void Folion::setState(State state)
{
    // Stored before the signal, so that a receiver asking state() gets the new value. The signal
    // goes out even when the state did not change.
    m_state = state;
    emit stateChanged(state);
}

// Item pointers that a caller took from outline() are gone after this.
void Folion::clearOutline()
{
    qDeleteAll(m_outline);
    m_outline.clear();
}

// Gives up this object's hold on the book: first the workers, then the link to the device, then
// document and stream. Pages hold their own reference to the document, so it may live on after
// this.
void Folion::dropDocument()
{
    // The workers go with the last render or search that still uses them.
    if (d->workers)
        d->workers->set(nullptr);
    // A new slot instead of the emptied one: pages of the old book keep the old slot and find no
    // workers in it, whatever the next book puts into its own.
    d->workers = std::make_shared<WorkersSlot>();
    d->workersTried = false;
    // A page may still keep the document alive; it must not reach the device from now on.
    detachStream(d->streamState);
    d->streamState = nullptr;
    fz_drop_document(d->context, d->document);
    d->document = nullptr;
    fz_drop_stream(d->context, d->stream);
    d->stream = nullptr;
}

// error reports only what fails before the retry run starts: a missing or closed device, or no
// stream. The outcome of the open itself comes by documentLoaded or loadingDocumentFailed.
void Folion::loadDoc(common::Error& error, QIODevice* device, QString mime, QString identifier, QString password)
{
    error.clear();
    if (!device) {
        error.set(NullDevice, QStringLiteral("device could not be null"));
        return;
    }
    if (!device->isOpen() || !device->isReadable()) {
        error.set(DeviceNotOpen, QStringLiteral("device is not open"));
        return;
    }
    // Reached only with a usable device, so a call with a bad one leaves the current book open.
    replacePagesParent();
    unloadDoc();
    m_localPath.clear();
    m_device = device;
    m_streamObject = new Stream(device, this);
    CaughtError caught;
    StreamState* state = nullptr;
    fz_stream* stm = newDeviceStream(d->context, m_streamObject, &state, &caught);
    if (!stm) {
        error.set(StreamFailed, QStringLiteral("can not create stream: %1").arg(caught.text()));
        return;
    }
    d->stream = stm;
    d->streamState = state;
    m_mime = mime;
    // Both preparation steps apply to EPUB alone; for other types the flags stay false and
    // rescueEpub and directEpub return Ready at once.
    m_rescuePending = isEpubType(mime);
    m_directPending = m_rescuePending;
    loadDocStream(error, m_pagesParent, stm, mime, password, identifier);
}

// Checks an EPUB before the engine sees it and, where its package needs cleaning, puts a cleaned
// view of it under the engine's stream. Again means bytes are missing. Each other outcome is
// Ready, failures too, since the engine can still try the book as it is.
Folion::Refresh Folion::rescueEpub()
{
    if (!m_rescuePending || !m_device)
        return Refresh::Ready;
    const EpubRescue::Result found = EpubRescue::inspect(m_device);
    if (found.outcome == EpubRescue::Missing)
        return Refresh::Again;
    // The question is settled for this load: later attempts skip the inspection and read the
    // stream chosen now.
    m_rescuePending = false;
    if (found.outcome == EpubRescue::NotAnEpub || found.outcome == EpubRescue::Damaged) {
        // The engine has its say; its failure then gets this kind.
        m_rescueFinding = found.outcome == EpubRescue::NotAnEpub ? NotABook : DamagedFile;
        qDebug().noquote() << "EPUB: " + found.why;
        return Refresh::Ready;
    }
    if (found.outcome != EpubRescue::Rescued)
        return Refresh::Ready;
    // The original file stays untouched; this device joins it with the appendix that holds the
    // cleaned parts.
    auto* device = new RescuedZipDevice(m_device, found.originalSize, found.appendix, this);
    QString why;
    if (!readThrough(device, &why)) {
        qWarning().noquote() << "EPUB: the cleaned book can not be read, it opens as it is [40930FP]:" << why;
        // readThrough leaves the old stream in use when it fails, so the unused device can go at
        // once.
        delete device;
        return Refresh::Ready;
    }
    m_rescueDevice = device;
    qDebug().noquote() << QStringLiteral("EPUB: package cleaned: %1 manifest hrefs with a fragment or query, %2 repeated sections left out of the spine")
                              .arg(found.cleanedHrefs).arg(found.repeatedSections);
    if (!found.leftOut.isEmpty())
        qWarning().noquote() << QStringLiteral("EPUB: spine items whose files are missing were left out [40931FP]: %1")
                                    .arg(found.leftOut.join(QStringLiteral(", ")));
    return Refresh::Ready;
}

// Second preparation step: gives the chapters their reading direction through another device. It
// follows the same pattern as rescueEpub, with Again for missing bytes and Ready for everything
// else, whether or not a device was made.
Folion::Refresh Folion::directEpub()
{
    if (!m_directPending || !m_device)
        return Refresh::Ready;
    // Built over the cleaned device when there is one, so that both changes reach the engine
    // together.
    QIODevice* source = m_rescueDevice ? m_rescueDevice.data() : m_device.data();
    DirectedZipDevice* device = nullptr;
    const DirectedZipDevice::Outcome outcome = DirectedZipDevice::make(source, this, &device);
    if (outcome == DirectedZipDevice::Missing)
        return Refresh::Again;
    m_directPending = false;
    if (outcome != DirectedZipDevice::Made)
        return Refresh::Ready;
    QString why;
    if (!readThrough(device, &why)) {
        qWarning().noquote() << "EPUB: the chapters can not be given their direction, the book opens as it is [40932FP]:"
                             << why;
        delete device;
        return Refresh::Ready;
    }
    m_directedDevice = device;
    return Refresh::Ready;
}

// Puts device under the engine in place of the current stream. The new stream is made first, so on
// failure d->stream and its state are as before, and the caller still owns device.
bool Folion::readThrough(QIODevice* device, QString* why)
{
    auto* stream = new Stream(device, this);
    CaughtError err;
    StreamState* state = nullptr;
    fz_stream* stm = newDeviceStream(d->context, stream, &state, &err);
    if (!stm) {
        *why = err.text();
        delete stream;
        return false;
    }
    // Detached before the drop, since a document that still refers to the old stream must not read
    // through it any more.
    detachStream(d->streamState);
    fz_drop_stream(d->context, d->stream);
    d->stream = stm;
    d->streamState = state;
    // The device's own stream still announces its new bytes to the open's retry run; the
    // stream over an earlier zip has no reader left.
    if (m_sourceStream)
        m_streamObject->deleteLater();
    else
        m_sourceStream = m_streamObject;
    // From here on streamObject() is the newest one. After a rescue and a direction step,
    // m_sourceStream is still the stream on the book's own device, and the one over the cleaned
    // zip is on its way out.
    m_streamObject = stream;
    return true;
}

// Chooses the failure kind from the strongest evidence to the weakest: out of memory, what the
// EPUB inspection found, the engine's message, and then the first bytes of the file.
Folion::OpenFailure Folion::classify(int code, const QString& message)
{
    // Lack of memory says nothing about the file, so it must not be called damaged.
    if (code == FZ_ERROR_MEMORY)
        return EngineFailure;
    if (m_rescueFinding != NoOpenFailure)
        return m_rescueFinding;
    if (message.contains(QLatin1String("document handler")))
        return NotABook;
    if (!m_device || !m_device->isOpen())
        return EngineFailure;
    // A file that starts like a document the engine reads is one, only broken.
    const qint64 saved = m_device->pos();
    // A PDF header may stand a little way into the file, so it is looked for anywhere in the first
    // 1024 bytes; the other signatures must stand at the very start.
    QByteArray head(1024, '\0');
    qint64 got = 0;
    if (m_device->seek(0)) {
        const qint64 n = m_device->read(head.data(), head.size());
        got = n > 0 ? n : 0;
    }
    // The engine's stream shares this device, so its position is put back.
    m_device->seek(saved);
    head.truncate(int(got));
    // Without a single byte there is nothing to judge by.
    if (head.isEmpty())
        return EngineFailure;
    const bool isPdf = head.contains("%PDF-");
    const bool isZip = head.startsWith(QByteArray("PK\x03\x04", 4));
    // Named as one kind, but another: not the book it was said to be.
    if (m_mime.contains(QLatin1String("pdf"), Qt::CaseInsensitive))
        return isPdf ? DamagedFile : NotABook;
    // A book announced as EPUB whose bytes begin as a PDF is NotABook; one that does begin as a
    // zip is an EPUB gone wrong, so DamagedFile.
    if (isEpubType(m_mime))
        return isZip ? DamagedFile : NotABook;
    if (isPdf)
        return DamagedFile;
    // The explicit lengths keep zero bytes inside a signature; without them the text would end at
    // the first one.
    static const QByteArray signatures[] = {QByteArray("PK\x03\x04", 4), QByteArray("<?xml"), QByteArray("\x89PNG", 4),
                                            QByteArray("\xff\xd8\xff", 3), QByteArray("GIF8"), QByteArray("II*\0", 4),
                                            QByteArray("MM\0*", 4), QByteArray("%!PS")};
    for (const QByteArray& signature : signatures)
        if (head.startsWith(signature))
            return DamagedFile;
    return NotABook;
}

// Opens a file by its path, with no device and no EPUB preparation: unloadDoc has cleared both
// pending flags. The identifier "local" later tells the attempt not to ask for a device.
void Folion::loadLocalDoc(common::Error& error, QString path)
{
    error.clear();
    replacePagesParent();
    unloadDoc();
    // No device of an earlier load is asked about this file.
    m_device = nullptr;
    CaughtError caught;
    fz_stream* stm = openFile(d->context, path.toUtf8().constData(), &caught);
    if (!stm) {
        qCritical() << "can not open file (7129876)" << path << caught.text();
        error.set(LocalFileFailed, QStringLiteral("can not open file: %1").arg(caught.text()));
        return;
    }
    // Kept like a device stream so that it is dropped with the document.
    d->stream = stm;
    m_localPath = path;
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    m_mime = mime;
    // No password comes with a local file, so a protected one ends as PasswordNeeded.
    loadDocStream(error, m_pagesParent, stm, mime, QString(), QStringLiteral("local"));
}

// Runs the open as a retry run of three parts. attempt makes one full try from the start and
// answers Again, Failed or Succeeded; success starts the workers and the later details; failure
// turns the reason into the message callers get. The three outlive this call, so what they share
// is held in shared pointers or copied.
void Folion::loadDocStream(common::Error& error, QObject* context, void* stream, QString mime,
                           QString password, QString identifier)
{
    error.clear();
    m_laidOut = false;
    auto* stm = static_cast<fz_stream*>(stream);
    const QByteArray magic = mime.toUtf8();
    const QByteArray secret = password.toUtf8();

    // Why the last attempt failed, for the failure's message and kind.
    auto reason = std::make_shared<QString>();
    auto kind = std::make_shared<OpenFailure>(EngineFailure);
    // The stream of this open; the EPUB rescue puts another in its place.
    auto current = std::make_shared<fz_stream*>(stm);
    // Kept beyond this open, since reopenSpoiled and the workers have to unlock the book again.
    d->password = secret;
    m_openFailure = NoOpenFailure;
    m_rescueFinding = NoOpenFailure;
    // May run many times, so each pass starts clean: it drops the document of the pass before and
    // leaves none behind unless it succeeds.
    auto attempt = [this, current, magic, secret, identifier, reason, kind]() -> common::SteadyRun::Data {
        qDebug() << "try to load document";
        // A closed device may be opened again, so this waits instead of failing. A local file has
        // no device to ask.
        if (identifier != QLatin1String("local")
            && !(m_device && m_device->isOpen() && m_device->isReadable()))
            return {common::SteadyRun::Again, 0, false};
        // Another load has put its own stream in place; this run belongs to a book that is gone
        // and must not open the new one.
        if (d->stream != *current)
            return {common::SteadyRun::Failed, 1, false};
        // The direction step waits until the rescue is through, because it builds on its device.
        // Either may replace d->stream, so the stream is read again afterwards.
        if (rescueEpub() == Refresh::Again || directEpub() == Refresh::Again)
            return {common::SteadyRun::Again, 0, false};
        *current = d->stream;
        fz_stream* stm = d->stream;

        fz_context* ctx = d->context;
        CaughtError err;
        QString why;
        OpenFailure whyKind = EngineFailure;
        fz_drop_document(ctx, d->document);
        // Forgets a read failure of an earlier attempt, so that the check further down sees only
        // what went wrong in this one.
        resetDeviceFailure(d->streamState);
        d->document = openWithAccelerator(ctx, m_acceleratorPath, magic.constData(), stm, &err, &m_accelerated);
        // A refused kept layout costs nothing but a plain open. When bytes are missing the plain
        // open would miss them too, so it is left to the next attempt.
        if (!d->document && err.code != FZ_ERROR_TRYLATER) {
            // The accelerator's error must not decide how the plain open ended.
            err = CaughtError();
            d->document = openDocument(ctx, magic.constData(), stm, &err);
        }
        bool ok = d->document != nullptr;
        if (ok) {
            // Three ways on: 1 goes ahead, 0 ends the run at once because waiting cannot mend a
            // password, and -1 is an engine error that takes the common failure path below.
            const int auth = authenticate(ctx, d->document, secret.constData(), &err);
            if (auth == 0) {
                fz_drop_document(ctx, d->document);
                d->document = nullptr;
                setState(Failed);
                *kind = secret.isEmpty() ? PasswordNeeded : WrongPassword;
                *reason = secret.isEmpty() ? QStringLiteral("the document is protected by a password")
                                           : QStringLiteral("the password does not open the document");
                qDebug() << "error on loading document" << *reason;
                return {common::SteadyRun::Failed, 1, false};
            }
            ok = auth == 1;
        }
        int count = 0;
        // The layout comes before the count, so that the pages are counted at the wanted size and
        // not first at the engine's default. A width, height or em of zero or less means no layout
        // at open.
        if (ok && m_openWidth > 0 && m_openHeight > 0 && m_openEm > 0 && folion::isReflowable(ctx, d->document)) {
            ok = layout(ctx, d->document, m_openWidth, m_openHeight, m_openEm, &err);
            m_laidOut = ok;
            m_layoutWidth = m_openWidth;
            m_layoutHeight = m_openHeight;
            m_layoutEm = m_openEm;
        }
        if (ok) {
            qDebug() << "document > counting";
            ok = countPages(ctx, d->document, &count, &err);
        }
        if (ok && count <= 0) {
            // A repaired wreck (a cut file, say) can open with no pages: nothing to read.
            qDebug() << "document has no pages";
            ok = false;
            err.code = FZ_ERROR_GENERIC;
            why = QStringLiteral("the document has no pages (the file may be cut short or damaged)");
            whyKind = DamagedFile;
        }
        if (ok) {
            m_pageCount = count;
            // The outline comes after the open: it would wait for bytes all over the file.
            clearOutline();
            m_outlineLoaded = false;
            // The title is one object away; when it has not arrived it follows later.
            CaughtError titleErr;
            QByteArray buffer(2048, '\0');
            const int n = lookupTitle(ctx, d->document, buffer.data(), buffer.size(), &titleErr);
            // The title counts as settled when it was found, when there is none, and when reading
            // it failed for good. Only missing bytes leave it to startDetails.
            m_titleKnown = n != -2 || titleErr.code != FZ_ERROR_TRYLATER;
            if (n > 0)
                m_title = QString::fromUtf8(buffer.constData());
        }
        // The engine reads a failed device as the end of the file and opens what it got.
        QString deviceMessage;
        // Overrules success and missing bytes alike: the generic code replaces FZ_ERROR_TRYLATER,
        // so a failing device ends the run instead of keeping it waiting.
        if (deviceFailure(d->streamState, &deviceMessage)) {
            ok = false;
            err.code = FZ_ERROR_GENERIC;
            why = QStringLiteral("the file could not be read: %1").arg(deviceMessage);
            whyKind = FileUnreadable;
        }
        if (!ok) {
            clearOutline();
            fz_drop_document(ctx, d->document);
            d->document = nullptr;
            // Leaves state and reason alone, since nothing is decided yet; the run pauses and
            // tries again.
            if (err.code == FZ_ERROR_TRYLATER) {
                qDebug() << "try later";
                return {common::SteadyRun::Again, err.code, false};
            }
            if (why.isEmpty() && m_device && identifier != QLatin1String("local") && m_device->size() == 0) {
                why = QStringLiteral("the file is empty");
                whyKind = DamagedFile;
            }
            // Only a failure without words of its own is classified; the cases above have set
            // theirs.
            if (why.isEmpty()) {
                whyKind = classify(err.code, err.text());
                why = reasonOf(whyKind);
            }
            *reason = why;
            *kind = whyKind;
            qDebug().noquote() << "error on loading document" << *reason;
            if (err.code)
                qWarning().noquote() << QStringLiteral("the engine refused the book [40932FP]: %1 (%2)")
                                            .arg(err.text(), QString::fromLatin1(QMetaEnum::fromType<OpenFailure>().valueToKey(whyKind)));
            // The code is at least 1, so a failed run cannot be taken for code 0.
            return {common::SteadyRun::Failed, err.code ? err.code : 1, false};
        }
        setState(Loaded);
        return {common::SteadyRun::Succeeded, 0, false};
    };
    auto success = [this, identifier](const common::SteadyRun::Data&) {
        qDebug() << "document loaded";
        // A receiver of documentLoaded may delete this object or load another book, so both are
        // watched through pointers that turn null.
        QPointer<Folion> self(this);
        QPointer<QObject> run(m_pagesParent);
        // Before the signal, so that pages a receiver creates at once already find the workers.
        startWorkers();
        emit documentLoaded(identifier);
        // Unless a receiver unloaded or replaced the book meanwhile.
        if (self && run && run == m_pagesParent)
            scheduleDetails(identifier == QLatin1String("local"));
    };
    auto failure = [this, identifier, reason, kind](const common::SteadyRun::Data& data) {
        // A run that hit its limit was still waiting for bytes, whatever kind an attempt noted.
        m_openFailure = data.limitReached ? BytesMissing : *kind;
        setState(Failed);
        // The code stays the one callers know; the reason rides in the message.
        QString message = data.limitReached ? QStringLiteral("retry limit reached") : QStringLiteral("unexpected error");
        if (!data.limitReached && !reason->isEmpty())
            message += QStringLiteral(": ") + *reason;
        const common::Error failed(OpenFailed, message);
        qCritical().noquote() << "failed to load document" << failed.message();
        emit loadingDocumentFailed(identifier, failed);
    };
    DataRetry::start(context, DataRetry::watch(this), m_openAttempts, m_openPauseMs, attempt, success, failure);
}

// Remembered for the opens that follow; a book already open is not touched. attempt reads these
// values when it runs.
void Folion::setOpenLayout(float width, float height, float em, const QString& acceleratorPath)
{
    m_openWidth = width;
    m_openHeight = height;
    m_openEm = em;
    m_acceleratorPath = acceleratorPath;
}

void Folion::saveAccelerator(common::Error& error, const QString& path)
{
    error.clear();
    // Only a reflowable book has a layout that is worth keeping for the next open.
    if (!d->document || !folion::isReflowable(d->context, d->document)) {
        error.set(6, QStringLiteral("no reflowable document is loaded"));
        return;
    }
    CaughtError err;
    const QByteArray bytes = Accelerator::output(d->context, d->document, &err);
    // Empty output is a failure with or without an engine error; the code decides whose words are
    // reported.
    if (bytes.isEmpty()) {
        error.set(6, err.code ? err.text() : QStringLiteral("the engine gave no layout"));
        return;
    }
    QString why;
    if (!Accelerator::write(path, bytes, &why))
        error.set(6, why);
}

// Plans the title and outline. The pending flag is set first, so that pageLoadEnded can bring them
// forward; whichever call comes first does the work and the other finds the flag cleared.
void Folion::scheduleDetails(bool now)
{
    m_detailsPending = true;
    if (now) {
        startDetails();
        return;
    }
    // Bound to m_pagesParent, so the timer goes with the load it was set for.
    QTimer::singleShot(m_outlineDelayMs, m_pagesParent, [this] { startDetails(); });
}

// Shortens the wait once a page has loaded: a delay of 3000 ms becomes 200, one of 50 stays 50.
void Folion::pageLoadEnded()
{
    // A little later: the outline of a large book can take the thread for a while, and
    // the first page's render should reach the screen first.
    if (m_detailsPending)
        QTimer::singleShot(qMin(m_outlineDelayMs, 200), m_pagesParent, [this] { startDetails(); });
}

void Folion::startDetails()
{
    if (!m_detailsPending || !d->document)
        return;
    // Cleared before the run starts, so that a second timer does not start another one.
    m_detailsPending = false;
    auto attempt = [this]() -> common::SteadyRun::Data {
        if (!d->document)
            return {common::SteadyRun::Failed, 1, false};
        fz_context* ctx = d->context;
        if (!m_titleKnown) {
            CaughtError err;
            QByteArray buffer(2048, '\0');
            const int n = lookupTitle(ctx, d->document, buffer.data(), buffer.size(), &err);
            if (n == -2 && err.code == FZ_ERROR_TRYLATER)
                return {common::SteadyRun::Again, err.code, false};
            // Settled even when there is no title or reading it failed for good, so a later pass
            // goes straight to the outline.
            m_titleKnown = true;
            if (n > 0) {
                const QString title = QString::fromUtf8(buffer.constData());
                if (title != m_title) {
                    m_title = title;
                    // A receiver may delete this object or unload the book; after the signal
                    // nothing is touched until both have been checked.
                    QPointer<Folion> self(this);
                    emit titleLoaded();
                    if (!self || !d->document)
                        return {common::SteadyRun::Failed, 1, false};
                }
            }
        }
        // A reflow read it meanwhile.
        if (m_outlineLoaded)
            return {common::SteadyRun::Succeeded, 1, false};
        CaughtError err;
        // Built aside, so that outline() keeps its present items until a complete tree can replace
        // them.
        QVector<OutlineItem*> fresh;
        const bool ok = readOutline(ctx, d->document, fresh, &err);
        if (!ok) {
            qDeleteAll(fresh);
            if (err.code == FZ_ERROR_TRYLATER)
                return {common::SteadyRun::Again, err.code, false};
            // A failure other than missing bytes ends as an empty outline marked as loaded: trying
            // again would give the same, and listeners still hear outlineLoaded.
            qDebug() << "failed to capturing outline" << err.text();
        } else {
            readNavigationOutline(fresh);
        }
        clearOutline();
        m_outline = fresh;
        m_outlineLoaded = true;
        return {common::SteadyRun::Succeeded, 0, false};
    };
    auto success = [this](const common::SteadyRun::Data& data) {
        // Code 0 marks an outline read by this run; 1 marks one that loadOutline had already read
        // and announced.
        if (data.code == 0)
            emit outlineLoaded();
    };
    auto failure = [](const common::SteadyRun::Data&) { qDebug() << "failed to capturing outline: retry limit reached"; };
    DataRetry::start(m_pagesParent, DataRetry::watch(this), m_openAttempts, m_openPauseMs, attempt, success, failure);
}

Stream* Folion::streamObject() const
{
    return m_streamObject.data();
}

qint64 Folion::missingOffset() const
{
    // Qualified, since the bare name would find this method instead of the free function.
    return folion::missingOffset(d->streamState);
}

bool Folion::byteArrived(qint64 offset) const
{
    return folion::byteArrived(d->streamState, offset);
}

// Ends everything tied to the present book. The engine's side goes first through dropDocument,
// then the streams and devices beneath it.
void Folion::unloadDoc()
{
    // A retry still running would open the stream dropped below.
    replacePagesParent();
    // Marks pages and cached chapter texts of the old book as belonging to an earlier one.
    ++d->generation;
    d->spoiled = false;
    clearOutline();
    m_outlineLoaded = false;
    m_detailsPending = false;
    dropDocument();
    // deleteLater leaves the deletion to the event loop, so an unload called from one of the
    // stream's own signals does not delete it under its feet. The devices below go the same way.
    if (m_streamObject)
        m_streamObject->deleteLater();
    m_streamObject = nullptr;
    if (m_sourceStream)
        m_sourceStream->deleteLater();
    m_sourceStream = nullptr;
    // The engine's stream over it is gone; a page that still keeps the document reads nothing.
    if (m_rescueDevice)
        m_rescueDevice->deleteLater();
    m_rescueDevice = nullptr;
    m_rescuePending = false;
    if (m_directedDevice)
        m_directedDevice->deleteLater();
    m_directedDevice = nullptr;
    m_directPending = false;
}

bool Folion::readsFrom(const QIODevice* device) const
{
    // m_device still points to the device after an unload, so the stream object is asked too.
    return m_streamObject && m_device == device;
}

int Folion::pageCount() const
{
    return m_pageCount;
}

// Has to follow each change of layout or document, since range checks such as createPage's use
// m_pageCount. When the count fails, the old value stays.
void Folion::countingPages()
{
    if (!d->document)
        return;
    CaughtError err;
    int count = 0;
    if (countPages(d->context, d->document, &count, &err))
        m_pageCount = count;
    else
        qCritical().noquote() << "can not count pages (7129877)" << err.text();
}

QString Folion::title() const
{
    return m_title;
}

Folion::State Folion::state() const
{
    return m_state;
}

bool Folion::isReflowable() const
{
    return d->document && folion::isReflowable(d->context, d->document);
}

QVector<OutlineItem*>& Folion::outline()
{
    return m_outline;
}

// Reads the outline at once, on the caller's time, unlike startDetails, which may wait for bytes.
// outlineLoaded is emitted before this returns when the read succeeds.
void Folion::loadOutline()
{
    clearOutline();
    m_outlineLoaded = false;
    if (!d->document)
        return;
    CaughtError err;
    if (!readOutline(d->context, d->document, m_outline, &err)) {
        qDebug() << "failed to capturing outline" << err.text();
        clearOutline();
        // Over to the retry run when bytes are missing. startDetails does nothing without the
        // flag, and a flag already set means that a run is on its way.
        if (err.code == FZ_ERROR_TRYLATER && !m_detailsPending) {
            m_detailsPending = true;
            startDetails();
        }
        return;
    }
    readNavigationOutline(m_outline);
    m_outlineLoaded = true;
    emit outlineLoaded();
}

void Folion::readNavigationOutline(QVector<OutlineItem*>& target)
{
    // An EPUB 3 book may have only its navigation document, which the engine does not read.
    if (!target.isEmpty() || !d->stream || !d->document || !isReflowable())
        return;
    // Three reads in a chain: the container names the package, the package names the navigation
    // document, and that one holds the entries. A step that finds nothing leaves target empty.
    const QString package = NavOutline::packagePath(
        readArchiveEntry(d->context, d->stream, QStringLiteral("META-INF/container.xml")));
    const QString nav = package.isEmpty()
        ? QString()
        : NavOutline::navPath(readArchiveEntry(d->context, d->stream, package), package);
    if (!nav.isEmpty())
        addNavEntries(d->context, d->document, NavOutline::entries(readArchiveEntry(d->context, d->stream, nav), nav),
                      nullptr, target);
}

bool Folion::isOutlineLoaded() const
{
    return m_outlineLoaded;
}

int Folion::clampPage(int n)
{
    if (!d->document)
        return 0;
    CaughtError err;
    const int page = locate(d->context, d->document, LocationOp::Clamp, n, nullptr, &err);
    // When the engine fails, the last known count sets the bounds: with 120 pages, 500 gives 119.
    // The inner qMax keeps the range valid when the count is 0, so the answer is then 0.
    return page >= 0 ? page : qBound(0, n, qMax(0, m_pageCount - 1));
}

// Zero stands for no bookmark, whether nothing is open or the engine failed.
qint64 Folion::getPageBookmark(int n)
{
    if (!d->document)
        return 0;
    CaughtError err;
    intptr_t mark = 0;
    locate(d->context, d->document, LocationOp::MakeBookmark, n, nullptr, &err, &mark);
    return err.code ? 0 : qint64(mark);
}

// Falls back to the first page when no book is open or the engine fails, so the result alone does
// not show a failure.
int Folion::resolvePageNo(const qint64& bookmark)
{
    if (!d->document)
        return 0;
    CaughtError err;
    const int page = locate(d->context, d->document, LocationOp::LookupBookmark, intptr_t(bookmark), nullptr, &err);
    return page >= 0 ? page : 0;
}

int Folion::resolvePageNo(const int& bookmark)
{
    return resolvePageNo(qint64(bookmark));
}

int Folion::resolvePageNo(const QByteArray& uri)
{
    if (!d->document)
        return 0;
    CaughtError err;
    const QByteArray text = uri; // keeps a zero-terminated copy alive for the engine
    const int page = locate(d->context, d->document, LocationOp::ResolveUri, 0, text.constData(), &err);
    return page >= 0 ? page : 0;
}

// Finds the page and point of a link and, in a reflowable book, whether it leads to a note and
// that note's text. A page of -1 means that there is nowhere to go; the note fields are filled
// only after the page was found.
LinkTarget Folion::resolveLink(const QString& uri)
{
    LinkTarget target;
    if (!d->document || uri.isEmpty())
        return target;
    fz_context* ctx = d->context;
    const QByteArray text = uri.toUtf8();
    float x = 0;
    float y = 0;
    int page = -1;
    fz_var(page);
    fz_try(ctx)
    {
        const fz_location loc = fz_resolve_link(ctx, d->document, text.constData(), &x, &y);
        if (loc.chapter >= 0 && loc.page >= 0)
            page = fz_page_number_from_location(ctx, d->document, loc);
    }
    fz_catch(ctx)
    {
        qDebug() << "a link could not be resolved [52818LK]:" << fz_caught_message(ctx);
        page = -1;
    }
    // A page beyond the current count is treated as no target.
    target.page = page >= 0 && page < m_pageCount ? page : -1;
    // A coordinate the link leaves open can come as a NaN; it and a negative one become 0, the
    // edge of the page.
    target.point = QPointF(std::isfinite(x) ? qMax(0.f, x) : 0.f, std::isfinite(y) ? qMax(0.f, y) : 0.f);
    if (target.page < 0 || !isReflowable() || !d->stream)
        return target;

    // The chapter's own markup tells a note from any other target.
    const int hash = uri.indexOf(QLatin1Char('#'));
    // Covers a uri without a fragment (-1) and one that starts with it (0), which names no chapter
    // file. For "text/ch2.xhtml#n5" the hash is at 14, the path is "text/ch2.xhtml" and the
    // fragment "n5".
    if (hash <= 0)
        return target;
    const QString fragment = uri.mid(hash + 1);
    // Archive entries carry plain names, so %20 has to become a space, and the leading slashes go
    // because entry names have none.
    QString path = QUrl::fromPercentEncoding(uri.left(hash).toUtf8());
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    const QByteArray chapter = readArchiveEntry(ctx, d->stream, path);
    if (chapter.isEmpty())
        return target;
    const NoteFinder::Note note = NoteFinder::find(chapter, fragment);
    target.isNote = note.isNote && !note.text.isEmpty();
    target.noteText = note.text;
    return target;
}

// Describes a page in two ways: the position works after any layout by share of the chapter, while
// the bookmark is finer but is kept only when it leads back to this same page.
Folion::Place Folion::getPagePlace(int n)
{
    Place place;
    if (!d->document || n < 0 || n >= m_pageCount)
        return place;
    place.position = getPagePosition(n);
    CaughtError err;
    intptr_t mark = 0;
    locate(d->context, d->document, LocationOp::MakeBookmark, n, nullptr, &err, &mark);
    // The engine marks the first text that begins on or before the page: a page that begins
    // inside a paragraph would come back as the paragraph's first page.
    if (!err.code && mark != 0
        && locate(d->context, d->document, LocationOp::LookupBookmark, mark, nullptr, &err) == n)
        place.bookmark = qint64(mark);
    return place;
}

// Prefers the bookmark and falls back to the position. -1 when neither gives a page of the present
// layout.
int Folion::resolvePagePlace(const Place& place)
{
    if (!d->document)
        return -1;
    const QVector<int> chapters = chapterPageCounts();
    if (place.bookmark != 0) {
        CaughtError err;
        const int page = locate(d->context, d->document, LocationOp::LookupBookmark, intptr_t(place.bookmark),
                                nullptr, &err);
        // A bookmark the engine no longer knows leads to some other chapter's start.
        const QString found = page >= 0 ? pagePosition(chapters, page) : QString();
        const int colon = place.position.indexOf(QLatin1Char(':'));
        // The bookmark counts only if it lands in the chapter that the position names. For
        // "2:5/20" the prefix is "2:", so a find at "2:7/25" is taken and one at "0:0/9" is not.
        // With the colon in the prefix, chapter 1 does not match chapter 12.
        if (!found.isEmpty() && colon > 0 && found.startsWith(place.position.left(colon + 1)))
            return page;
    }
    const int page = pageAtPosition(chapters, place.position);
    return page < m_pageCount ? page : -1;
}

QByteArray Folion::getPageUri(int n)
{
    if (!d->document)
        return QByteArray();
    CaughtError err;
    char* uri = formatPageUri(d->context, d->document, n, &err);
    // QByteArray copies the text, and from a null pointer it becomes a null array, so a failed
    // call returns empty. fz_free accepts null as well.
    const QByteArray result(uri);
    fz_free(d->context, uri);
    return result;
}

QString Folion::getPagePosition(int n)
{
    if (!d->document || n < 0 || n >= m_pageCount)
        return QString();
    return pagePosition(chapterPageCounts(), n);
}

int Folion::resolvePagePosition(const QString& position)
{
    if (!d->document)
        return -1;
    const int n = pageAtPosition(chapterPageCounts(), position);
    return n < m_pageCount ? n : -1;
}

// Writes page n as chapter:page/pages, the first two counted from zero. With chapters of 10, 8 and
// 20 pages, page 13 is "1:3/8". A negative page or one past the last chapter gives an empty
// string.
QString Folion::pagePosition(const QVector<int>& chapterPages, int n)
{
    if (n < 0)
        return QString();
    int first = 0;
    for (int chapter = 0; chapter < chapterPages.size(); ++chapter) {
        const int pages = chapterPages.at(chapter);
        if (n < first + pages)
            return QStringLiteral("%1:%2/%3").arg(chapter).arg(n - first).arg(pages);
        first += pages;
    }
    return QString();
}

// Reads what pagePosition wrote and finds the page in the present layout. With chapters now of 12
// and 16 pages, "1:3/8" scales to 3 * 16 / 8 = 6 and gives page 12 + 6 = 18. Malformed text, an
// unknown chapter or a page outside its own count gives -1.
int Folion::pageAtPosition(const QVector<int>& chapterPages, const QString& position)
{
    const int colon = position.indexOf(QLatin1Char(':'));
    const int slash = position.indexOf(QLatin1Char('/'), colon + 1);
    bool okChapter = false;
    bool okPage = false;
    bool okPages = false;
    const int chapter = colon > 0 ? position.left(colon).toInt(&okChapter) : -1;
    const int page = slash > colon ? position.mid(colon + 1, slash - colon - 1).toInt(&okPage) : -1;
    const int pages = slash > colon ? position.mid(slash + 1).toInt(&okPages) : 0;
    if (!okChapter || !okPage || !okPages || chapter < 0 || page < 0 || pages <= 0 || page >= pages
        || chapter >= chapterPages.size())
        return -1;
    // An empty chapter has no page to land on.
    const int now = chapterPages.at(chapter);
    if (now <= 0)
        return -1;
    // Another layout: the same share of the chapter.
    const int scaled = now == pages ? page : int(qint64(page) * now / pages);
    int first = 0;
    for (int c = 0; c < chapter; ++c)
        first += chapterPages.at(c);
    return first + std::min(scaled, now - 1);
}

// The share of the book read once page n is finished, weighted by text. With pages {2, 4}, texts
// {100, 300} and n = 3, half of the second chapter is done: (100 + 0.5 * 300) / 400 = 0.625.
// Outside the book the answer is -1.
double Folion::readShare(const QVector<int>& chapterPages, int n, const QVector<qint64>& chapterTexts)
{
    qint64 totalPages = 0;
    for (const int pages : chapterPages)
        totalPages += qMax(0, pages);
    if (n < 0 || n >= totalPages)
        return -1.0;
    qint64 totalText = 0;
    for (const qint64 text : chapterTexts)
        totalText += qMax<qint64>(0, text);
    // Without usable text lengths every page weighs the same; page 3 of 6 then gives 4 / 6.
    if (chapterTexts.size() != chapterPages.size() || totalText <= 0)
        return double(n + 1) / double(totalPages);
    qint64 firstPage = 0;
    qint64 textBefore = 0;
    for (int c = 0; c < chapterPages.size(); ++c) {
        const int pages = qMax(0, chapterPages.at(c));
        const qint64 text = qMax<qint64>(0, chapterTexts.at(c));
        // A chapter without pages cannot pass this test, because n is not below firstPage here, so
        // pages is above zero in the division. qMin cuts a rounding excess at the end of the book.
        if (n < firstPage + pages)
            return qMin(1.0, (textBefore + double(n - firstPage + 1) / pages * text) / double(totalText));
        firstPage += pages;
        textBefore += text;
    }
    return -1.0;
}

// The text length of each chapter, in spine order, for readShare. An empty result means not a
// reflowable book, not usable, or not there yet.
QVector<qint64> Folion::chapterTextLengths()
{
    if (!d->document || !d->stream || !isReflowable())
        return {};
    // Text lengths do not depend on the layout, so one reading serves until unloadDoc moves the
    // generation on.
    if (m_chapterTextsOf == d->generation)
        return m_chapterTexts;
    const QString package = NavOutline::packagePath(
        readArchiveEntry(d->context, d->stream, QStringLiteral("META-INF/container.xml")));
    const QStringList spine = package.isEmpty()
        ? QStringList() : NavOutline::spinePaths(readArchiveEntry(d->context, d->stream, package), package);
    CaughtError err;
    QVector<int> pages;
    // The engine makes a chapter of each spine item it finds; another count is another book.
    if (spine.isEmpty() || !chapterLengths(d->context, d->document, &pages, &err) || pages.size() != spine.size()) {
        // The empty answer is kept too, so the archive is not read again at each call for a book
        // that cannot be matched.
        m_chapterTexts.clear();
        m_chapterTextsOf = d->generation;
        return m_chapterTexts;
    }
    QVector<qint64> texts;
    texts.reserve(spine.size());
    for (const QString& path : spine) {
        const QByteArray chapter = readArchiveEntry(d->context, d->stream, path);
        // Not there yet (the book is still arriving): asked again later.
        if (chapter.isEmpty())
            return {};
        texts.append(NavOutline::textLength(chapter));
    }
    m_chapterTexts = texts;
    m_chapterTextsOf = d->generation;
    return m_chapterTexts;
}

// Asked from the engine at each call, since every layout changes the counts. After a failure the
// result is empty, and the callers then find no page or position.
QVector<int> Folion::chapterPageCounts()
{
    QVector<int> pages;
    if (!d->document)
        return pages;
    CaughtError err;
    if (!chapterLengths(d->context, d->document, &pages, &err)) {
        qWarning().noquote() << QStringLiteral("the chapters can not be counted [40919FP]: %1").arg(err.text());
        pages.clear();
    }
    return pages;
}

QVector<int> Folion::pageTextCounts(int chapter)
{
    if (!d->document || chapter < 0)
        return QVector<int>();
    const QVector<int> chapters = chapterPageCounts();
    if (chapter >= chapters.size())
        return QVector<int>();
    // Pages are numbered through the whole book, so the chapter begins after the pages of all
    // chapters before it: with 10 and 8 pages, chapter 2 starts at page 18.
    int first = 0;
    for (int c = 0; c < chapter; ++c)
        first += chapters.at(c);
    QVector<int> lengths;
    CaughtError err;
    if (!pageTextLengths(d->context, d->document, first, chapters.at(chapter), &lengths, &err)) {
        // Bytes still missing, most often: the caller asks again later.
        qDebug().noquote() << QStringLiteral("the text of chapter %1 can not be counted yet [40941FP]: %2")
                                  .arg(chapter)
                                  .arg(err.text());
        // All or nothing: counts of the pages that did work are thrown away, so a non-empty list
        // has one entry for each page of the chapter.
        return QVector<int>();
    }
    return lengths;
}

void Folion::layoutDoc(common::Error& error, float width, float height, float em)
{
    error.clear();
    if (!d->document) {
        error.set(4, QStringLiteral("no document is loaded"));
        return;
    }
    CaughtError err;
    if (!layout(d->context, d->document, width, height, em, &err)) {
        error.set(4, err.text());
        return;
    }
    // Remembered only after success, for setStylesheet and reopenSpoiled to give a freshly opened
    // document the same pages.
    m_laidOut = true;
    m_layoutWidth = width;
    m_layoutHeight = height;
    m_layoutEm = em;
    countingPages();
    // Page numbers of a reflowed book move: its outline is read again.
    if (folion::isReflowable(d->context, d->document))
        loadOutline();
}

void Folion::setStylesheet(common::Error& error, QString& css)
{
    error.clear();
    CaughtError err;
    if (!userCss(d->context, css.toUtf8().constData(), &err)) {
        error.set(5, err.text());
        return;
    }
    // The engine reads the user stylesheet when it opens a reflowable book, so the book is
    // opened again from its stream (all its bytes are there by now) and laid out as before.
    if (d->document && d->stream && folion::isReflowable(d->context, d->document)) {
        // Opened beside the old document, which stays in use until the new one is open and laid
        // out. A failure on the way leaves the reader with the book as it was.
        fz_document* fresh = openDocument(d->context, m_mime.toUtf8().constData(), d->stream, &err);
        if (!fresh) {
            error.set(5, err.text());
            return;
        }
        if (m_laidOut && !layout(d->context, fresh, m_layoutWidth, m_layoutHeight, m_layoutEm, &err)) {
            fz_drop_document(d->context, fresh);
            error.set(5, err.text());
            return;
        }
        // Pages made earlier hold their own reference to the old document and go on showing it.
        fz_drop_document(d->context, d->document);
        d->document = fresh;
    }
    countingPages();
}

void Folion::setFontFamily(common::Error& error, const QString& fontPath)
{
    error.clear();
    // The old font goes before the new one is tried, so after a failure none is set.
    fz_drop_font(d->context, d->font);
    d->font = nullptr;
    CaughtError err;
    d->font = loadFont(d->context, fontPath.toUtf8().constData(), &err);
    if (!d->font) {
        error.set(FontFailed, QStringLiteral("can not load font"));
        return;
    }
    qDebug().noquote() << QStringLiteral("font <%1> loaded").arg(QString::fromUtf8(fz_font_name(d->context, d->font)));
}

// Makes a page object with its own hold on the document. The range is checked against m_pageCount,
// so the count has to be current.
Page* Folion::createPage(common::Error& error, int n)
{
    error.clear();
    if (!d->document) {
        error.set(7129878, QStringLiteral("no document is loaded"));
        return nullptr;
    }
    if (n < 0 || n >= m_pageCount) {
        error.set(7129879, QStringLiteral("page number out of range"));
        return nullptr;
    }
    // No context of its own: the page borrows one from the pool while it works.
    auto* data = new InternalFzData;
    data->pool = d->pool;
    data->cookie = new my_cookie{0, 0, 0, 0, 0};
    data->number = n;
    // An extra reference, so that unloading the book does not pull the document from under a page
    // that is still alive.
    data->document = fz_keep_document(d->context, d->document);
    data->owner = this;
    // Compared with the current generation, this shows whether the book the page came from is
    // still the open one.
    data->openGeneration = d->generation;
    // The slot is shared, not the workers in it: workers put in later reach this page, and
    // emptying the slot takes them away.
    data->workers = d->workers;
    auto* page = new Page(data, this);
    page->setLoadRetry(m_pageAttempts, m_pagePauseMs);
    // Deleted pages are dropped from the list now and then, not at every new page: a book
    // of 20,000 pages would otherwise cost a scan of the list per page.
    if (d->pages.size() >= 2 * d->pagesAfterPurge + 64) {
        d->pages.erase(std::remove_if(d->pages.begin(), d->pages.end(), [](const QPointer<Page>& p) { return p.isNull(); }),
                       d->pages.end());
        // Sets the next clean-up: with 100 pages left it comes at 2 * 100 + 64 = 264 entries. The
        // list has to more than double between two scans, so their cost per new page stays small.
        d->pagesAfterPurge = d->pages.size();
    }
    d->pages.emplace_back(page);
    return page;
}

// Opens the document anew from the same stream after a read failure has spoiled it. The new one
// gets the same password and layout before it replaces the old, so page numbers stay as they were.
// Again asks the caller to come back later; Failed fills reason.
Folion::Refresh Folion::reopenSpoiled(QString* reason)
{
    if (!d->spoiled)
        return Refresh::Ready;
    if (!d->stream || !d->document) {
        *reason = QStringLiteral("the document was unloaded");
        return Refresh::Failed;
    }
    if (m_device && !(m_device->isOpen() && m_device->isReadable()))
        return Refresh::Again;
    fz_context* ctx = d->context;
    CaughtError err;
    resetDeviceFailure(d->streamState);
    fz_document* fresh = openDocument(ctx, m_mime.toUtf8().constData(), d->stream, &err);
    // A rejected password is no engine error and leaves the code at 0, so one is set here to stop
    // the steps below.
    if (fresh && authenticate(ctx, fresh, d->password.constData(), &err) != 1 && !err.code)
        err.code = FZ_ERROR_GENERIC;
    if (fresh && !err.code && m_laidOut)
        layout(ctx, fresh, m_layoutWidth, m_layoutHeight, m_layoutEm, &err);
    int count = 0;
    if (fresh && !err.code)
        countPages(ctx, fresh, &count, &err);
    QString deviceMessage;
    // Asked after the last engine call, because the engine takes a failed read for the end of the
    // file and may report success.
    const bool deviceFailed = deviceFailure(d->streamState, &deviceMessage);
    if (!fresh || err.code || deviceFailed) {
        fz_drop_document(ctx, fresh);
        if (err.code == FZ_ERROR_TRYLATER)
            return Refresh::Again;
        *reason = deviceFailed ? QStringLiteral("the file could not be read: %1").arg(deviceMessage) : err.text();
        return Refresh::Failed;
    }
    qDebug() << "document opened again after a read failure, pages:" << count;
    fz_drop_document(ctx, d->document);
    d->document = fresh;
    d->spoiled = false;
    return Refresh::Ready;
}

// Read when a run starts, so a run under way keeps its old limits. The outline's run uses the same
// values as the open.
void Folion::setOpenRetry(int attempts, qint64 pauseMs)
{
    m_openAttempts = attempts;
    m_openPauseMs = pauseMs;
}

// Applies to pages created from now on; those already made keep theirs.
void Folion::setPageLoadRetry(int attempts, qint64 pauseMs)
{
    m_pageAttempts = attempts;
    m_pagePauseMs = pauseMs;
}

void Folion::setOutlineDelay(int ms)
{
    m_outlineDelayMs = qMax(0, ms);
}

// A negative count lets startWorkers choose by the number of processor threads; 0 turns workers
// off.
void Folion::setWorkerCount(int count)
{
    d->workerCount = count;
}

// The shared pointer keeps the workers alive for a render or search that still uses them when the
// book is unloaded.
std::shared_ptr<PageWorkers> Folion::workers() const
{
    return d->workers ? d->workers->get() : nullptr;
}

// Decides once for each book whether pages are drawn by extra workers, and starts them.
// workersTried is set on every path that settles the question, so a failed try is not repeated
// until dropDocument clears it.
void Folion::startWorkers()
{
    if (d->workersTried || !d->workers || !d->document || m_state != Loaded)
        return;
    const int count = d->workerCount >= 0 ? d->workerCount : PageWorkers::countFor(QThread::idealThreadCount());
    // A reflowable book would have to be laid out again on every worker at every change.
    if (count <= 0 || folion::isReflowable(d->context, d->document)) {
        d->workersTried = true;
        return;
    }
    PageWorkers::Source source;
    source.magic = m_mime.toUtf8();
    source.password = d->password;
    if (!m_localPath.isEmpty()) {
        source.path = m_localPath;
    } else {
        // The device lives on this thread and is read by this thread's stream alone: the
        // workers get a copy of the book. Only of a book that opened without waiting for a
        // byte: reading a book still on its way would ask for all of it, out of the order in
        // which the reader needs it.
        d->workersTried = true;
        QIODevice* device = m_device.data();
        // An offset of 0 or more means that the open had to wait for a byte there, so the book is
        // still arriving.
        if (!device || !d->streamState || folion::missingOffset(d->streamState) >= 0)
            return;
        const qint64 size = device->size();
        if (size <= 0 || size > PageWorkers::MaxCopiedBytes)
            return;
        // Keeps the engine's stream from moving the device while it is read from start to end
        // here.
        QMutexLocker lock(&d->streamState->mutex);
        const qint64 saved = device->pos();
        QByteArray bytes(int(size), Qt::Uninitialized);
        qint64 got = device->seek(0) ? 0 : -1;
        // One read may bring less than asked for, so it goes on until the copy is full; zero or an
        // error ends it.
        while (got >= 0 && got < size) {
            const qint64 n = device->read(bytes.data() + got, size - got);
            if (n <= 0)
                break;
            got += n;
        }
        device->seek(saved);
        // A partial copy would be a damaged book to the workers, so then there are none and this
        // thread does the drawing.
        if (got != size)
            return;
        source.bytes = bytes;
    }
    d->workersTried = true;
    auto workers = std::make_shared<PageWorkers>(source, count);
    // The pages of a book with workers are only measured here: a worker that cannot open the
    // book would leave them undrawn, so one opens now and the others follow it.
    PageWorkers::Worker* first = workers->take();
    if (!first)
        return;
    workers->give(first);
    // Filled last, after one worker has proved that it can open the book; until then pages asking
    // the slot get null.
    d->workers->set(workers);
    qDebug() << "page workers:" << count;
}

int Folion::pageContextsMade() const
{
    return d->pool ? d->pool->made() : 0;
}

} // namespace folion
