#pragma once
// The tree view with the mouse events of the original control: OnClick for every click of the left
// button in the tree, on a node or not (an expand button, the empty space below the nodes);
// OnMouseMove for every move over the tree (no button needed) and OnMouseUp when a button is released
// over it, each raised after the tree itself has handled the event, so a click's selection and OnClick
// come first. Only the left button selects, and the one selected node can be moved but never taken
// away by the reader (a Ctrl+click or Ctrl+Space on it keeps it).
//
// A tree squeezed to a few pixels may be covered entirely by its scroll bar; moves and releases over
// the scroll bars count as over the tree, or such a strip could never be touched.
//
// In a Qt Designer form:
//   <customwidget>
//    <class>TTreeView</class>
//    <extends>QTreeWidget</extends>
//    <header>platform/controls/treeview.h</header>
//   </customwidget>
#include <QTreeWidget>

class TTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TTreeView(QWidget* parent = nullptr);

Q_SIGNALS:
    void OnClick();
    // `pos` is in the tree's own coordinates.
    void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPoint pos);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    bool FLeftPressed = false;
};
