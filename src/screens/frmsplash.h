#pragma once
// The preface screen: the text of "face.txt" fades in, holds and fades out into the panel colour,
// gives way to "author.txt" with the author's picture, and fades in again, one step a second, while a
// picture column alternates beside it and "Splash.mid" plays. It ends after the text machine's last
// phase, or earlier on a click on the background picture.
#include "platform/controls/form.h"
#include "platform/graphics/picture.h"

#include <QSet>
#include <QString>

class QTimer;

namespace Ui {
class TfrmSplash;
}

class TfrmSplash : public TForm {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;
    void FormCreate() override;

    // The text machine's clock; tests step it instead of waiting.
    QTimer* Timer2;

public Q_SLOTS:
    void Image1Progress(TProgressStage stage, int percent = 0);
    void Timer2Timer();
    void Image1Click();

protected:
    void FormResize() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TextMachineTick();
    void FadeTextIn();
    void FadeTextOut();
    void SetTextColour();
    // Reveals a picture in the column; a picture that failed once is reported once, not at every turn.
    void ShowInColumn(const QString& name);
    // Music closed, clock off, picture column stopped and gone; once.
    void EndPreface();
    Ui::TfrmSplash* ui;
    // The end routine has begun; it runs once.
    bool FEnded = false;
    // The background has been drawn: the clock and the column have started.
    bool FStarted = false;
    // A tick is running (its error box may be open); ticks meanwhile wait for it.
    bool FInTick = false;
    // Pictures of the column that could not be loaded, in lower case.
    QSet<QString> FUnloadable;
};

extern TfrmSplash* frmSplash;

// The text machine, shared by the screen's handlers.
extern int GSplashPhase;
extern int GSplashTicks;
extern int GTextR, GTextG, GTextB;
// The next alternating picture is "Splash1" (else "Splash2").
extern bool GNextIsSplash1;
// The preface music's alias.
extern const QString KSplashAlias;
