#include "platform/controls/access.h"

#include "platform/controls/label.h"
#include "platform/controls/treeview.h"
#include "platform/controls/xpcheckbox.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

namespace {
bool GKeyboard = false;

// The check box: its role, and its state for the reader to hear.
class TCheckBoxAccessible : public QAccessibleWidget {
public:
    explicit TCheckBoxAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::CheckBox) {
        addControllingSignal(QStringLiteral("OnClick()"));
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<TXP_CheckBox*>(widget())->Checked();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        if (name != toggleAction() && name != pressAction()) return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &press);
    }
};

// A label the keyboard reaches is a push button (its caption its name, pressing it clicks it); the
// others are text. The role follows the focus policy, which may be set after the interface is made.
class TLabelAccessible : public QAccessibleWidget {
public:
    explicit TLabelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    bool IsButton() const { return widget()->focusPolicy() != Qt::NoFocus; }
    QAccessible::Role role() const override {
        return IsButton() ? QAccessible::Button : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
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

// A form: while another lies over it, not showing, and without children to assistive tools.
const char* const CoveredProperty = "kestrovaCovered";
class TFormAccessible : public QAccessibleWidget {
public:
    explicit TFormAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Dialog) {}
    bool Covered() const { return widget()->property(CoveredProperty).toBool(); }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (Covered()) s.invisible = true;
        return s;
    }
    int childCount() const override { return Covered() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        return Covered() ? nullptr : QAccessibleWidget::child(index);
    }
};

// What a window announces: a notification named by the last text announced, over the line that shows
// the text. Screen readers speak a notification as it comes to show, wherever the focus is; it is
// none of the window's children, so a reader exploring the window does not meet it twice.
class TAnnouncement : public QAccessibleObject {
public:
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
    QString Text;

private:
    QPointer<QWidget> FLine;
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // The class name first: the factory is asked of every object, the web engine's among them while
    // they are still being made, and only ours may be touched.
    enum { None, Form, CheckBox, Label, PicShow } kind = None;
    if (className == QLatin1String("TForm"))
        kind = Form;
    else if (className == QLatin1String("TXP_CheckBox"))
        kind = CheckBox;
    else if (className == QLatin1String("TLabel"))
        kind = Label;
    else if (className == QLatin1String("TPicShow"))
        kind = PicShow;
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
        return new QAccessibleWidget(w, QAccessible::Graphic);
    case None:
        break;
    }
    return nullptr;
}

// A key the reader presses to act on the program: not a modifier alone, and not one held with the
// logo key, which the desktop takes for its own shortcuts (weston's maximise key, say) and whose
// first half still reaches the program.
bool ReadersKey(const QKeyEvent* k) {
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
        bool keyboard = GKeyboard;
        if (event->type() == QEvent::KeyPress)
            keyboard = keyboard || ReadersKey(static_cast<const QKeyEvent*>(event));
        else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)
            keyboard = false;
        if (keyboard != GKeyboard) {
            GKeyboard = keyboard;
            if (QWidget* f = QApplication::focusWidget()) f->update();
            Changed();
        }
        return false;
    }
    // The focus frames are told, as they are of the application's focus changes.
    void Changed() {
        for (const auto& hook : Hooks)
            hook();
    }
    std::vector<std::function<void()>> Hooks;
};
TModalityWatch* GWatch = nullptr;

// Enter and Space on a leaf: the tree's click.
class TTreeKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* tree = static_cast<TTreeView*>(watched);
        auto* e = static_cast<QKeyEvent*>(event);
        const int key = e->key();
        if ((key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) ||
            e->modifiers() & ~Qt::KeypadModifier)
            return false;
        QTreeWidgetItem* item = tree->currentItem();
        if (!item || item->childCount() > 0) return false;
        if (!item->isSelected()) item->setSelected(true);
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
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
        if (!(option.state & QStyle::State_HasFocus) || !assist::FocusVisible()) return;
        painter->save();
        painter->setPen(QPen(FColour, 1));
        painter->setBrush(Qt::NoBrush);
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
    TFocusFrame(QWidget* pane, const QColor& colour) : QObject(pane), FPane(pane) {
        for (QWidget*& strip : FStrips) {
            strip = new QWidget(pane);
            strip->setAttribute(Qt::WA_TransparentForMouseEvents);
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
        const bool on = assist::FocusVisible() && f && FPane->isAncestorOf(f) && FPane->isVisible();
        const int w = FPane->width(), h = FPane->height(), t = 2;
        FStrips[0]->setGeometry(0, 0, w, t);
        FStrips[1]->setGeometry(0, h - t, w, t);
        FStrips[2]->setGeometry(0, 0, t, h);
        FStrips[3]->setGeometry(w - t, 0, t, h);
        for (QWidget* strip : FStrips) {
            strip->setVisible(on);
            if (on) strip->raise();
        }
    }
    bool eventFilter(QObject*, QEvent* event) override {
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
    source->setAccessibleName(text);
    if (!QAccessible::isActive() || text.isEmpty()) return;
    const char* const holderName = "kestrovaAnnouncement";
    auto* holder = source->findChild<QObject*>(QLatin1String(holderName), Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new QObject(source);
        holder->setObjectName(QLatin1String(holderName));
        QAccessible::registerAccessibleInterface(new TAnnouncement(holder, source));
    }
    auto* announcement = static_cast<TAnnouncement*>(QAccessible::queryAccessibleInterface(holder));
    announcement->Text = text;
    // Told once the action that showed the text is over. Where that action took the focus to a
    // control that carries the text, the reader hears it with the control, and is not interrupted.
    QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QObject> guard(holder);
    QTimer::singleShot(0, holder, [guard, focus, text] {
        QWidget* now = QApplication::focusWidget();
        if (!guard || (now && now != focus && now->accessibleDescription().contains(text))) return;
        auto* a = static_cast<TAnnouncement*>(QAccessible::queryAccessibleInterface(guard));
        if (a->Text != text) return;
        QAccessibleEvent shown(a, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    });
}

void SetCovered(QWidget* form, bool covered) {
    if (form->property(CoveredProperty).toBool() == covered) return;
    form->setProperty(CoveredProperty, covered);
    QAccessible::State changed;
    changed.invisible = true;
    QAccessibleStateChangeEvent state(form, changed);
    QAccessible::updateAccessibility(&state);
    QAccessibleEvent reorder(form, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

void ClickOnKeys(TTreeView* tree, const QColor& colour) {
    tree->installEventFilter(new TTreeKeys(tree));
    tree->setItemDelegate(new TFocusRowDelegate(colour, tree));
}

void MarkFocusWithin(QWidget* pane, const QColor& colour) {
    auto* frame = new TFocusFrame(pane, colour);
    if (GWatch) {
        QPointer<TFocusFrame> guard(frame);
        GWatch->Hooks.push_back([guard] {
            if (guard) guard->Update();
        });
    }
}
} // namespace assist
