#include "ui/CoverImageProvider.h"

#include "ui/CoverImageResponse.h"

#include <QUrl>

CoverImageProvider::CoverImageProvider()
{
    // A few at a time: a shelf asks for many covers at once, and each holds its bytes.
    m_pool.setMaxThreadCount(4);
    // The threads keep their network access manager (and its disk cache) between covers.
    m_pool.setExpiryTimeout(-1);
}

CoverImageProvider::~CoverImageProvider()
{
    *m_closing = true;
    m_pool.waitForDone();
}

QQuickImageResponse* CoverImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto* response = new CoverImageResponse(QUrl(QUrl::fromPercentEncoding(id.toUtf8()), QUrl::TolerantMode),
                                            requestedSize, m_closing);
    m_pool.start(response->task());
    return response;
}
