#pragma once
// The pop-up menu and its items: a menu opened at a point on the screen, with the toolkit's
// animation setting, and items whose captions may carry an accelerator mark ("&x").
#include <QAction>
#include <QFlags>
#include <QMenu>

enum class TMenuAnimation {
    maLeftToRight = 1,
    maRightToLeft = 2,
    maTopToBottom = 4,
    maBottomToTop = 8,
    maNone = 16
};
Q_DECLARE_FLAGS(TMenuAnimations, TMenuAnimation)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMenuAnimations)

class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget* owner = nullptr);

    // How the menu unrolls when it opens. Qt's menus open by the style's own effect, so this is kept,
    // not drawn.
    TMenuAnimations MenuAnimation() const { return FMenuAnimation; }
    void SetMenuAnimation(TMenuAnimations animation) { FMenuAnimation = animation; }

    // Opens the menu with its top-left corner at the screen point; returns at once, the choice
    // arrives as the item's click.
    void Popup(int x, int y);

private:
    TMenuAnimations FMenuAnimation = TMenuAnimation::maNone;
};

// An item's caption that shows `text` as it is: every '&' doubled, so none becomes a mark.
QString MenuCaptionFor(const QString& text);

// A caption without its accelerator marks: "&&" is one '&', a lone '&' goes, and so does a bracketed
// mark the menu appended, "(&X)" or "（&X）".
QString StripHotkey(const QString& caption);
