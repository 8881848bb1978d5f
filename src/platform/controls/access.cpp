/*
 * Describes the program's own controls to assistive tools and marks the focus for people who use
 * the keyboard. Install registers Factory, which chooses an accessible interface by class name,
 * and sets one TModalityWatch on the application to keep GKeyboard current. The tree's row
 * delegate and the pane frames draw their marks while FocusVisible reads that flag as true.
 * Announce, SetPageText and SetCovered leave their data on the widget or on a child object of it,
 * where the interfaces look it up when asked. Install has to run before MarkFocusWithin, or the
 * new frame is not told when the flag changes.
 */
#include "platform/controls/access.h"

#include "platform/controls/label.h"
#include "platform/controls/treeview.h"
#include "platform/controls/xpcheckbox.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace {
// Starts false, so no focus mark shows until a key is pressed. TModalityWatch is the one writer;
// the drawing code reads it through FocusVisible.
bool GKeyboard = false;

// Where `r` (global, in the program's own pixels) lies on the screen of `w`, in the screen's pixels:
// under a scale factor the two differ, and assistive tools (a magnifier that follows the focus) work
// in the screen's. Both measure from the screen's top left corner, which they share.
QRect DeviceRect(const QRect& r, const QWidget* w) {
    const QScreen* screen = w ? w->screen() : nullptr;
    // A null rectangle means "no place" and must stay null, not become a spot on the screen.
    if (r.isNull() || !screen) return r;
    const qreal f = screen->devicePixelRatio();
    if (qFuzzyCompare(f, 1.0)) return r;
    const QPointF origin = screen->geometry().topLeft();
    // The distance from the screen's corner is scaled, not the corner itself. With factor 2 and a
    // screen starting at (1920, 0), a 100 x 20 box at (2020, 50) becomes 200 x 40 at (2120, 100).
    // Fractions are rounded outwards, so the box still covers the whole control.
    return QRectF((QPointF(r.topLeft()) - origin) * f + origin, QSizeF(r.size()) * f).toAlignedRect();
}

// A control of ours, its extents in the screen's pixels.
class TWidgetAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QRect rect() const override { return DeviceRect(QAccessibleWidget::rect(), widget()); }
};

// The XP button: a push button named by its caption; pressing it clicks it.
class TButtonAccessible : public TWidgetAccessible {
public:
    explicit TButtonAccessible(QWidget* w) : TWidgetAccessible(w, QAccessible::Button) {}
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
    QString text(QAccessible::Text t) const override {
        QString s = TWidgetAccessible::text(t);
        // A name set on the widget wins over the caption. The mnemonic marks go, so "&Open" is
        // read as "Open".
        if (t == QAccessible::Name && s.isEmpty()) s = Button()->text().remove(QLatin1Char('&'));
        return s;
    }
    QAccessible::State state() const override {
        QAccessible::State s = TWidgetAccessible::state();
        s.pressed = Button()->isDown();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && Button()->isEnabled()) Button()->click();
    }
};

