// The intro: its creation settings, the chain of three transitions and the countdown, driven by
// stepping the transitions' frames and calling the timer's handler instead of waiting.
#include "screendisc.h"
#include "screens/frmfirst.h"

#include "platform/errors/exception.h"

#include <QApplication>
#include <QTimer>

namespace {
TPicShow* Pic(TfrmFirst* f, const char* name) {
    return f->findChild<TPicShow*>(QLatin1String(name));
}
} // namespace

class TestFrmFirst : public QObject {
    Q_OBJECT
    std::unique_ptr<TScreenDisc> disc;
    std::unique_ptr<TfrmFirst> form;

    void Create() {
        GIntroTicks = 0;
        form = std::make_unique<TfrmFirst>();
        frmFirst = form.get();
        form->FormCreate();
    }

private Q_SLOTS:
    void cleanup() {
        form.reset();
        frmFirst = nullptr;
        disc.reset();
    }

    void creation() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        QVERIFY(disc->Boxes.isEmpty());
        struct Row {
            const char* Name;
            const char* Picture;
            int Style, Step, Delay;
            TThreadPriority Priority;
            bool Hidden;
            QRect Geometry;
        };
        // The strip and the title take their pictures' sizes; the background stays aligned to the panel.
        const Row rows[] = {
            {"PicShow2", "firstbg", 30, 4, 40, TThreadPriority::tpHighest, false, QRect(0, 0, 800, 600)},
            {"PicShow1", "firstkavru", 16, 4, 40, TThreadPriority::tpHighest, true, QRect(325, 509, 200, 40)},
            {"PicShow3", "firsttop", 117, 4, 40, TThreadPriority::tpNormal, true, QRect(80, 8, 600, 50)},
        };
        for (const Row& r : rows) {
            TPicShow* p = Pic(form.get(), r.Name);
            QVERIFY2(p, r.Name);
            QCOMPARE(PictureNameOf(p->Picture()), QString::fromLatin1(r.Picture));
            QCOMPARE(p->Style(), r.Style);
            QCOMPARE(p->Step(), r.Step);
            QCOMPARE(p->Delay(), r.Delay);
            QCOMPARE(p->ThreadPriority(), r.Priority);
            QCOMPARE(p->isHidden(), r.Hidden);
            QCOMPARE(p->geometry(), r.Geometry);
            QCOMPARE(p->Color(), QColor(Qt::black));
        }
        TPicShow* strip = Pic(form.get(), "PicShow1");
        QCOMPARE(strip->BgMode(), TBgMode::bmNone);
        QVERIFY(strip->Stretch() && strip->StretchFine());
        // Stacking: background, strip, title, in creation order.
        const QObjectList kids = form->findChild<QWidget*>(QStringLiteral("CenterPanel"))->children();
        QVERIFY(kids.indexOf(Pic(form.get(), "PicShow2")) < kids.indexOf(strip));
        QVERIFY(kids.indexOf(strip) < kids.indexOf(Pic(form.get(), "PicShow3")));
        QVERIFY(!form->Timer1->isActive());
        QCOMPARE(form->Timer1->interval(), 1000);
    }

    // The whole chain: each stage starts at the end of the one before, the countdown only after the
    // strip, and the fifth tick (not the fourth) ends the intro.
    void chain() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        QCOMPARE(disc->TakeCommands(),
                 QStringList({"open first.mid alias kfirst", "play kfirst", "status kfirst length"}));
        TPicShow* bg = Pic(form.get(), "PicShow2");
        TPicShow* strip = Pic(form.get(), "PicShow1");
        TPicShow* title = Pic(form.get(), "PicShow3");
        QVERIFY(bg->Busy());
        QVERIFY(strip->isHidden());

        QVERIFY(RunTransition(bg));
        QVERIFY(strip->isVisible());
        QVERIFY(strip->Busy());
        QVERIFY(title->isHidden());
        QVERIFY(!form->Timer1->isActive());

        QVERIFY(RunTransition(strip));
        QVERIFY(title->isVisible());
        QVERIFY(title->Busy());
        QVERIFY(form->Timer1->isActive());

        for (int i = 1; i <= 4; ++i)
            form->Timer1Timer();
        QCOMPARE(GIntroTicks, 4);
        QVERIFY(form->isVisible());
        QVERIFY(form->Timer1->isActive());
        QVERIFY(disc->TakeCommands().isEmpty());

        form->Timer1Timer();
        QCOMPARE(GIntroTicks, 5);
        QVERIFY(!form->Timer1->isActive());
        QVERIFY(!form->isVisible());
        QCOMPARE(form->LastCloseAction(), TCloseAction::caHide);
        QCOMPARE(disc->TakeCommands(), QStringList({"close kfirst"}));
        // Strip and background are gone; the title goes with the form, its transition still running.
        QVERIFY(!Pic(form.get(), "PicShow1"));
        QVERIFY(!Pic(form.get(), "PicShow2"));
        QCOMPARE(Pic(form.get(), "PicShow3"), title);
        QVERIFY(title->Busy());
    }

    // A picture the libraries lack runs no transition: its stage passes at once instead of waiting
    // for ever.
    void missingPictures_data() {
        QTest::addColumn<bool>("withLibrary");
        QTest::addColumn<QStringList>("without");
        QTest::addColumn<bool>("stripRuns");
        QTest::newRow("no library") << false << QStringList() << false;
        QTest::newRow("no strip") << true << QStringList({"firstkavru"}) << false;
    }
    void missingPictures() {
        QFETCH(bool, withLibrary);
        QFETCH(QStringList, without);
        QFETCH(bool, stripRuns);
        disc = std::make_unique<TScreenDisc>(without, withLibrary);
        GIntroTicks = 0;
        form = std::make_unique<TfrmFirst>();
        frmFirst = form.get();
        try {
            form->FormCreate();
        } catch (const Exception&) {
            // The missing strip stops the creation handler, as the error box reports at start-up.
        }
        form->show();
        TPicShow* bg = Pic(form.get(), "PicShow2");
        if (bg->Busy()) QVERIFY(RunTransition(bg));
        QCOMPARE(Pic(form.get(), "PicShow1")->Busy(), stripRuns);
        QVERIFY(Pic(form.get(), "PicShow3")->isVisible());
        QVERIFY(form->Timer1->isActive());
        for (int i = 0; i < 5; ++i)
            form->Timer1Timer();
        QVERIFY(!form->isVisible());
    }

    void clicksAndKeysDoNothing() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QWindow* w = form->windowHandle();
        for (const QPoint& at : {QPoint(400, 300), QPoint(330, 520), QPoint(5, 5)}) {
            QTest::mouseClick(w, Qt::LeftButton, {},
                              form->mapFromGlobal(form->findChild<QWidget*>("CenterPanel")->mapToGlobal(at)));
            QTest::mouseDClick(w, Qt::LeftButton, {}, at);
        }
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter})
            QTest::keyClick(w, Qt::Key(key));
        QVERIFY(form->isVisible());
        QVERIFY(Pic(form.get(), "PicShow2")->Busy());
    }

    // Closed by the window system before its end, the intro still ends: its music is closed and the
    // countdown cannot fire under the next screen.
    void closedByWindowSystem() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        QVERIFY(RunTransition(Pic(form.get(), "PicShow2")));
        QVERIFY(RunTransition(Pic(form.get(), "PicShow1")));
        disc->TakeCommands();
        form->Close();
        QVERIFY(!form->isVisible());
        QVERIFY(!form->Timer1->isActive());
        QCOMPARE(disc->TakeCommands(), QStringList({"close kfirst"}));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestFrmFirst t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_frmfirst.moc"
