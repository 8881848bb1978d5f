#pragma once
// The pop-up menu and its items: a menu opened at a point on the screen, with the toolkit's
// animation setting, and items whose captions may carry an accelerator mark ("&x").
#include <QAction>
#include <QElapsedTimer>
#include <QFlags>
#include <QMenu>
#include <QTimer>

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

    // How the menu unrolls when it opens: from its top edge down (maTopToBottom), and so on, over
    // KUnrollMs; maNone (or nothing) opens it whole at once.
    TMenuAnimations MenuAnimation() const { return FMenuAnimation; }
    void SetMenuAnimation(TMenuAnimations animation) { FMenuAnimation = animation; }
    static constexpr int KUnrollMs = 150;

    // Opens the menu with its top-left corner at the screen point; returns at once, the choice
    // arrives as the item's click.
    void Popup(int x, int y);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The part of the menu shown so far, as the time since it opened gives it.
    void Unroll();

    TMenuAnimations FMenuAnimation = TMenuAnimation::maNone;
    QTimer* FUnroll = nullptr;
    QElapsedTimer FOpened;
};

// An item's caption that shows `text` as it is: every '&' doubled, so none becomes a mark.
QString MenuCaptionFor(const QString& text);

// A caption without its accelerator marks: "&&" is one '&', a lone '&' goes, and so does a bracketed
// mark the menu appended, "(&X)" or "（&X）".
QString StripHotkey(const QString& caption);
