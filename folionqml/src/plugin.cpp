/*
 * Makes the C++ types known to QML under the given uri as version 1.0, after registering the value
 * types that travel in signals and variants.
 */
#include "FolionQmlPlugin.h"

#include "Document.h"
#include "HighlightGeometry.h"
#include "HighlightViewer.h"
#include "OutlineItem.h"
#include "Page.h"
#include "PageView.h"
#include "PageViewBase.h"
#include "SearchHits.h"
#include "SearchModel.h"
#include "TextIndex.h"
#include "TextMark.h"
#include "ThumbnailView.h"
#include "ToCModel.h"

#include <common/Error.h>
#include <folion/RenderResult.h>

#include <QDebug>
#include <QtQml>

using namespace folionqml;

void FolionQmlPlugin::registerTypes(const char* uri)
{
    // Queued signals between threads can only carry types registered with the meta-object system.
    qRegisterMetaType<folionqml::OutlineItem>("folionqml::OutlineItem");
    qRegisterMetaType<folion::RenderResult>("folion::RenderResult");
    common::registerErrorMetaTypes();

    qmlRegisterType<Document>(uri, 1, 0, "Document");
    qmlRegisterType<ToCModel>(uri, 1, 0, "ToCModel");
    // QML can name this type but not instantiate it; trying reports the message.
    qmlRegisterUncreatableType<Page>(uri, 1, 0, "Page", QStringLiteral("Page is not creatable"));
    qmlRegisterType<PageView>(uri, 1, 0, "PageView");
    qmlRegisterType<ThumbnailView>(uri, 1, 0, "ThumbnailView");
    qmlRegisterType<HighlightViewer>(uri, 1, 0, "HighlightViewer");
    qmlRegisterType<SearchModel>(uri, 1, 0, "SearchModel");
    qmlRegisterType<SearchHits>(uri, 1, 0, "SearchHits");
    qmlRegisterType<TextMark>(uri, 1, 0, "TextMark");
    qmlRegisterUncreatableType<TextIndex>(uri, 1, 0, "TextIndex", QStringLiteral("TextIndex belongs to a Document"));
    // Anonymous types have no QML name, yet properties of these types, such as TextMark's pageView
    // and geometry, can still be used.
    qmlRegisterAnonymousType<PageViewBase>(uri, 1);
    qmlRegisterAnonymousType<HighlightGeometry>(uri, 1);
    qDebug() << "FolionQml plugin...OK!";
}
