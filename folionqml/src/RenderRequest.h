#pragma once

#include "RenderKey.h"

#include <folion/RenderResult.h>

#include <QObject>

namespace folionqml {

// One queued render of a page; child of the page object, which runs its queue in order.
// GUI thread.
class RenderRequest : public QObject
{
    Q_OBJECT

public:
    RenderRequest(const RenderKey& key, QObject* parent);

    const RenderKey& key() const { return m_key; }
    int id() const { return m_id; }

signals:
    void started();
    void finished(const folion::RenderResult& result);
    void cancelled();

private:
    RenderKey m_key;
    int m_id;
};

} // namespace folionqml
