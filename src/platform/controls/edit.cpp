#include "platform/controls/edit.h"

#include <QKeyEvent>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

void TEdit::SetImeMode(TImeMode mode) {
    FImeMode = mode;
    // Tell the input context again what the box now accepts.
    updateMicroFocus();
}

QVariant TEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Switching the attribute off does not keep an input method away from a line edit; answering
    // the query does, under both frameworks.
    if (query == Qt::ImEnabled && (FImeMode == TImeMode::imClose || FImeMode == TImeMode::imDisable))
        return false;
    return QLineEdit::inputMethodQuery(query);
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    Q_EMIT OnKeyDown(this, key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    TInputMethods::Instance().FocusIn(FImeName, FImeMode);
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    TInputMethods::Instance().FocusOut();
    // Leaving the box means another control of the window takes the focus; a message box or a menu
    // over the window does not make the box exit.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT OnExit(this);
}
