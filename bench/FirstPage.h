#pragma once

// Page 0 of a book the application's way without its screens (bench_open's road): the book
// session (file reader, container, engine on the book's thread), the document item, page 0
// loaded and rendered 1224 px wide. Shared by the benchmarks that compare against it.

#include "EventLoop.h"
#include "reader/BookSession.h"

#include "Document.h"
#include "Page.h"
#include "RenderWatcher.h"

#include <QElapsedTimer>
#include <QString>
#include <QUrl>

#include <memory>

namespace bench {

constexpr int RenderWidth = 1224;
constexpr int RoadGiveUpMs = 180000;

// Page 0 through the document item, rendered, of a session's book (when given) or of a
// device; false with why on failure.
inline bool firstPage(BookSession* session, QIODevice* device, const QString& mime, QString* why)
{
    folionqml::Document doc;
    bool failed = false;
    QObject::connect(&doc, &folionqml::Document::loadingFailed, [&](const QString&, const common::Error& e) {
        failed = true;
        *why = e.message();
    });
    if (session) {
        doc.setSession(session);
    } else {
        doc.setMime(mime);
        doc.setSource(device);
    }
    doc.load();
    if (!waitFor([&] { return failed || doc.pageCount() > 0; }, RoadGiveUpMs) || failed) {
        if (why->isEmpty())
            *why = QStringLiteral("no pages");
        return false;
    }
    folionqml::Page* page = doc.getPage(0);
    bool pageFailed = false;
    QObject::connect(page, &folionqml::Page::loadingContentFailed, [&] { pageFailed = true; });
    page->loadContent();
    if (!waitFor([&] { return pageFailed || page->isContentLoaded(); }, RoadGiveUpMs) || pageFailed) {
        *why = QStringLiteral("page 0 did not load");
        return false;
    }
    std::unique_ptr<folionqml::RenderWatcher> watcher(page->requestRender(QSize(RenderWidth, RenderWidth * 8), 1, 1));
    bool rendered = watcher && watcher->cachedResult();
    bool cancelled = false;
    if (watcher) {
        QObject::connect(watcher.get(), &folionqml::RenderWatcher::finished, [&] { rendered = true; });
        QObject::connect(watcher.get(), &folionqml::RenderWatcher::cancelled, [&] { cancelled = true; });
    }
    if (!waitFor([&] { return rendered || cancelled; }, RoadGiveUpMs) || !rendered) {
        *why = QStringLiteral("page 0 did not render");
        return false;
    }
    return true;
}

inline bool firstPage(BookSession* session, QString* why)
{
    return firstPage(session, nullptr, QString(), why);
}

struct RoadOpen
{
    bool ok = false;
    double ms = 0;
    qint64 bytes = 0; // received before page 0 was rendered
    QString why;
};

// From "open this URL" to page 0 rendered.
inline RoadOpen openByRoad(const QUrl& url)
{
    RoadOpen result;
    QElapsedTimer clock;
    clock.start();
    BookSession session;
    session.setUrl(url);
    session.open();
    if (!waitFor([&] { return session.state() == BookSession::Failed || session.hasContent(); }, RoadGiveUpMs)
        || session.state() == BookSession::Failed) {
        result.why = session.reason();
        return result;
    }
    result.ok = firstPage(&session, &result.why);
    result.ms = double(clock.nsecsElapsed()) / 1e6;
    result.bytes = session.receivedBytes();
    return result;
}

} // namespace bench
