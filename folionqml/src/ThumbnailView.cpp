/*
 * Makes a page view clickable: accepting the press lets this item receive the matching release,
 * and releasing the left button emits clicked().
 */
#include "ThumbnailView.h"

#include <QDebug>
#include <QMouseEvent>

namespace folionqml {

ThumbnailView::ThumbnailView(QQuickItem* parent)
    : PageViewBase(parent)
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptTouchEvents(true);
}

void ThumbnailView::mousePressEvent(QMouseEvent* event)
{
    qDebug() << "pressed" << event->buttons();
    event->accept();
}

void ThumbnailView::mouseReleaseEvent(QMouseEvent* event)
{
    qDebug() << "released";
    // button() is the one just released; buttons() no longer holds it.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    event->accept();
}

} // namespace folionqml