// A catalogue tree: its rows as cells, numbered as the tree's own events number them (a header row
// first, then the rows in view order), each with its extents in the screen's pixels.
class TTreeAccessible;
// One cell, or one column heading. An assistive tool may hold on to it after its row or its tree
// has gone, so both are kept through pointers that notice this, and the methods that use them test
// isValid first or check the tree.
class TTreeCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // The column is copied here because a persistent index forgets its column once its row is
    // removed.
    TTreeCellAccessible(QTreeView* tree, const QModelIndex& index, bool header)
        : FTree(tree), FIndex(index), FHeader(header), FColumn(index.column()) {}
    // A heading needs the tree alone: the index it was made from belongs to a row, which may go
    // while the heading stays.
    bool isValid() const override { return FTree && (FHeader || FIndex.isValid()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FTree ? FTree->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FTree); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (FHeader)
            return t == QAccessible::Name ? FTree->model()->headerData(FColumn, Qt::Horizontal).toString()
                                          : QString();
        if (t == QAccessible::Name) {
            // Text the row carries for assistive tools comes before the text it displays.
            const QString own = FIndex.data(Qt::AccessibleTextRole).toString();
            return own.isEmpty() ? FIndex.data(Qt::DisplayRole).toString() : own;
        }
        if (t == QAccessible::Description) return FIndex.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        QRect r;
        if (FHeader) {
            QHeaderView* h = FTree->header();
            // The section's position already takes sideways scrolling into account, so the
            // heading's rectangle follows what is seen.
            r = QRect(h->sectionViewportPosition(FColumn), 0, h->sectionSize(FColumn), h->height());
            r.translate(h->viewport()->mapToGlobal(QPoint(0, 0)));
        } else {
            r = FTree->visualRect(FIndex);
            // A row inside a collapsed parent has no rectangle; the answer stays empty and is not
            // moved to a global position.
            if (r.isNull()) return {};
            r.translate(FTree->viewport()->mapToGlobal(QPoint(0, 0)));
        }
        return DeviceRect(r, FTree);
    }
    QAccessible::Role role() const override {
        return FHeader ? QAccessible::ColumnHeader : QAccessible::TreeItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        // This has to come before the tree is used, since an invalid cell may have lost its tree.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // Converted to the screen's pixels like the cell's own rectangle, so that the two can be
        // compared below; a row scrolled out of the viewport then counts as invisible.
        const QRect view =
            DeviceRect(QRect(FTree->viewport()->mapToGlobal(QPoint(0, 0)), FTree->viewport()->size()), FTree);
        if (FHeader) {
            s.invisible = FTree->header()->isHidden();
            return s;
        }
        if (!view.intersects(rect()) || !FTree->isVisible()) s.invisible = true;
        QItemSelectionModel* selection = FTree->selectionModel();
        s.selected = selection->isSelected(FIndex);
        // Indexes are compared with their column, so one cell of the current row carries the
        // state. It tells the tree's current cell; whether the tree has the keyboard is asked in
        // TTreeAccessible::focusChild.
        s.focused = selection->currentIndex() == FIndex;
        if (FTree->selectionMode() != QAbstractItemView::NoSelection) s.focusable = s.selectable = true;
        if (FTree->model()->hasChildren(FIndex)) {
            s.expandable = true;
            s.expanded = FTree->isExpanded(FIndex);
        }
        return s;
    }
    // The table side is a second base class at its own address, so callers must get it from here
    // and not by casting the interface pointer themselves.
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                    : nullptr;
    }
    bool isSelected() const override {
        return !FHeader && isValid() && FTree->selectionModel()->isSelected(FIndex);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return FColumn; }
    // Defined after TTreeAccessible, because it needs that class complete to call Rows.
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }
    QPersistentModelIndex Index() const { return FIndex; }

private:
    QPointer<QTreeView> FTree;
    QPersistentModelIndex FIndex;
    bool FHeader;
    int FColumn;
};

