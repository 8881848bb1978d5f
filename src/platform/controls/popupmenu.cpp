#include "platform/controls/popupmenu.h"

TPopupMenu::TPopupMenu(QWidget* owner) : QMenu(owner) {}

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
    return result;
}
