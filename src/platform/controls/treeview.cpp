#include "platform/controls/treeview.h"

#include <QMouseEvent>
#include <QScrollBar>

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent) {
    // Moves without a button pressed are reported too.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        bar->setMouseTracking(true);
        bar->installEventFilter(this);
    }
}

void TTreeView::mouseMoveEvent(QMouseEvent* event) {
    QTreeWidget::mouseMoveEvent(event);
    Q_EMIT OnMouseMove(event->buttons(), event->modifiers(),
                       viewport()->mapTo(this, event->position().toPoint()));
}

// Only the left button selects and clicks, as in the original control: a right or middle click
// that selected a leaf without showing it would put the tree out of step with the drug on show.
void TTreeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) QTreeWidget::mouseReleaseEvent(event);
    Q_EMIT OnMouseUp(event->button(), event->modifiers(),
                     viewport()->mapTo(this, event->position().toPoint()));
}

bool TTreeView::eventFilter(QObject* watched, QEvent* event) {
    auto* bar = qobject_cast<QScrollBar*>(watched);
    if (bar && (bar == verticalScrollBar() || bar == horizontalScrollBar())) {
        if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            Q_EMIT OnMouseMove(e->buttons(), e->modifiers(), bar->mapTo(this, e->position().toPoint()));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A release over a scroll bar selects nothing, so it needs no waiting for the bar.
            auto* e = static_cast<QMouseEvent*>(event);
            Q_EMIT OnMouseUp(e->button(), e->modifiers(), bar->mapTo(this, e->position().toPoint()));
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}
