/*
 * Qt passes an ignored mouse event on to the parent widget, so each handler accepts, whichever
 * button was used.
 */
#include "screens/creditlabel.h"

#include <QMouseEvent>

void TCreditLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TCreditLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void TCreditLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) emit OnDblClick();
}