// The tree seen both as a flat list of children and as a table. Cells are made when first asked
// for and kept by id in two hashes, so a tool that asks twice gets the same object. Rows is worked
// out afresh at each call and so follows every expansion, at the cost of a walk over the view.
class TTreeAccessible : public TWidgetAccessible, public QAccessibleTableInterface {
public:
    explicit TTreeAccessible(QWidget* w) : TWidgetAccessible(w, QAccessible::Tree) {}
    ~TTreeAccessible() override {
        // The cells name no object of their own, so Qt does not remove them along with a widget.
        // They are registered by this class and have to be deleted by it.
        for (QAccessible::Id id : std::as_const(FCells))
            QAccessible::deleteAccessibleInterface(id);
        for (QAccessible::Id id : std::as_const(FHeaders))
            QAccessible::deleteAccessibleInterface(id);
    }
    QTreeView* Tree() const { return static_cast<QTreeView*>(widget()); }
    int Columns() const { return Tree()->model() ? Tree()->model()->columnCount() : 0; }
    // The rows in view order: those whose parents are all expanded.
    QList<QModelIndex> Rows() const {
        QList<QModelIndex> rows;
        QAbstractItemModel* model = Tree()->model();
        if (!model) return rows;
        const QModelIndex root = Tree()->rootIndex();
        QModelIndex i = model->index(0, 0, root);
        // The walk has to start from a row that shows, so hidden rows at the top are stepped over
        // first.
        while (i.isValid() && Tree()->isRowHidden(i.row(), root))
            i = i.siblingAtRow(i.row() + 1);
        // indexBelow goes down into expanded branches and on to the next row in view. The walk
        // starts in column 0, and the searches in Rows elsewhere count on finding column 0 there.
        for (; i.isValid(); i = Tree()->indexBelow(i))
            rows.append(i);
        return rows;
    }
    QAccessibleInterface* Cell(const QModelIndex& index, bool header) const {
        // A persistent index moves with its row, so inserting rows above does not part a row from
        // the cell already made for it.
        const QPersistentModelIndex key(index);
        const QAccessible::Id known = header ? FHeaders.value(index.column()) : FCells.value(key);
        // An id of 0 means that none was made. An id whose interface has since been deleted also
        // falls through, and the new cell's id then replaces it.
        if (known)
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(known)) return cell;
        auto* cell = new TTreeCellAccessible(Tree(), index, header);
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(cell);
        if (header)
            FHeaders.insert(index.column(), id);
        else
            FCells.insert(key, id);
        return cell;
    }
    // The headings count as one more row: four rows in three columns make (4 + 1) x 3 = 15
    // children.
    int childCount() const override { return Tree()->model() ? (Rows().size() + 1) * Columns() : 0; }
    QAccessibleInterface* child(int i) const override {
        const int columns = Columns();
        if (i < 0 || columns <= 0) return nullptr;
        QAbstractItemModel* model = Tree()->model();
        // The first numbers are the headings. The index passed on serves to carry the column.
        if (i < columns) return Cell(model->index(0, i, Tree()->rootIndex()), true);
        const QList<QModelIndex> rows = Rows();
        // With three columns, child 7 gives 7 / 3 - 1 = row 1 and 7 % 3 = column 1; the 1 taken
        // off is the heading row.
        const int row = i / columns - 1;
        if (row >= rows.size()) return nullptr;
        return Cell(rows[row].siblingAtColumn(i % columns), false);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* cell = dynamic_cast<const TTreeCellAccessible*>(child);
        // An interface that is not one of the cells has no number here.
        if (!cell) return -1;
        if (cell->rowIndex() < 0) return cell->columnIndex();
        // The reverse of child: row 1, column 1 of three columns gives (1 + 1) x 3 + 1 = 7. The
        // two formulas must change together.
        return (cell->rowIndex() + 1) * Columns() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Starts after the headings, so a point is matched against the rows' cells. The point and
        // the rectangles are both in the screen's pixels.
        for (int i = Columns(), n = childCount(); i < n; ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = Tree()->currentIndex();
        // The current row counts as focused just while the tree itself has the keyboard.
        return Tree()->hasFocus() && current.isValid() ? Cell(current, false) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return TWidgetAccessible::interface_cast(t);
    }
    // The table of rows.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Table rows are numbered without the headings: row 0 here is the first row of the tree, whose
    // cells start at child number Columns().
    QAccessibleInterface* cellAt(int row, int column) const override {
        const QList<QModelIndex> rows = Rows();
        if (row < 0 || row >= rows.size() || column < 0 || column >= Columns()) return nullptr;
        return Cell(rows[row].siblingAtColumn(column), false);
    }
    int columnCount() const override { return Columns(); }
    int rowCount() const override { return Rows().size(); }
    QString columnDescription(int column) const override {
        return Tree()->model() ? Tree()->model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return {}; }
    QList<QModelIndex> Selected() const {
        // A tree without a model has no selection model either, and then nothing is selected.
        return Tree()->selectionModel() ? Tree()->selectionModel()->selectedIndexes() : QList<QModelIndex>();
    }
    int selectedCellCount() const override { return int(Selected().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (const QModelIndex& i : Selected())
            cells.append(Cell(i, false));
        return cells;
    }
    int selectedColumnCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    // The selection lists an index for every selected column. Taking each back to column 0 and
    // skipping rows already listed gives a row once: three selected cells in row 2 yield just 2.
    // Selected rows inside a collapsed branch are not in Rows and drop out.
    QList<int> selectedRows() const override {
        const QList<QModelIndex> rows = Rows();
        QList<int> out;
        for (const QModelIndex& i : Selected())
            if (const int row = int(rows.indexOf(i.siblingAtColumn(0))); row >= 0 && !out.contains(row))
                out.append(row);
        return out;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Rows gone with a change of the tree's contents take their cells with them.
    void modelChange(QAccessibleTableModelChangeEvent*) override {
        // A key turns invalid when its row is removed. The interface is deleted before the entry
        // is erased, since the entry holds its id, and erase hands back the next position, so the
        // loop does not step over one.
        for (auto it = FCells.begin(); it != FCells.end();) {
            if (it.key().isValid()) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(*it);
            it = FCells.erase(it);
        }
    }

private:
    // Mutable because the const queries, such as child and cellAt, fill these when they need a new
    // cell.
    mutable QHash<QPersistentModelIndex, QAccessible::Id> FCells;
    mutable QHash<int, QAccessible::Id> FHeaders;
};

int TTreeCellAccessible::rowIndex() const {
    // -1 means that the cell is in no row, which is what indexOfChild uses to recognise a heading.
    if (FHeader || !isValid()) return -1;
    auto* tree = dynamic_cast<TTreeAccessible*>(parent());
    // Rows lists column 0, so a cell of another column has to be taken back there before the
    // search.
    return tree ? int(tree->Rows().indexOf(QModelIndex(FIndex).siblingAtColumn(0))) : -1;
}

// The check box: its role, and its state for the reader to hear.
class TCheckBoxAccessible : public TWidgetAccessible {
public:
    explicit TCheckBoxAccessible(QWidget* w) : TWidgetAccessible(w, QAccessible::CheckBox) {
        // Qt reports whatever is connected to a controlling signal as controlled by this box. The
        // text must match the signal's signature.
        addControllingSignal(QStringLiteral("OnClick()"));
    }
    QAccessible::State state() const override {
        QAccessible::State s = TWidgetAccessible::state();
        s.checkable = true;
        s.checked = static_cast<TXP_CheckBox*>(widget())->Checked();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        if (name != toggleAction() && name != pressAction()) return;
        // The box is sent a Space key press, so it changes by its own key handling and not by a
        // second path. The press also passes the application's event filters, so after Install it
        // counts as keyboard use.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &press);
    }
};

// A label the keyboard reaches is a push button (its caption its name, pressing it clicks it); the
// others are text. The role follows the focus policy, which may be set after the interface is made.
class TLabelAccessible : public TWidgetAccessible {
public:
    explicit TLabelAccessible(QWidget* w) : TWidgetAccessible(w, QAccessible::StaticText) {}
    // Asked anew each time, so role, actions and pressing stay in step when the focus policy
    // changes.
    bool IsButton() const { return widget()->focusPolicy() != Qt::NoFocus; }
    QAccessible::Role role() const override {
        return IsButton() ? QAccessible::Button : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override {
        QString s = TWidgetAccessible::text(t);
        if (t == QAccessible::Name && s.isEmpty()) s = static_cast<QLabel*>(widget())->text();
        return s;
    }
    QStringList actionNames() const override {
        return IsButton() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (IsButton() && name == pressAction()) Q_EMIT static_cast<TLabel*>(widget())->OnClick();
    }
};

// Where a point the screen's pixels give (an assistive tool's) lies in the program's own.
QPoint ProgramPoint(const QPoint& p, const QWidget* w) {
    const QScreen* screen = w ? w->screen() : nullptr;
    if (!screen) return p;
    const qreal f = screen->devicePixelRatio();
    const QPointF origin = screen->geometry().topLeft();
    // The reverse of DeviceRect: with factor 2 and a screen starting at (1920, 0), the point
    // (2120, 100) goes back to (2020, 50).
    return ((QPointF(p) - origin) / f + origin).toPoint();
}

// An edit box: its text, caret and selection, as Qt's own line edit interface gives them, with its
// extents in the screen's pixels.
class TEditAccessible : public TWidgetAccessible,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit TEditAccessible(QWidget* w) : TWidgetAccessible(w, QAccessible::EditableText) {}
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
    QString Shown() const {
        // In the other echo modes this is what the box displays, so a hidden entry is not read
        // out. Offsets and counts given to tools are taken from this text.
        return Edit()->echoMode() == QLineEdit::Normal ? Edit()->text() : Edit()->displayText();
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? Shown() : TWidgetAccessible::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            TWidgetAccessible::setText(t, text);
            return;
        }
        // QLineEdit's setText changes a read-only box as well, so the test has to be made here.
        if (!Edit()->isReadOnly()) Edit()->setText(text);
    }
    QAccessible::State state() const override {
        QAccessible::State s = TWidgetAccessible::state();
        s.readOnly = Edit()->isReadOnly();
        s.editable = !s.readOnly;
        s.passwordEdit = Edit()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return TWidgetAccessible::interface_cast(t);
    }
    // The text.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // A line edit has at most one selection, number 0. The end is one past the last character:
        // three characters selected from 2 give 2 and 5.
        if (index != 0 || !Edit()->hasSelectedText()) return;
        *start = Edit()->selectionStart();
        *end = *start + int(Edit()->selectedText().size());
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) Edit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        // The line edit wants a length where the interface gives an end: 2 to 5 becomes three
        // characters from 2.
        if (index == 0) Edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int start, int end) const override { return Shown().mid(start, end - start); }
    int characterCount() const override { return int(Shown().size()); }
    // The character's cell from the font, along the box's text line.
    QRect characterRect(int offset) const override {
        const QString shown = Shown();
        // The place after the last character is valid for the caret but has no character to
        // measure.
        if (offset < 0 || offset >= shown.size()) return {};
        const QFontMetrics fm(Edit()->font());
        const QRect line = Edit()->rect().adjusted(2, 0, -2, 0);
        const int x = line.left() + fm.horizontalAdvance(shown.left(offset));
        const QRect cell(x, line.center().y() - fm.height() / 2, fm.horizontalAdvance(shown.at(offset)),
                         fm.height());
        return DeviceRect(QRect(Edit()->mapToGlobal(cell.topLeft()), cell.size()), Edit());
    }
    int offsetAtPoint(const QPoint& point) const override {
        // The tool's point must be brought into the program's pixels before Qt can map it into the
        // box.
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(ProgramPoint(point, Edit())));
    }
    // A line edit scrolls to keep its caret in sight, so putting the caret at the end of the range
    // brings that end into view.
    void scrollToSubstring(int, int end) override { Edit()->setCursorPosition(end); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }
    // Editing it.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Inserting and deleting are both done here, so the read-only test stands in one place.
    // Inserting "xy" at 3 replaces the empty range 3 to 3.
    void replaceText(int start, int end, const QString& text) override {
        if (Edit()->isReadOnly()) return;
        Edit()->setText(Edit()->text().replace(start, end - start, text));
        // setText leaves the caret at the end of the text, so it is put back afterwards, just
        // behind the new text: 3 + 2 = 5 for "xy" at 3.
        Edit()->setCursorPosition(start + int(text.size()));
    }
};

