/*
 * Opens a menu at a screen point, unrolling it by growing a mask over the full-size window, and
 * converts between plain text and captions with '&' marks. Showing the menu starts a clock and a
 * repeating timer; each tick works out the mask afresh from the time elapsed, so late ticks don't
 * slow the unrolling.
 */
#include "platform/controls/popupmenu.h"

#include <algorithm>

TPopupMenu::TPopupMenu(QWidget* owner) : QMenu(owner), FUnroll(new QTimer(this)) {
    FUnroll->setInterval(10);
    connect(FUnroll, &QTimer::timeout, this, &TPopupMenu::Unroll);
}

void TPopupMenu::showEvent(QShowEvent* event) {
    QMenu::showEvent(event);
    const TMenuAnimations rolls = TMenuAnimation::maLeftToRight | TMenuAnimation::maRightToLeft |
                                  TMenuAnimation::maTopToBottom | TMenuAnimation::maBottomToTop;
    // maNone wins over any direction set with it.
    if ((FMenuAnimation & TMenuAnimation::maNone) || !(FMenuAnimation & rolls)) return;
    FOpened.start();
    // The first mask is set here, not a tick later, when the whole menu could already have shown.
    Unroll();
    FUnroll->start();
}

void TPopupMenu::Unroll() {
    const double part = std::min(1.0, double(FOpened.elapsed()) / KUnrollMs);
    // A menu hidden midway also ends here, so no partial mask is left on it.
    if (part >= 1.0 || !isVisible()) {
        FUnroll->stop();
        clearMask();
        return;
    }
    // At least a line of it from the first step; a menu given both directions of an axis unrolls
    // from the left or the top.
    const int w = width(), h = height();
    const bool across = FMenuAnimation & (TMenuAnimation::maLeftToRight | TMenuAnimation::maRightToLeft);
    const bool down = FMenuAnimation & (TMenuAnimation::maTopToBottom | TMenuAnimation::maBottomToTop);
    const int sw = across ? std::max(1, int(w * part)) : w;
    const int sh = down ? std::max(1, int(h * part)) : h;
    // Halfway (75 ms of 150), a 200-pixel-wide menu unrolling from the right has sw = 100 and x =
    // 100.
    const int x =
        (FMenuAnimation & TMenuAnimation::maRightToLeft) && !(FMenuAnimation & TMenuAnimation::maLeftToRight)
            ? w - sw
            : 0;
    const int y =
        (FMenuAnimation & TMenuAnimation::maBottomToTop) && !(FMenuAnimation & TMenuAnimation::maTopToBottom)
            ? h - sh
            : 0;
    setMask(QRegion(x, y, sw, sh));
}

void TPopupMenu::Popup(int x, int y) {
    popup(QPoint(x, y));
}

QString MenuCaptionFor(const QString& text) {
    QString caption = text;
    caption.replace(u'&', QStringLiteral("&&"));
    return caption;
}

QString StripHotkey(const QString& caption) {
    QString result;
    result.reserve(caption.size());
    const qsizetype n = caption.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = caption[i];
        if (c != u'&') {
            // A bracketed mark: an opening bracket, a lone '&', one character, the closing bracket.
            const bool ascii = c == u'(';
            // "Open(&O)" gives "Open"; "(&&)" is no mark, as its third character is '&', and comes
            // out as "(&)".
            if ((ascii || c == u'（') && i + 3 < n && caption[i + 1] == u'&' && caption[i + 2] != u'&' &&
                caption[i + 3] == (ascii ? u')' : u'）')) {
                i += 3;
                continue;
            }
            result += c;
        } else if (i + 1 < n) {
            // "&&" is a plain '&'; "&x" is x.
            result += caption[++i];
        }
    }
    // A lone '&' at the very end has added nothing: "A&" gives "A".
    return result;
}
