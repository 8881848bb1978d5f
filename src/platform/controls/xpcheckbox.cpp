/*
 * Keeps one on/off state and draws it as a small box with an optional caption beside it. A left
 * press and the Space, Return and Enter keys meet in Toggle, which stores the new state through
 * SetChecked and then emits OnClick. Painting only reads the stored values, so each setter has to
 * ask for an update itself.
 */
#include "platform/controls/xpcheckbox.h"

#include "platform/controls/access.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int KBoxSize = 13;
}

TXP_CheckBox::TXP_CheckBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void TXP_CheckBox::SetChecked(bool on) {
    // Setting the same value again causes no repaint and no accessibility event.
    if (on == FChecked) return;
    FChecked = on;
    update();
    QAccessible::State changed;
    // Marks which state flag changed, not its new value, so it is true when the box is being
    // cleared too.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TXP_CheckBox::SetCaption(const QString& caption) {
    FCaption = caption;
    // sizeHint depends on the caption, so a layout has to measure again.
    updateGeometry();
    update();
}

void TXP_CheckBox::SetColor(const QColor& color) {
    FColor = color;
    update();
}

QSize TXP_CheckBox::sizeHint() const {
    if (FCaption.isEmpty()) return {KBoxSize, KBoxSize + 1};
    const QSize text = fontMetrics().size(Qt::TextSingleLine, FCaption);
    // A caption 50 wide and 16 high gives 67 by 16: 13 for the box, 4 for the gap, then the text.
    return {KBoxSize + 4 + text.width(), std::max(KBoxSize + 1, text.height())};
}

void TXP_CheckBox::Toggle() {
    SetChecked(!FChecked);
    Q_EMIT OnClick();
}

void TXP_CheckBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Taken before the toggle, so OnClick handlers run after the focus has been asked for.
    setFocus(Qt::MouseFocusReason);
    event->accept();
    Toggle();
}

void TXP_CheckBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        // A held key toggles once; its repeats are still accepted, so they are not passed on to
        // the parent.
        if (!event->isAutoRepeat()) Toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TXP_CheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), FColor);
    const int top = (height() - KBoxSize) / 2;
    // A height of 20 puts the box at 3; a height of 10 gives -1, raised to 0 so the frame's top
    // edge stays visible.
    const QRect box(0, std::max(0, top), KBoxSize, KBoxSize);

    // The XP box: a dark blue frame around a white-to-cream face.
    QLinearGradient face(box.topLeft(), box.bottomRight());
    face.setColorAt(0, QColor(0xDC, 0xDB, 0xD5));
    face.setColorAt(1, QColor(0xFF, 0xFF, 0xFF));
    p.setPen(QColor(0x1C, 0x51, 0x80));
    p.setBrush(face);
    p.drawRect(box.adjusted(0, 0, -1, -1));

    if (FChecked) {
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath mark;
        mark.moveTo(box.left() + 3, box.top() + 6.5);
        mark.lineTo(box.left() + 5.5, box.top() + 9);
        mark.lineTo(box.left() + 10, box.top() + 3.5);
        p.setPen(QPen(isEnabled() ? QColor(0x21, 0xA1, 0x21) : QColor(0xA1, 0xA1, 0x92), 2, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(mark);
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    if (!FCaption.isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(KBoxSize + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, FCaption);
    }
    // The focus mark, on keyboard use only: the box's frame drawn three pixels wide in the buttons'
    // frame colour (a small box has no room outside it).
    if (hasFocus() && assist::FocusVisible()) {
        p.setPen(QPen(QColor(0x00, 0x3C, 0x74), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(1, 1, -2, -2));
        p.drawRect(box.adjusted(2, 2, -3, -3));
        if (!FCaption.isEmpty()) p.drawRect(rect().adjusted(KBoxSize + 2, 0, -1, -1));
    }
}
