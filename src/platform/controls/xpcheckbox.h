#pragma once
// The small XP-look check box: a box with a check mark whose Checked state toggles on a mouse
// press, or on Enter or Space while focused, before OnClick is raised.
//
// In a Qt Designer form:
//   <customwidget>
//    <class>TXP_CheckBox</class>
//    <extends>QWidget</extends>
//    <header>platform/controls/xpcheckbox.h</header>
//   </customwidget>
// with e.g. <property name="Checked" stdset="0"><bool>false</bool></property> and the click bound
// as <signal>OnClick()</signal>.
#include <QColor>
#include <QWidget>

class TXP_CheckBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    explicit TXP_CheckBox(QWidget* parent = nullptr);

    bool Checked() const { return FChecked; }
    // Setting the state from code raises no OnClick.
    void SetChecked(bool on);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    // The colour around the box.
    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);

    QSize sizeHint() const override;

Q_SIGNALS:
    // After Checked has toggled.
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Toggle();

    bool FChecked = false;
    QString FCaption;
    QColor FColor{212, 208, 200};
};
