#pragma once

#include <folion/RenderResult.h>

#include <QObject>
#include <QSharedPointer>

namespace folionqml {

class RenderRequest;

// A view's handle on one render request. Destroying it withdraws the request (tryToCancel),
// so a view that goes away never waits for, or receives, its image.
// GUI thread.
class RenderWatcher : public QObject
{
    Q_OBJECT

public:
    // `cached` is the cache's image for the request, when it had one; then nothing is queued.
    RenderWatcher(RenderRequest* request, QSharedPointer<folion::RenderResult> cached, QObject* parent = nullptr);
    ~RenderWatcher() override;

    int id() const { return m_id; }
    QSharedPointer<folion::RenderResult> cachedResult() const { return m_cached; }

signals:
    void finished(const folion::RenderResult& result);
    void started();
    void cancelled();
    void tryToCancel(int id);

private:
    int m_id;
    QSharedPointer<folion::RenderResult> m_cached;
};

} // namespace folionqml
