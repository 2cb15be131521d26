#pragma once

#include "PageViewBase.h"

namespace folionqml {

// A clickable page view for the thumbnail column; only the left button clicks.
// GUI thread.
class ThumbnailView : public PageViewBase
{
    Q_OBJECT

public:
    explicit ThumbnailView(QQuickItem* parent = nullptr);

signals:
    void clicked();

protected:
    bool isThumbnail() const override { return true; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace folionqml
