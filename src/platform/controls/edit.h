#pragma once
// An edit box with the toolkit's input-method settings: when it gets the focus, the input method
// named ImeName is activated; ImeMode imClose keeps the box Latin. OnKeyDown comes before the box
// handles the key; OnExit when another control of the window takes the focus.
#include "platform/ime/inputmethods.h"

#include <QLineEdit>

class TEdit : public QLineEdit {
    Q_OBJECT
    // For forms: <property name="ImeName" stdset="0"><string notr="true">...</string></property> and
    // <property name="ImeMode" stdset="0"><enum>TImeMode::imClose</enum></property>.
    Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)
    Q_PROPERTY(TImeMode ImeMode READ ImeMode WRITE SetImeMode)

public:
    explicit TEdit(QWidget* parent = nullptr);

    QString ImeName() const { return FImeName; }
    void SetImeName(const QString& name) { FImeName = name; }
    TImeMode ImeMode() const { return FImeMode; }
    void SetImeMode(TImeMode mode);
    int MaxLength() const { return maxLength(); }
    void SetMaxLength(int length) { setMaxLength(length > 0 ? length : 32767); }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

Q_SIGNALS:
    // `key` is a Qt::Key; a handler may set it to 0 so that the box ignores it.
    void OnKeyDown(TEdit* sender, int& key, Qt::KeyboardModifiers shift);
    void OnExit(TEdit* sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString FImeName;
    TImeMode FImeMode = TImeMode::imDontCare;
};