// A web browser: the page's text, as SetPageText gave it (its description otherwise), offered as text, so
// that a screen reader reads it through from a place on, sentence by sentence (the engine's own nodes offer
// none).
const char* const KPageTextProperty = "kestrovaPageText";
// Offsets count characters in Text, which is kept apart from the page's layout; that is why no
// rectangle or point can be given for them. The caret is a number kept here and moves nothing in
// the page.
class TPageAccessible : public TWidgetAccessible, public QAccessibleTextInterface {
public:
    explicit TPageAccessible(QWidget* w) : TWidgetAccessible(w, QAccessible::Client) {}
    QString Text() const {
        // Read from the widget at every call, so a new text counts at once without this object
        // being told.
        const QString own = widget()->property(KPageTextProperty).toString();
        return own.isEmpty() ? widget()->accessibleDescription() : own;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return TWidgetAccessible::interface_cast(t);
    }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // The text may have become shorter since the caret was set: a caret at 500 in a text of 120
    // characters is given as 120.
    int cursorPosition() const override { return std::min(FCursor, characterCount()); }
    void setCursorPosition(int position) override { FCursor = std::clamp(position, 0, characterCount()); }
    QString text(int start, int end) const override { return Text().mid(start, end - start); }
    int characterCount() const override { return int(Text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole text is reported as one run without attributes.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    int FCursor = 0;
};

// A form: while another lies over it, not showing, and without children to assistive tools.
const char* const KCoveredProperty = "kestrovaCovered";
// The covered mark is a property that SetCovered puts on the form. It is read at each question, so
// nothing here has to be kept up to date.
class TFormAccessible : public TWidgetAccessible {
public:
    explicit TFormAccessible(QWidget* w) : TWidgetAccessible(w, QAccessible::Dialog) {}
    bool Covered() const { return widget()->property(KCoveredProperty).toBool(); }
    QAccessible::State state() const override {
        QAccessible::State s = TWidgetAccessible::state();
        if (Covered()) s.invisible = true;
        return s;
    }
    // The count and child must agree: a count above 0 with null children would send a tool after
    // controls that are not there.
    int childCount() const override { return Covered() ? 0 : TWidgetAccessible::childCount(); }
    QAccessibleInterface* child(int index) const override {
        return Covered() ? nullptr : TWidgetAccessible::child(index);
    }
};

// What a window announces: a notification named by the last text announced, over the line that shows
// the text. Screen readers speak a notification as it comes to show, wherever the focus is; it is
// none of the window's children, so a reader exploring the window does not meet it twice.
class TAnnouncement : public QAccessibleObject {
public:
    // The holder is a plain child object of the line, made by Announce, which gives this interface
    // something to be registered under. The line itself is watched, since it may go first.
    TAnnouncement(QObject* holder, QWidget* line) : QAccessibleObject(holder), FLine(line) {}
    QAccessibleInterface* parent() const override {
        return FLine ? QAccessible::queryAccessibleInterface(FLine->window()) : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? Text : QString(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }
    QRect rect() const override {
        return FLine ? QRect(FLine->mapToGlobal(QPoint(0, 0)), FLine->size()) : QRect();
    }
    // Announce writes this before the event is sent, and its delayed part compares it to see
    // whether a later text has taken over.
    QString Text;

private:
    QPointer<QWidget> FLine;
};

// Qt asks with the object's class name and then with those of its base classes, so a form derived
// from TForm is found as well. Null leaves the object to Qt's other factories. The names must
// match the classes' own, or a control falls back to Qt's general description.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // The class name first: the factory is asked of every object, the web engine's among them while
    // they are still being made, and only ours may be touched.
    enum { None, Form, CheckBox, Label, PicShow, Button, Tree, Page, Edit } kind = None;
    if (className == QLatin1String("TForm"))
        kind = Form;
    else if (className == QLatin1String("TXP_CheckBox"))
        kind = CheckBox;
    else if (className == QLatin1String("TLabel"))
        kind = Label;
    else if (className == QLatin1String("TPicShow"))
        kind = PicShow;
    else if (className == QLatin1String("TXP_Button"))
        kind = Button;
    else if (className == QLatin1String("TTreeView"))
        kind = Tree;
    else if (className == QLatin1String("TWebBrowser"))
        kind = Page;
    else if (className == QLatin1String("TEdit"))
        kind = Edit;
    // For names not listed above the object is not even cast, which keeps half-made objects
    // untouched.
    auto* w = kind == None ? nullptr : qobject_cast<QWidget*>(object);
    if (!w) return nullptr;
    switch (kind) {
    case Form:
        return new TFormAccessible(w);
    case CheckBox:
        return new TCheckBoxAccessible(w);
    case Label:
        return new TLabelAccessible(w);
    case PicShow:
        return new TWidgetAccessible(w, QAccessible::Graphic);
    case Button:
        return new TButtonAccessible(w);
    case Tree:
        return new TTreeAccessible(w);
    case Page:
        return new TPageAccessible(w);
    case Edit:
        return new TEditAccessible(w);
    // Not reached, as None leaves the widget null above; it is here so that the switch names every
    // kind.
    case None:
        break;
    }
    return nullptr;
}

// A key the reader presses to act on the program: not a modifier alone, and not one held with the
// logo key, which the desktop takes for its own shortcuts (weston's maximise key, say) and whose
// first half still reaches the program.
bool ReadersKey(const QKeyEvent* k) {
    // Shift alone changes nothing, while Shift+Tab arrives as a key of its own and counts. A
    // letter held with the logo key is turned away by the last test.
    switch (k->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return false;
    default:
        return !(k->modifiers() & Qt::MetaModifier);
    }
}

// Whether the reader is on the keys or the mouse; the focused control is drawn again when that
// changes, so its mark comes and goes.
class TModalityWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        // Starting from the present mode, events of other types change nothing, and a modifier
        // pressed alone does not end keyboard use.
        bool keyboard = GKeyboard;
        if (event->type() == QEvent::KeyPress)
            keyboard = keyboard || ReadersKey(static_cast<const QKeyEvent*>(event));
        else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)
            keyboard = false;
        // This runs for every event of the application, so the redrawing is kept to real changes
        // of mode.
        if (keyboard != GKeyboard) {
            // The flag has to be set before the update and the hooks, which lead to code that
            // reads it.
            GKeyboard = keyboard;
            if (QWidget* f = QApplication::focusWidget()) f->update();
            Changed();
        }
        // The filter just watches; every event goes on to its receiver.
        return false;
    }
    // The focus frames are told, as they are of the application's focus changes.
    void Changed() {
        for (const auto& hook : Hooks)
            hook();
    }
    // Entries are added by MarkFocusWithin and not taken out again, so a hook must itself check
    // that its target still lives.
    std::vector<std::function<void()>> Hooks;
};
// Null until Install has run, which MarkFocusWithin tests before adding a hook. The application
// object owns it.
TModalityWatch* GWatch = nullptr;

