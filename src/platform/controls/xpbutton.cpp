#include "platform/controls/xpbutton.h"

#include "platform/controls/access.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TXP_Button::TXP_Button(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, &TXP_Button::OnClick);
}

QSize TXP_Button::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, QAbstractButton::text());
    return text + QSize(12, 8);
}

void TXP_Button::mousePressEvent(QMouseEvent* event) {
    // The focus moves before anything else happens, so a handler that reads the focus (the search)
    // sees this button.
    if (event->button() == Qt::LeftButton) setFocus(Qt::MouseFocusReason);
    QAbstractButton::mousePressEvent(event);
}

void TXP_Button::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat()) click();
        event->accept();
        return;
    }
    // Space presses on key down and clicks on key up, as the base does.
    QAbstractButton::keyPressEvent(event);
}

void TXP_Button::enterEvent(QEnterEvent* event) {
    FHot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TXP_Button::leaveEvent(QEvent* event) {
    FHot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TXP_Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool down = isDown();

    // The face: a light vertical gradient, darker while pressed.
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    if (down) {
        face.setColorAt(0, QColor(0xD1, 0xCC, 0xC1));
        face.setColorAt(1, QColor(0xEF, 0xEE, 0xE9));
    } else {
        face.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        face.setColorAt(0.85, QColor(0xEC, 0xEB, 0xE6));
        face.setColorAt(1, QColor(0xD6, 0xD0, 0xC5));
    }
    p.setPen(QPen(isEnabled() ? QColor(0x00, 0x3C, 0x74) : QColor(0xC9, 0xC7, 0xBA), 1));
    p.setBrush(face);
    p.drawRoundedRect(r, 3, 3);

    // The hover rim inside the frame; the focus mark, on keyboard use only, a second ring in the
    // frame's colour just inside it.
    const bool focusMark = hasFocus() && assist::FocusVisible() && isEnabled();
    if (FHot && isEnabled() && !down && !focusMark) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xF8, 0xB3, 0x30), 1.5));
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    }
    if (focusMark) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x00, 0x3C, 0x74), 1));
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 2, 2);
    }

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font());
    p.setPen(isEnabled() ? palette().color(foregroundRole()) : QColor(0xA1, 0xA1, 0x92));
    const QRect textRect = rect().translated(down ? 1 : 0, down ? 1 : 0);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());

    // The dotted focus frame only where it clears the caption; small buttons show the ring alone.
    if (focusMark && rect().width() > 8 && rect().height() >= 22) {
        QPen dots(QColor(0, 0, 0), 1, Qt::DotLine);
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}
