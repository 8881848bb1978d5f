// The preface: its text machine stepped tick by tick from the creation colour, the picture column,
// the clock that starts when the background has been drawn, and the end by a click or the last tick.
#include "screendisc.h"
#include "screens/frmsplash.h"

#include "platform/errors/exception.h"
#include "platform/graphics/image.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

class TestFrmSplash : public QObject {
    Q_OBJECT
    std::unique_ptr<TScreenDisc> disc;
    std::unique_ptr<TfrmSplash> form;

    void Create(bool expectError = false) {
        GNextIsSplash1 = false;
        form = std::make_unique<TfrmSplash>();
        frmSplash = form.get();
        if (!expectError) {
            form->FormCreate();
            return;
        }
        QVERIFY_THROWS_EXCEPTION(EFOpenError, form->FormCreate());
    }
    QPlainTextEdit* Memo() const { return form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")); }
    TPicShow* Column() const { return form->findChild<TPicShow*>(QStringLiteral("PicShow1")); }
    TPicShow* Author() const { return form->findChild<TPicShow*>(QStringLiteral("PicShow2")); }
    QWidget* Panel2() const { return form->findChild<QWidget*>(QStringLiteral("Panel2")); }
    TImage* Image() const { return form->findChild<TImage*>(QStringLiteral("Image1")); }
    QColor TextColour() const { return Memo()->palette().color(QPalette::Text); }
    QColor Machine() const { return QColor(GTextR, GTextG, GTextB); }
    // A click in the window at a point of the panel.
    void ClickPanelAt(const QPoint& at) {
        QWidget* panel = form->findChild<QWidget*>(QStringLiteral("Panel1"));
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, panel->mapTo(form.get(), at));
    }

private Q_SLOTS:
    void cleanup() {
        form.reset();
        frmSplash = nullptr;
        disc.reset();
    }

    void creation() {
        disc = std::make_unique<TScreenDisc>();
        GSplashPhase = 3;
        GSplashTicks = 7;
        Create();
        QCOMPARE(Memo()->toPlainText(), QStringLiteral("序\n本书收载常用中药材。"));
        QCOMPARE(TextColour(), QColor(240, 35, 122));
        QCOMPARE(Machine(), QColor(240, 35, 122));
        QCOMPARE(GSplashPhase, 0);
        QCOMPARE(GSplashTicks, 0);
        QVERIFY(Panel2()->isHidden());
        QCOMPARE(PictureNameOf(Column()->BgPicture()), QStringLiteral("splash2"));
        QVERIFY(Column()->Empty());
        QVERIFY(!form->Timer2->isActive());
        // Decoding the background for its first drawing starts the clock and the column.
        QCOMPARE(PictureNameOf(Image()->Picture()), QStringLiteral("splash"));
        QVERIFY(form->Timer2->isActive());
        QCOMPARE(PictureNameOf(Column()->Picture()), QStringLiteral("splash2"));
        QVERIFY(Image()->Stretch() && Image()->Center());
        QCOMPARE(Memo()->font().pixelSize(), 16);
        QCOMPARE(Memo()->font().family(), QStringLiteral("华文新魏"));
        QCOMPARE(Memo()->palette().color(QPalette::Base), QColor(213, 0, 92));
        QCOMPARE(Column()->geometry(), QRect(424, 16, 366, 537));
        QCOMPARE(Author()->Step(), 100);
        QCOMPARE(Author()->Delay(), 90);
    }

    // 106 ticks from the creation colour: the phases last 22, 18, 23, 23 and 20 ticks, the colour is
    // written only in phases 0, 2 and 3, the author text comes at green 25, and the last tick ends it.
    void textMachine() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        form->Image1Progress(TProgressStage::psEnding);
        QVERIFY(form->Timer2->isActive());

