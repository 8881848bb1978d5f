#include "platform/controls/treeview.h"

#include <exception>

#include <QAccessible>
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

// The current row follows the drug shown, from the buttons too. Qt's tree tells assistive tools of
// every new current row as the focus, and a screen reader would follow it into a tree the keyboard
// is not in: they hear of it only while the tree has the focus.
void TTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (hasFocus() || !QAccessible::isActive() || allColumnsShowFocus())
        QTreeWidget::currentChanged(current, previous);
    else // QTreeView's own step is the one that tells them; it is left out on purpose
        QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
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
    FLeftPressed = true;
    const QModelIndex before = currentIndex();
    QTreeWidget::mousePressEvent(event);
    // The node pressed shows as selected at once, before whatever its click goes on to do.
    if (currentIndex() != before) viewport()->repaint();
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    FLeftPressed = true;
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QTreeWidget::mouseReleaseEvent(event);
        // A click anywhere in the tree is a click, as in the original control: on an expand button or
        // below the last node too, not only on an item.
        if (FLeftPressed) {
            FLeftPressed = false;
            // OnClick and OnMouseUp are handlers of their own: an error of the click's ends the
            // click's alone, and is reported once the release has had its handler too.
            std::exception_ptr clickError;
            try {
                Q_EMIT OnClick();
            } catch (...) {
                clickError = std::current_exception();
            }
            Q_EMIT OnMouseUp(event->button(), event->modifiers(),
                             viewport()->mapTo(this, event->position().toPoint()));
            if (clickError) std::rethrow_exception(clickError);
            return;
        }
    }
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

QItemSelectionModel::SelectionFlags TTreeView::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
    QItemSelectionModel::SelectionFlags flags = QTreeWidget::selectionCommand(index, event);
    if (selectionMode() != SingleSelection) return flags;
    // Single selection that the reader cannot empty: a click beside the nodes changes nothing, and a
    // toggle or a deselect of the selected node keeps it.
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    if (flags & (QItemSelectionModel::Toggle | QItemSelectionModel::Deselect))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}
