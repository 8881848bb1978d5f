#include "browser/inputmethodmenu.h"

TPopupMenu* NewInputMethodMenu(QWidget* owner, const QStringList& names) {
    auto* menu = new TPopupMenu(owner);
    for (const QString& name : names) {
        // A name is shown as it is: a '&' in it must not turn into an accelerator mark.
        auto* item = new QAction(MenuCaptionFor(name), owner);
        menu->addAction(item);
    }
    menu->SetMenuAnimation(TMenuAnimation::maTopToBottom);
    return menu;
}
