#pragma once
// A label as the forms use them: transparent text that reports clicks and mouse moves, so a form can
// bind OnClick and OnMouseMove to its handlers by name. Its font colour is the palette's window text.
//
// A caption's lines are as tall as the characters the form asks for (a 16-pixel face gives 16-pixel
// lines), as the designed faces drew them: the substitute faces have taller lines, so a column of four
// characters in a label made for 4 x 16 pixels would lose the foot of its last one.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QTextLayout>

class QPainter;

class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
public:
    explicit TLabel(QWidget* parent = nullptr);

    QColor FontColor() const;
    void SetFontColor(const QColor& colour);

    // Draws the caption in the label's coordinates, nothing clipped: what paintEvent shows. `pen`, when
    // valid, stands for the font colour.
    void PaintCaption(QPainter& painter, const QColor& pen = QColor()) const;

    // The colour of the caption and of a frame around it while the label has the keyboard focus and
    // focus marks are shown (none: no mark). A label takes the focus only with a focus policy set;
    // then Enter and Space click it.
    QColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(const QColor& colour) { FFocusColor = colour; }
    // The height of one line of the caption.
    int LineHeight() const;

Q_SIGNALS:
    // A press and a release of the left button inside the label.
    void OnClick();
    // The mouse moved over the label, with or without a button held.
    void OnMouseMove();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Lays the caption out for `box` unless it is laid out already for the same text, font, box size
    // and alignment (a label that only moves draws its lines as they are); returns the top of the
    // first line in the box.
    qreal LayOutCaption(const QRect& box) const;

    bool FPressed = false;
    QColor FFocusColor;
    mutable QTextLayout FLayout;
    mutable QString FLaidText;
    mutable QFont FLaidFont;
    mutable QSize FLaidSize;
    mutable int FLaidFlags = -1;
    mutable qreal FLaidTop = 0;
};