// Enter and Space on a leaf: the tree's click.
class TTreeKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        // The cast holds because ClickOnKeys installs this filter on a TTreeView.
        auto* tree = static_cast<TTreeView*>(watched);
        auto* e = static_cast<QKeyEvent*>(event);
        const int key = e->key();
        // The keypad's Enter carries the keypad modifier, so that one is let through; with Ctrl,
        // Shift or Alt the key is left to the tree.
        if ((key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) ||
            e->modifiers() & ~Qt::KeypadModifier)
            return false;
        QTreeWidgetItem* item = tree->currentItem();
        // A branch keeps the tree's own handling of these keys.
        if (!item || item->childCount() > 0) return false;
        // Selected before the click is sent, so that a handler which reads the selection finds
        // this row.
        if (!item->isSelected()) item->setSelected(true);
        // A key held down clicks once, yet its repeats are still swallowed below and do not reach
        // the tree.
        if (!e->isAutoRepeat()) Q_EMIT tree->OnClick();
        return true;
    }
};

// The current row of a tree: the style's faint focus frame gives way to a frame in a colour of ours,
// drawn only on keyboard use.
class TFocusRowDelegate : public QStyledItemDelegate {
public:
    TFocusRowDelegate(const QColor& colour, QObject* parent) : QStyledItemDelegate(parent), FColour(colour) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        // The focus flag is taken off a copy, so the style draws no frame of its own; the test
        // below needs the original, which still has it.
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
        if (!(option.state & QStyle::State_HasFocus) || !assist::FocusVisible()) return;
        // The painter goes on to draw other rows, so the pen and brush are put back afterwards.
        painter->save();
        painter->setPen(QPen(FColour, 1));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the -1:
        // in a 100 x 20 row the rectangle is 99 x 19 and its outline covers the row exactly. The
        // second, one pixel further in, makes the frame two pixels thick.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }

private:
    QColor FColour;
};

