#include "screens/creditlabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>

void TCreditLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitLine();
}

void TCreditLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    FitLine();
}

void TCreditLabel::FitLine() {
    // The substitute faces stand taller than the designed ones: in a label lower than the font's
    // ascent the line is raised until its characters stand on the label's lower edge, instead of
    // being cut off there.
    const int raise = std::max(0, QFontMetrics(font()).ascent() - height());
    // Safe-area margins would clamp a negative margin to nothing.
    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    setContentsMargins(0, -raise, 0, 0);
}

void TCreditLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TCreditLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void TCreditLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) emit OnDblClick();
}
