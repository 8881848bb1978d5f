#include "screens/frmsplash.h"

#include "browser/accessible.h"
#include "data/centring.h"
#include "data/datamod.h"
#include "data/pictures.h"
#include "music/mci.h"
#include "platform/controls/application.h"
#include "platform/controls/fonts.h"
#include "platform/fs/contentpath.h"
#include "platform/fs/textfile.h"
#include "platform/graphics/image.h"
#include "platform/picshow/picshow.h"
#include "ui_frmsplash.h"

#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

TfrmSplash* frmSplash = nullptr;
int GSplashPhase = 0;
int GSplashTicks = 0;
int GTextR = 240, GTextG = 35, GTextB = 122;
bool GNextIsSplash1 = false;
const QString KSplashAlias = QStringLiteral("ksplash");

namespace {
// The preface's texts lie in the current directory, the disc.
QString PrefaceText(const QString& name) {
    const QString disc = AppDirFromCurrentPath(QDir::currentPath());
    return LoadTextFromFile(AppFile(disc, name), disc);
}
} // namespace

TfrmSplash::TfrmSplash(QWidget* parent) : TForm(parent), Timer2(new QTimer(this)), ui(new Ui::TfrmSplash) {
    ui->setupUi(this);
    SetAlignClient(true);
    // A character height in pixels, which a .ui file cannot hold.
    ui->Memo1->setFont(FormFont(QStringLiteral("华文新魏"), 16));
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TfrmSplash::Timer2Timer);
    // The text is what the focused picture column tells a screen reader, whichever text is up.
    setAccessibleName(KPrefaceScreenName);
    ui->Memo1->setAccessibleName(KPrefaceScreenName);
    ui->PicShow1->setAccessibleName(KPrefaceScreenName);
    connect(ui->Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (ui->PicShow1) ui->PicShow1->setAccessibleDescription(ui->Memo1->toPlainText());
    });
}

TfrmSplash::~TfrmSplash() {
    delete ui;
}

void TfrmSplash::FormCreate() {
    GTextR = 240;
    GTextG = 35;
    GTextB = 122;
    SetTextColour();
    ui->Memo1->setPlainText(PrefaceText(QStringLiteral("face.txt")));
    ui->Panel2->setVisible(false);
    LoadResourcePicture(QStringLiteral("splash"), ui->Image1->Picture());
    LoadResourcePicture(QStringLiteral("splash2"), ui->PicShow1->BgPicture());
    GSplashTicks = 0;
    GSplashPhase = 0;
}

void TfrmSplash::FormResize() {
    CentreControl(this, ui->Panel1);
}

void TfrmSplash::FormShow() {
    {
        TMCI music;
        music.PlayFile(QStringLiteral("Splash.mid"), KSplashAlias);
    }
    if (ui->PicShow1) ui->PicShow1->setFocus();
}

void TfrmSplash::FormClose(TCloseAction& action) {
    // Closed by the window system before its end: the preface ends all the same, or its music
    // would play on under the browser window's.
    EndPreface();
    action = TCloseAction::caFree;
}

void TfrmSplash::Image1Progress(TProgressStage stage, int) {
    // The clock starts when the background picture has been drawn for the first time, and only then:
    // the column must not be loaded again while its transition runs.
    if (stage != TProgressStage::psEnding || FEnded || FStarted) return;
    FStarted = true;
    // The clock runs whatever becomes of the column's first picture: a picture missing from its
    // library is reported, and the preface goes on to its end.
    Timer2->start();
    ui->PicShow1->SetStyle(118);
    ui->PicShow1->SetThreadPriority(TThreadPriority::tpLowest);
    GNextIsSplash1 = true;
    ShowInColumn(QStringLiteral("splash2"));
}

void TfrmSplash::ShowInColumn(const QString& name) {
    TPicShow* column = ui->PicShow1;
    try {
        LoadResourcePicture(name, column->Picture());
    } catch (...) {
        FUnloadable.insert(name.toLower());
        throw;
    }
    column->Execute();
}

void TfrmSplash::Timer2Timer() {
    if (FEnded || FInTick) return;
    // An error box of this tick runs a message loop of its own while the clock goes on; without
    // the guard every further second would open one more box over it.
    FInTick = true;
    try {
        TextMachineTick();
    } catch (...) {
        HandleException();
    }
    FInTick = false;
}

void TfrmSplash::TextMachineTick() {
    switch (GSplashPhase) {
    case 0:
        FadeTextIn();
        SetTextColour();
        break;
    case 1:
        ++GSplashTicks;
        if (GSplashTicks == 18) {
            GSplashTicks = 0;
            GSplashPhase = 2;
        }
        break;
    case 2:
        FadeTextOut();
        SetTextColour();
        break;
    case 3:
        FadeTextIn();
        SetTextColour();
        break;
    case 4:
        ++GSplashTicks;
        break;
    default:
        break;
    }

    if (GSplashTicks == 20) {
        Timer2->stop();
        Image1Click();
        return;
    }
    TPicShow* column = ui->PicShow1;
    if (!column->Busy()) {
        const QString name = GNextIsSplash1 ? QStringLiteral("Splash1") : QStringLiteral("Splash2");
        // The turn passes even when the picture cannot be shown, so the other one comes next time.
        GNextIsSplash1 = !GNextIsSplash1;
        if (FUnloadable.contains(name.toLower())) return;
        column->Clear();
        column->SetStyle(118);
        ShowInColumn(name);
    }
}

void TfrmSplash::FadeTextIn() {
    GTextR = std::min(GTextR + 10, 255);
    GTextG = std::min(GTextG + 10, 255);
    GTextB = std::min(GTextB + 10, 255);
    if (GTextR == 255 && GTextG == 255 && GTextB == 255) ++GSplashPhase;
}

void TfrmSplash::FadeTextOut() {
    // The floors are the panel's colour: the text sinks into it.
    GTextR = std::max(GTextR - 10, 213);
    GTextG = std::max(GTextG - 10, 0);
    GTextB = std::max(GTextB - 10, 92);
    if (GTextG > 30) return;
    ++GSplashPhase;
    ui->Memo1->setPlainText(PrefaceText(QStringLiteral("author.txt")));
    if (ui->PicShow2->Empty()) {
        ui->Panel2->setVisible(true);
        ui->PicShow2->SetStyle(118);
        LoadResourcePicture(QStringLiteral("author"), ui->PicShow2->Picture());
        ui->PicShow2->Execute();
    }
}

void TfrmSplash::SetTextColour() {
    QPalette p = ui->Memo1->palette();
    p.setColor(QPalette::Text, QColor(GTextR, GTextG, GTextB));
    ui->Memo1->setPalette(p);
}

// Enter, Space and Escape end the preface as a click on the background does.
void TfrmSplash::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Escape) {
        event->accept();
        if (!event->isAutoRepeat()) Image1Click();
        return;
    }
    TForm::keyPressEvent(event);
}

void TfrmSplash::Image1Click() {
    if (FEnded) return;
    EndPreface();
    if (frmSplash) frmSplash->Close();
}

void TfrmSplash::EndPreface() {
    if (FEnded) return;
    FEnded = true;
    {
        TMCI music;
        music.CloseAlias(KSplashAlias);
    }
    Timer2->stop();
    ui->PicShow1->Stop();
    delete ui->PicShow1;
    ui->PicShow1 = nullptr;
}