        QList<int> lengths(5, 0);
        int authorTick = 0;
        for (int tick = 1; tick <= 106; ++tick) {
            const int phase = GSplashPhase;
            // A colour the machine has not written: it must show only where the machine writes.
            Memo()->setPalette([&] {
                QPalette p = Memo()->palette();
                p.setColor(QPalette::Text, QColor(1, 2, 3));
                return p;
            }());
            form->Timer2Timer();
            ++lengths[phase];
            if (phase == 0 || phase == 2 || phase == 3)
                QCOMPARE(TextColour(), Machine());
            else if (tick < 106)
                QCOMPARE(TextColour(), QColor(1, 2, 3));
            if (phase == 2 && GSplashPhase == 3) {
                authorTick = tick;
                QCOMPARE(Machine(), QColor(213, 25, 92));
                QCOMPARE(Memo()->toPlainText(), QStringLiteral("编者的话\nKestrova 团队"));
                QVERIFY(Panel2()->isVisible());
                QCOMPARE(PictureNameOf(Author()->Picture()), QStringLiteral("author"));
            }
            if (tick == 1) QCOMPARE(Machine(), QColor(250, 45, 132));
            if (tick == 45) QCOMPARE(GTextR, 213);
            if (tick == 44) QVERIFY(GTextR > 213);
            if (tick == 57) QCOMPARE(GTextB, 92);
            if (tick == 56) QVERIFY(GTextB > 92);
            QCOMPARE(form->isVisible(), tick < 106);
        }
        QCOMPARE(lengths, QList<int>({22, 18, 23, 23, 20}));
        QCOMPARE(authorTick, 63);
        QCOMPARE(GSplashTicks, 20);
        QVERIFY(!form->Timer2->isActive());
        QVERIFY(!Column());
        QCOMPARE(form->LastCloseAction(), TCloseAction::caFree);
        QVERIFY(disc->Boxes.isEmpty());
    }

    // The column starts with "splash2" when the background has been drawn, then shows "Splash1",
    // "Splash2", ... whenever the previous transition has ended; a busy column waits for a later tick.
    void pictureColumn() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        // The clock waits for the background's drawing: the stages before its end do nothing.
        form->Image1Progress(TProgressStage::psStarting);
        form->Image1Progress(TProgressStage::psRunning, 50);
        QVERIFY(!form->Timer2->isActive());
        QVERIFY(!Column()->Busy());
        form->Image1Progress(TProgressStage::psEnding);
        QCOMPARE(Column()->Style(), 118);
        QVERIFY(Column()->Busy());
        QCOMPARE(PictureNameOf(Column()->Picture()), QStringLiteral("splash2"));
        QVERIFY(GNextIsSplash1);

        form->Timer2Timer();
        QCOMPARE(PictureNameOf(Column()->Picture()), QStringLiteral("splash2"));
        QVERIFY(GNextIsSplash1);
        QStringList shown;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(RunTransition(Column()));
            form->Timer2Timer();
            QVERIFY(Column()->Busy());
            shown << PictureNameOf(Column()->Picture());
        }
        // "Splash2" is "splash2": names are looked up without regard to case.
        QCOMPARE(shown, QStringList({"Splash1", "splash2", "Splash1"}));
    }

    void noNewPictureOnTheEndingTick() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        GSplashPhase = 4;
        GSplashTicks = 19;
        GNextIsSplash1 = true;
        disc->TakeCommands();
        form->Timer2Timer();
        QVERIFY(GNextIsSplash1);
        QVERIFY(!Column());
        QVERIFY(!form->isVisible());
        QCOMPARE(disc->TakeCommands(), QStringList({"close ksplash"}));
    }

    // The clock starts when the background picture has really been drawn.
    void clockStartsAtFirstDrawing() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        QVERIFY(!form->Timer2->isActive());
        form->show();
        QCOMPARE(disc->TakeCommands(),
                 QStringList({"open Splash.mid alias ksplash", "play ksplash", "status ksplash length"}));
        QTRY_VERIFY(form->Timer2->isActive());
        QVERIFY(Column()->Busy());
    }

    // Only the visible background takes the click; the text and the picture column do not. The end
    // runs once.
    void clicks() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        disc->TakeCommands();
        ClickPanelAt(QPoint(100, 300)); // the text
        ClickPanelAt(QPoint(600, 300)); // the picture column
        QVERIFY(form->isVisible());
        ClickPanelAt(QPoint(390, 300)); // between them: the background
        QVERIFY(!form->isVisible());
        QVERIFY(!Column());
        QVERIFY(!form->Timer2->isActive());
        form->Image1Click();
        form->Timer2Timer();
        QCOMPARE(disc->TakeCommands(), QStringList({"close ksplash"}));
    }

    // Without "face.txt" the rest of creation does not run: no pictures, the author panel stays, no
    // clock; a click still ends the screen.
    void missingFaceText() {
        disc = std::make_unique<TScreenDisc>(QStringList(), true, false);
        form = std::make_unique<TfrmSplash>();
        frmSplash = form.get();
        try {
            form->FormCreate();
            QFAIL("no error");
        } catch (const EFOpenError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot open file \"%1\". No such file or directory")
                                      .arg(QDir(disc->Dir.path()).filePath(QStringLiteral("face.txt"))));
        }
        QVERIFY(!Panel2()->isHidden());
        QVERIFY(Image()->Picture()->Empty());
        form->show();
        QTest::qWait(50);
        QVERIFY(!form->Timer2->isActive());
        form->Image1Click();
        QVERIFY(!form->isVisible());
    }

    // Without "author.txt" the switch shows the file error; the phase has moved on, the preface text
    // stays, no author picture comes, and the next tick goes on with phase 3.
    void missingAuthorText() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        QVERIFY(QFile::remove(disc->Dir.filePath(QStringLiteral("author.txt"))));
        form->show();
        GSplashPhase = 2;
        GTextR = 213;
        GTextG = 35;
        GTextB = 92;
        form->Timer2Timer();
        QCOMPARE(disc->Boxes.size(), 1);
        QCOMPARE(disc->Boxes[0].Kind, TMsgKind::Error);
        QVERIFY(disc->Boxes[0].Text.startsWith(QStringLiteral("Cannot open file \"")));
        QVERIFY(disc->Boxes[0].Text.endsWith(QStringLiteral("author.txt\". No such file or directory")));
        QCOMPARE(GSplashPhase, 3);
        QCOMPARE(Memo()->toPlainText(), QStringLiteral("序\n本书收载常用中药材。"));
        QVERIFY(Panel2()->isHidden());
        QVERIFY(Author()->Empty());
        form->Timer2Timer();
        QCOMPARE(Machine(), QColor(223, 35, 102));
        QCOMPARE(TextColour(), Machine());
        QCOMPARE(disc->Boxes.size(), 1);
    }

    // While a tick's error box is open the clock goes on; those ticks wait instead of opening box
    // after box over it.
    void errorBoxHoldsTheClock() {
        disc = std::make_unique<TScreenDisc>(QStringList({"Splash1"}));
        Create();
        form->show();
        GNextIsSplash1 = true;
        int nested = 0;
        SetMessageBoxHandler([&](const TMessageBoxCall& c) {
            disc->Boxes << c;
            if (disc->Boxes.size() == 1) {
                for (int i = 0; i < 3; ++i)
                    form->Timer2Timer();
                nested = GSplashPhase == 0 ? int(disc->Boxes.size()) : -1;
            }
            return TMsgResult::Ok;
        });
        form->Timer2Timer();
        QCOMPARE(nested, 1);
        QCOMPARE(disc->Boxes.size(), 1);
        QCOMPARE(disc->Boxes[0].Text, QStringLiteral("Resource Splash1 not found"));
        QCOMPARE(Machine(), QColor(250, 45, 132));
    }

    // With "splash2" missing from its library, creation stops there and the first drawing reports it
    // again, yet the clock starts: the preface runs its 106 ticks, the column showing "Splash1" alone,
    // and the missing picture is not reported at every turn.
    void missingColumnPicture() {
        disc = std::make_unique<TScreenDisc>(QStringList({"splash2"}));
        GSplashPhase = 0;
        GSplashTicks = 0;
        GNextIsSplash1 = false;
        form = std::make_unique<TfrmSplash>();
        frmSplash = form.get();
        QVERIFY_THROWS_EXCEPTION(Exception, form->FormCreate());
        // Decoding the background for its first drawing reports the picture again (the error box is
        // the application's business), and starts the clock all the same.
        QVERIFY_THROWS_EXCEPTION(Exception, PictureNameOf(Image()->Picture()));
        QVERIFY(form->Timer2->isActive());
        QCOMPARE(PictureNameOf(Image()->Picture()), QStringLiteral("splash"));
        form->show();
        QStringList shown;
        for (int tick = 1; tick <= 106; ++tick) {
            QVERIFY(form->isVisible());
            QVERIFY(RunTransition(Column()));
            form->Timer2Timer();
            if (tick < 106 && Column()->Busy()) shown << PictureNameOf(Column()->Picture());
        }
        QVERIFY(!form->isVisible());
        QVERIFY(disc->Boxes.isEmpty());
        QVERIFY(shown.size() > 40);
        QCOMPARE(shown.count(QStringLiteral("Splash1")), shown.size());
    }

    // Closed by the window system, the preface still ends: its music does not play on.
    void closedByWindowSystem() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        form->Image1Progress(TProgressStage::psEnding);
        disc->TakeCommands();
        form->Close();
        QVERIFY(!form->Timer2->isActive());
        QCOMPARE(disc->TakeCommands(), QStringList({"close ksplash"}));
        QCOMPARE(form->LastCloseAction(), TCloseAction::caFree);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestFrmSplash t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_frmsplash.moc"
