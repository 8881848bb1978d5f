#pragma once
// A line of the credits. Like the toolkit's labels it takes the clicks that land on it, so a click on
// a credit line does not reach the picture beneath; a double click is an event of its own.
#include <QLabel>

class TCreditLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void OnDblClick();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void FitLine();
};
