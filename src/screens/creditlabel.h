#pragma once
// A line of the credits. Like the toolkit's labels it takes the clicks that land on it, so a click on
// a credit line does not reach the picture beneath; a double click is an event of its own.
#include "platform/controls/label.h"

class TCreditLabel : public TLabel {
    Q_OBJECT
public:
    using TLabel::TLabel;

Q_SIGNALS:
    void OnDblClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
