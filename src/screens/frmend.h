#pragma once
// The credits screen: a picture revealed while "end.mid" plays, then fourteen credit lines scrolling
// up into it from below. A click on the picture ends the program.
#include "platform/controls/form.h"

#include <QList>

class QTimer;
class TCreditLabel;

namespace Ui {
class TfrmEnd;
}

class TfrmEnd : public TForm {
    Q_OBJECT
public:
    explicit TfrmEnd(QWidget* parent = nullptr);
    ~TfrmEnd() override;
    void FormCreate() override;

    // The scroll (50 ms) and the wait for the end of the opening transition (1 s); tests step them.
    QTimer* Timer1;
    QTimer* Timer2;

public Q_SLOTS:
    void Timer1Timer();
    void Timer2Timer();
    void PicShow1Click();
    void Label6DblClick();

protected:
    void FormResize() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Label1 to Label14, in the order they are put on the picture and taken off it again.
    QList<TCreditLabel*> CreditLabels() const;
    Ui::TfrmEnd* ui;
};

extern TfrmEnd* frmEnd;
// The scroll budget: 600 when the screen is shown; the lines move while it is above 20.
extern int GScrollCount;
// The credits music's alias.
extern const QString KEndAlias;
// The contact box of the programming credit.
extern const QString KContactCaption;
extern const QString KContactText;
