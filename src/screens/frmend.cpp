#include "screens/frmend.h"

#include "browser/accessible.h"
#include "data/centring.h"
#include "data/pictures.h"
#include "music/mci.h"
#include "platform/controls/application.h"
#include "platform/controls/fonts.h"
#include "platform/controls/messagebox.h"
#include "platform/picshow/picshow.h"
#include "screens/creditlabel.h"
#include "ui_frmend.h"

#include <QKeyEvent>
#include <QTimer>

TfrmEnd* frmEnd = nullptr;
int GScrollCount = 0;
const QString KEndAlias = QStringLiteral("kend");
const QString KContactCaption = QStringLiteral("联系方式");
const QString KContactText =
    QStringLiteral("Kestrova 团队\n电话：010-00000000\n电子邮件：team@kestrova.example");

TfrmEnd::TfrmEnd(QWidget* parent)
    : TForm(parent), Timer1(new QTimer(this)), Timer2(new QTimer(this)), ui(new Ui::TfrmEnd) {
    ui->setupUi(this);
    SetAlignClient(true);
    setAccessibleName(KCreditsScreenName);
    // Character heights in pixels, which a .ui file cannot hold: the role lines 21, the rest 24.
    const QList<TCreditLabel*> labels = CreditLabels();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const int number = labels[i]->objectName().mid(5).toInt();
        labels[i]->setFont(FormFont(QStringLiteral("华文行楷"), number <= 8 ? 21 : 24));
    }
    // The click destroys the control that was clicked, so it runs once the control's own mouse event
    // has returned; a .ui connection cannot be queued.
    connect(ui->PicShow1, &TPicShow::OnClick, this, &TfrmEnd::PicShow1Click, Qt::QueuedConnection);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TfrmEnd::Timer1Timer);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TfrmEnd::Timer2Timer);
}

TfrmEnd::~TfrmEnd() {
    delete ui;
}

QList<TCreditLabel*> TfrmEnd::CreditLabels() const {
    return {ui->Label1, ui->Label2,  ui->Label3,  ui->Label4,  ui->Label5,  ui->Label6,  ui->Label7,
            ui->Label8, ui->Label11, ui->Label12, ui->Label13, ui->Label14, ui->Label10, ui->Label9};
}

void TfrmEnd::FormCreate() {
    LoadResourcePicture(QStringLiteral("aend"), ui->PicShow1->Picture());
    ui->PicShow1->SetStyle(49);
    // Children of the picture from now on: drawn over it in its coordinates, moving with it.
    for (TCreditLabel* label : CreditLabels())
        label->setParent(ui->PicShow1);
    // The credit lines, readable on the picture whether they have scrolled in or not.
    QStringList lines;
    for (TCreditLabel* label : CreditLabels())
        lines << label->text();
    ui->PicShow1->setAccessibleName(KCreditsScreenName);
    ui->PicShow1->setAccessibleDescription(lines.join(QLatin1Char('\n')));
}

void TfrmEnd::FormResize() {
    if (!ui->PicShow1) return;
    const int left = CentreOffset(width(), ui->PicShow1->width());
    ui->PicShow1->move(left, ui->PicShow1->y());
    const int top = CentreOffset(height(), ui->PicShow1->height());
    ui->PicShow1->move(ui->PicShow1->x(), top);
}

void TfrmEnd::FormShow() {
    ui->PicShow1->Execute();
    {
        TMCI music;
        music.PlayFile(QStringLiteral("end.mid"), KEndAlias);
    }
    GScrollCount = 600;
    Timer2->start();
    // Where keys go, and what a screen reader reads first.
    ui->PicShow1->setFocus();
}

// Enter, Space and Escape end the program as a click on the picture does; the click's handler takes
// the picture away, so it runs after this key's event.
void TfrmEnd::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Escape) {
        event->accept();
        if (!event->isAutoRepeat())
            QMetaObject::invokeMethod(this, &TfrmEnd::PicShow1Click, Qt::QueuedConnection);
        return;
    }
    TForm::keyPressEvent(event);
}

void TfrmEnd::Timer2Timer() {
    if (!ui->PicShow1) {
        Timer2->stop();
        return;
    }
    if (ui->PicShow1->Busy()) return;
    Timer2->stop();
    for (TCreditLabel* label : CreditLabels())
        label->setVisible(true);
    Timer1->start();
}

void TfrmEnd::Timer1Timer() {
    if (GScrollCount <= 20) {
        Timer1->stop();
        return;
    }
    --GScrollCount;
    for (TCreditLabel* label : CreditLabels())
        label->move(label->x(), label->y() - 1);
}

void TfrmEnd::PicShow1Click() {
    if (!ui->PicShow1) return;
    if (ui->PicShow1->Busy()) ui->PicShow1->Stop();
    // The lines stay the form's and go with it, as they were on show: a box that closing the form
    // may raise must have the credits behind it, not a black window.
    for (TCreditLabel* label : CreditLabels()) {
        const bool shown = !label->isHidden();
        label->setParent(this);
        label->setVisible(shown);
    }
    delete ui->PicShow1;
    ui->PicShow1 = nullptr;
    Timer1->stop();
    // Still running when the click comes during the opening transition; the picture is gone.
    Timer2->stop();
    TApplication::Terminate();
    Close();
}

void TfrmEnd::FormClose(TCloseAction& action) {
    {
        TMCI music;
        music.CloseAlias(KEndAlias);
    }
    action = TCloseAction::caFree;
}

void TfrmEnd::Label6DblClick() {
    ShowOkCancel(KContactCaption, KContactText);
}