// Four strips along the inside edge of a pane: the pane's own drawing (a web page) stays as it is.
class TFocusFrame : public QObject {
public:
    // The frame and its strips are children of the pane and go with it. Update is run from three
    // sides: a resize of the pane, a change of focus, and the hook that MarkFocusWithin adds.
    TFocusFrame(QWidget* pane, const QColor& colour) : QObject(pane), FPane(pane) {
        for (QWidget*& strip : FStrips) {
            strip = new QWidget(pane);
            // Clicks on the strips must reach the pane beneath them.
            strip->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The strip is painted by its background alone, in the window colour set below.
            strip->setAutoFillBackground(true);
            QPalette p = strip->palette();
            p.setColor(QPalette::Window, colour);
            strip->setPalette(p);
            strip->hide();
        }
        pane->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this] { Update(); });
    }
    void Update() {
        QWidget* f = QApplication::focusWidget();
        // isAncestorOf does not count the pane itself, so the frame shows when a widget inside it
        // has the focus.
        const bool on = assist::FocusVisible() && f && FPane->isAncestorOf(f) && FPane->isVisible();
        const int w = FPane->width(), h = FPane->height(), t = 2;
        FStrips[0]->setGeometry(0, 0, w, t);
        // In a pane of 200 x 100 the lower strip starts at y = 98 and the right one at x = 198.
        FStrips[1]->setGeometry(0, h - t, w, t);
        FStrips[2]->setGeometry(0, 0, t, h);
        FStrips[3]->setGeometry(w - t, 0, t, h);
        for (QWidget* strip : FStrips) {
            strip->setVisible(on);
            // Children added to the pane after the strips would otherwise lie over them.
            if (on) strip->raise();
        }
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // The pane already has its new size when this event comes, so the strips can be laid out
        // from it.
        if (event->type() == QEvent::Resize) Update();
        return false;
    }

