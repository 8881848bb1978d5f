#pragma once
// A label as the forms use them: transparent text that reports clicks and mouse moves, so a form can
// bind OnClick and OnMouseMove to its handlers by name. Its font colour is the palette's window text.
#include <QColor>
#include <QLabel>

class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
public:
    explicit TLabel(QWidget* parent = nullptr);

    QColor FontColor() const;
    void SetFontColor(const QColor& colour);

Q_SIGNALS:
    // A press and a release of the left button inside the label.
    void OnClick();
    // The mouse moved over the label, with or without a button held.
    void OnMouseMove();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool FPressed = false;
};
