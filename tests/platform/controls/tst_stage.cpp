// Forms on the stage: one top-level window for every form, FormShow once per showing whatever the
// window system does to the stage, modal forms over one another, the close request.
#include "platform/controls/form.h"
#include "platform/controls/stage.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
class Screen : public TForm {
public:
    int Shows = 0;
    int Resizes = 0;
    QPushButton* Button;
    QWidget* Panel;
    Screen() : Button(new QPushButton(QStringLiteral("btn"), this)), Panel(new QWidget(this)) {
        resize(800, 600);
        Panel->resize(200, 100);
        Button->setGeometry(0, 0, 40, 20);
    }

protected:
    void FormShow() override { ++Shows; }
    // The control stays in the middle, as the screens keep their composition.
    void FormResize() override {
        ++Resizes;
        Panel->move((width() - Panel->width()) / 2, (height() - Panel->height()) / 2);
    }
};

class Viewer : public TForm {
public:
    QWidget* Over = nullptr;
    Viewer() { resize(200, 100); }

protected:
    void FormShow() override {
        if (Over) PlaceOver(Over);
    }
};

// Runs `step` once the next modal loop is running.
void Then(std::function<void()> step) {
    QTimer::singleShot(0, std::move(step));
}

QList<QWidget*> VisibleTopLevels() {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) shown << w;
    return shown;
}
} // namespace

class TestStage : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> stage;

private Q_SLOTS:
    void init() {
        stage = std::make_unique<QWidget>();
        // A stage has controls of its own (the backdrop's client area).
        new QWidget(stage.get());
        SetStage(stage.get());
        stage->setGeometry(0, 0, 1024, 740);
        stage->show();
    }
    void cleanup() {
        SetStage(nullptr);
        stage.reset();
    }

    void oneWindowFilledByTheScreen() {
        Screen s;
        s.SetAlignClient(true);
        QList<QWidget*> shown;
        QRect geometry, panel;
        Then([&] {
            shown = VisibleTopLevels();
            geometry = s.geometry();
            panel = s.Panel->geometry();
            // A new work area: the screen follows the stage and centres its composition again.
            stage->resize(800, 572);
            QCOMPARE(s.geometry(), QRect(0, 0, 800, 572));
            QCOMPARE(s.Panel->pos(), QPoint(300, 236));
            s.Close();
        });
        s.ShowModal();
        QCOMPARE(shown, QList<QWidget*>{stage.get()});
        QCOMPARE(s.window(), stage.get());
        QCOMPARE(geometry, QRect(0, 0, 1024, 740));
        QCOMPARE(panel.topLeft(), QPoint(412, 320));
        QVERIFY(!s.isVisible());
        QVERIFY(stage->isVisible());
    }

    // Minimising and restoring the stage shows its forms again as the window system does; that is
    // no showing of the program's own.
    void formShowOncePerShowing() {
        Screen s;
        s.SetAlignClient(true);
        bool visibleAfterRestore = false;
        Then([&] {
            stage->setWindowState(Qt::WindowMinimized);
            stage->setWindowState(Qt::WindowNoState);
            stage->setWindowState(Qt::WindowMinimized);
            stage->setWindowState(Qt::WindowNoState);
            visibleAfterRestore = s.isVisible();
            s.Close();
        });
        s.ShowModal();
        QCOMPARE(s.Shows, 1);
        QVERIFY(visibleAfterRestore);
        Then([&] { s.Close(); });
        s.ShowModal();
        QCOMPARE(s.Shows, 2);
    }

    // A form shown over another: laid over a control of the one below, following it when the stage
    // changes; the form below takes no click while it is open.
    void modalOverModal() {
        Screen below;
        below.SetAlignClient(true);
        Viewer over;
        over.Over = below.Panel;
        int clicks = 0;
        connect(below.Button, &QPushButton::clicked, [&] { ++clicks; });
        QPoint placed, followed;
        bool belowActiveAgain = false;
        Then([&] {
            QTest::mouseClick(below.Button, Qt::LeftButton);
            QCOMPARE(clicks, 1);
            Then([&] {
                placed = over.pos();
                QCOMPARE(TForm::ActiveForm(), &over);
                // Where the button lies, the click reaches something above the form below.
                QWidget* hit = stage->childAt(below.Button->mapTo(stage.get(), QPoint(5, 5)));
                QVERIFY(hit && hit != below.Button);
                QTest::mouseClick(hit, Qt::LeftButton);
                stage->resize(900, 700);
                followed = over.pos();
                over.Close();
            });
            over.ShowModal();
            belowActiveAgain = TForm::ActiveForm() == &below;
            below.Close();
        });
        below.ShowModal();
        QCOMPARE(clicks, 1);
        QCOMPARE(placed, QPoint(412, 320));
        QCOMPARE(followed, QPoint(350, 300));
        QVERIFY(belowActiveAgain);
        QCOMPARE(TForm::ActiveForm(), nullptr);
    }

    // The window system's close request goes to the form on show; the stage stays.
    void closeRequestClosesTheForm() {
        Screen s;
        s.SetAlignClient(true);
        Then([&] { stage->close(); });
        s.ShowModal();
        QVERIFY(!s.isVisible());
        QVERIFY(stage->isVisible());
    }

    // Without a stage a form is a window of its own, as before.
    void withoutStage() {
        SetStage(nullptr);
        Screen s;
        bool ownWindow = false;
        Then([&] {
            ownWindow = s.isWindow() && s.isVisible();
            s.Close();
        });
        s.ShowModal();
        QVERIFY(ownWindow);
        QCOMPARE(s.Shows, 1);
    }

    // Forms still on a stage that goes away are taken off it, so they outlive it.
    void formsOutliveTheStage() {
        auto s = std::make_unique<Screen>();
        Then([&] { s->Close(); });
        s->ShowModal();
        QCOMPARE(s->parentWidget(), stage.get());
        SetStage(nullptr);
        stage.reset();
        QVERIFY(s->isWindow());
    }
};

QTEST_MAIN(TestStage)
#include "tst_stage.moc"