private:
    QWidget* FPane;
    std::array<QWidget*, 4> FStrips{};
};
} // namespace

namespace assist {
void Install() {
    // A second call would add a second filter and factory. The application object must exist by
    // now, since it owns the watch.
    if (GWatch) return;
    QAccessible::installFactory(Factory);
    GWatch = new TModalityWatch(qApp);
    qApp->installEventFilter(GWatch);
}

bool FocusVisible() {
    return GKeyboard;
}

void Announce(QWidget* source, const QString& text) {
    if (!source) return;
    // Set even when no assistive tool is running, so that one started later can still read the
    // line.
    source->setAccessibleName(text);
    if (!QAccessible::isActive() || text.isEmpty()) return;
    const char* const holderName = "kestrovaAnnouncement";
    // One holder serves a source for all its announcements; it is a direct child found by name, so
    // it goes when the source goes.
    auto* holder = source->findChild<QObject*>(QLatin1String(holderName), Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new QObject(source);
        holder->setObjectName(QLatin1String(holderName));
        // Registered by hand, since Factory does not know a plain object. The query below then
        // finds this interface, which is what makes its cast to TAnnouncement hold.
        QAccessible::registerAccessibleInterface(new TAnnouncement(holder, source));
    }
    auto* announcement = static_cast<TAnnouncement*>(QAccessible::queryAccessibleInterface(holder));
    announcement->Text = text;
    // Told once the action that showed the text is over. Where that action took the focus to a
    // control that carries the text, the reader hears it with the control, and is not interrupted.
    QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QObject> guard(holder);
    // With the holder as its context, the call is dropped if the holder is destroyed before the
    // event loop gets to it.
    QTimer::singleShot(0, holder, [guard, focus, text] {
        QWidget* now = QApplication::focusWidget();
        // Silent when the focus has moved to another control whose description holds the text; a
        // focus that stayed where it was does not stop the announcement.
        if (!guard || (now && now != focus && now->accessibleDescription().contains(text))) return;
        auto* a = static_cast<TAnnouncement*>(QAccessible::queryAccessibleInterface(guard));
        // If one action announces A and then B, both calls run later, but the text is B by then,
        // so A's call ends here and B is spoken.
        if (a->Text != text) return;
        QAccessibleEvent shown(a, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    });
}

void SetPageText(QWidget* browser, const QString& text) {
    // Sends no event: TPageAccessible finds the text when next asked. An empty text makes it use
    // the widget's description again.
    browser->setProperty(KPageTextProperty, text);
}

void SetCovered(QWidget* form, bool covered) {
    // A property that was not set reads as false, so uncovering a form that was not covered sends
    // nothing.
    if (form->property(KCoveredProperty).toBool() == covered) return;
    // Stored before the events go out, since a tool may ask for the state or the children while it
    // handles them.
    form->setProperty(KCoveredProperty, covered);
    QAccessible::State changed;
    // The event tells which states changed, not their new values, so this is true for covering and
    // uncovering alike; the tool then asks the form.
    changed.invisible = true;
    QAccessibleStateChangeEvent state(form, changed);
    QAccessible::updateAccessibility(&state);
    // Covering takes the form's children from view and uncovering brings them back, so tools are
    // told to list them again.
    QAccessibleEvent reorder(form, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

void ClickOnKeys(TTreeView* tree, const QColor& colour) {
    tree->installEventFilter(new TTreeKeys(tree));
    // A view does not take ownership of its delegate, so the tree is made its parent, as it is for
    // the key filter.
    tree->setItemDelegate(new TFocusRowDelegate(colour, tree));
}

void MarkFocusWithin(QWidget* pane, const QColor& colour) {
    auto* frame = new TFocusFrame(pane, colour);
    // Without the watch the frame still follows focus and size, but not a change between keys and
    // mouse.
    if (GWatch) {
        QPointer<TFocusFrame> guard(frame);
        GWatch->Hooks.push_back([guard] {
            // The watch may outlive the pane and its frame, so the hook does nothing once the
            // frame is gone.
            if (guard) guard->Update();
        });
    }
}
} // namespace assist
