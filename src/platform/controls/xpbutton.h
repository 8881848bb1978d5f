#pragma once
// The flat, XP-look push button: its caption in its font, a click on mouse release, Enter or Space
// while focused; it takes the keyboard focus on the mouse press, before the click is reported.
//
// In a Qt Designer form:
//   <customwidget>
//    <class>TXP_Button</class>
//    <extends>QAbstractButton</extends>
//    <header>platform/controls/xpbutton.h</header>
//   </customwidget>
// The caption is the `text` property; the picture settings are set with stdset="0", e.g.
//   <property name="PicOffSet" stdset="0"><number>2</number></property>
// and the click is bound as <signal>clicked()</signal> (OnClick() is the same event).
#include <QAbstractButton>
#include <QColor>

class TXP_Button : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString PicPos READ PicPos WRITE SetPicPos)
    Q_PROPERTY(int PicOffSet READ PicOffSet WRITE SetPicOffSet)
    Q_PROPERTY(bool PicTrans READ PicTrans WRITE SetPicTrans)
    Q_PROPERTY(QColor PicTransColor READ PicTransColor WRITE SetPicTransColor)

public:
    explicit TXP_Button(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    // Where a picture would sit beside the caption (pLeft, pRight, pTop, pBottom). No button of
    // ours carries a picture, so these are kept, not drawn.
    QString PicPos() const { return FPicPos; }
    void SetPicPos(const QString& pos) { FPicPos = pos; }
    int PicOffSet() const { return FPicOffSet; }
    void SetPicOffSet(int offset) { FPicOffSet = offset; }
    bool PicTrans() const { return FPicTrans; }
    void SetPicTrans(bool on) { FPicTrans = on; }
    QColor PicTransColor() const { return FPicTransColor; }
    void SetPicTransColor(const QColor& color) { FPicTransColor = color; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString FPicPos = QStringLiteral("pLeft");
    int FPicOffSet = 0;
    bool FPicTrans = false;
    QColor FPicTransColor{0, 0, 0};
    bool FHot = false;
};
