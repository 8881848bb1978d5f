// Messages and captions quote the disc's own names: markup in them is shown as it stands, and a
// picture it names (a pipe that would never be read to its end) is never looked at.
//
// The message box keeps its own size when the window system configures it smaller at mapping (as
// weston's kiosk shell does through its X window manager), and gives in when it is shrunk again.
#include "../fiforescue.h"
#include "platform/controls/label.h"
#include "platform/controls/messagebox.h"
#include "platform/controls/stage.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {
QMessageBox* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// A box drawn inside `stage`.
QMessageBox* BoxIn(QWidget& stage) {
    for (auto* box : stage.findChildren<QMessageBox*>())
        if (box->isVisible()) return box;
    return nullptr;
}

// The sizes a widget is given, in order.
class Sizes : public QObject {
public:
    QList<QSize> Seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) Seen << static_cast<QResizeEvent*>(event)->size();
        return false;
    }
};
} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    // A caption is shown as given: no display name for the window system to append to it.
    void captionsWithoutSuffix() {
        QCoreApplication::setApplicationName(QStringLiteral("tst_messagebox"));
        SetApplicationTitle(QStringLiteral("Kestrova"));
        QCOMPARE(ApplicationTitle(), QStringLiteral("Kestrova"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("tst_messagebox"));
    }

    // 确定 carries its text alone, also under a style that gives standard buttons icons.
    void okWithoutIcon() {
        class IconStyle : public QProxyStyle {
        public:
            int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* data) const override {
                if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
                return QProxyStyle::styleHint(hint, option, widget, data);
            }
        };
        QStyle* was = QApplication::style();
        auto* style = new IconStyle;
        style->setBaseStyle(QStyleFactory::create(was->name()));
        QApplication::setStyle(style);
        QStringList texts;
        bool iconless = false;
        QTimer::singleShot(0, [&] {
            if (QMessageBox* box = OpenBox()) {
                for (QAbstractButton* b : box->buttons()) {
                    texts << b->text();
                    iconless = b->icon().isNull();
                }
                box->accept();
            }
        });
        ShowMessage(QStringLiteral("x"));
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QCOMPARE(texts, QStringList{QStringLiteral("确定")});
        QVERIFY(iconless);
    }

    void markupShownAsText() {
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
        TFifoRescue fifo(pipe);
        QVERIFY(fifo.Made());
        const QString name = QStringLiteral("<b>人参</b><img src=\"%1\">").arg(pipe);

        TLabel label;
        label.resize(300, 40);
        label.setText(name);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        label.grab();
        QCOMPARE(label.textFormat(), Qt::PlainText);

        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            if (QMessageBox* box = OpenBox()) {
                format = box->textFormat();
                box->grab();
                for (QLabel* l : box->findChildren<QLabel*>())
                    if (l->text() == name) shown = l->text();
                box->accept();
            }
        });
        ShowErrorBox(name);
        QVERIFY2(!fifo.Finish(), "a caption read the pipe its markup names");
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, name);
    }

    void keepsItsSizeCentredOnTheStage() {
        QWidget stage;
        stage.setGeometry(100, 50, 800, 600);
        SetStage(&stage);
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));

        QSize own;
        QList<QSize> first, second;
        QPoint centre;
        bool done = false;
        const auto watch = [&](QMessageBox* box) {
            QVERIFY(QTest::qWaitForWindowExposed(box));
            own = box->size();
            Sizes sizes;
            box->installEventFilter(&sizes);
            // The window system's configure: 1 x 1 at the place it chose.
            box->windowHandle()->setGeometry(QRect(3, 4, 1, 1));
            QTRY_VERIFY(sizes.Seen.size() >= 2);
            first = sizes.Seen;
            centre = box->geometry().center();
            // A second shrink is the window system's last word: no tug of war.
            sizes.Seen.clear();
            box->windowHandle()->setGeometry(QRect(3, 4, 1, 1));
            QTRY_VERIFY(!sizes.Seen.isEmpty());
            QTest::qWait(50);
            second = sizes.Seen;
            done = true;
        };
        // The box closes whatever the checks found, so a failure cannot leave the test waiting.
        QTimer::singleShot(0, [&] {
            if (QMessageBox* box = OpenBox()) {
                watch(box);
                box->accept();
            }
        });
        ShowMessage(QStringLiteral("没能按您输入的条件检索到任何东西"));
        SetStage(nullptr);
        QVERIFY(done);
        QVERIFY(own.width() > 100);
        QCOMPARE(first, QList<QSize>({QSize(1, 1), own}));
        QVERIFY((centre - stage.geometry().center()).manhattanLength() <= 2);
        QCOMPARE(second, QList<QSize>({QSize(1, 1)}));
    }

    void inStageKeysAndFocus_data();
    void inStageKeysAndFocus();
    void inStageSameBox();

    // The stage may go while a box drawn inside it is up (the program ending): the box ends with it.
    void stageGoesUnderTheBox() {
        auto* stage = new QWidget;
        stage->resize(800, 600);
        SetStage(stage);
        SetBoxPlace(TBoxPlace::Stage);
        stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage));
        bool up = false;
        QTimer::singleShot(0, [&] {
            up = BoxIn(*stage) != nullptr;
            delete stage;
        });
        ShowMessage(QStringLiteral("x"));
        SetBoxPlace(TBoxPlace::Auto);
        QVERIFY(up);
        QVERIFY(!Stage());
    }
};

void TestMessageBox::inStageKeysAndFocus_data() {
    QTest::addColumn<bool>("okCancel");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("ok");
    QTest::newRow("message, Return") << false << int(Qt::Key_Return) << 0 << "确定" << true;
    QTest::newRow("message, Tab stays, Escape") << false << int(Qt::Key_Escape) << 3 << "确定" << true;
    QTest::newRow("ok/cancel, Return") << true << int(Qt::Key_Return) << 0 << "确定" << true;
    QTest::newRow("ok/cancel, Tab to 取消, Return") << true << int(Qt::Key_Return) << 1 << "取消" << false;
    QTest::newRow("ok/cancel, round the box, Return") << true << int(Qt::Key_Return) << 2 << "确定" << true;
    QTest::newRow("ok/cancel, Escape") << true << int(Qt::Key_Escape) << 0 << "确定" << false;
}

// Drawn inside the stage, a box keeps the stage's controls from clicks and keys while it is up,
// Tab goes round its own buttons only, its keys answer as a box's window does, and the control
// that had the focus has it back once it has gone.
void TestMessageBox::inStageKeysAndFocus() {
    QFETCH(bool, okCancel);
    QFETCH(int, key);
    QFETCH(int, tabs);
    QFETCH(QString, focused);
    QFETCH(bool, ok);
    QWidget stage;
    stage.resize(800, 600);
    auto* edit = new QLineEdit(&stage);
    edit->setGeometry(10, 10, 200, 24);
    auto* other = new QLineEdit(&stage);
    other->setGeometry(10, 550, 780, 24);
    SetStage(&stage);
    SetBoxPlace(TBoxPlace::Stage);
    stage.show();
    QVERIFY(QTest::qWaitForWindowActive(&stage));
    edit->setFocus();

    QString onShow, afterTabs, typed;
    bool window = true, done = false;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = BoxIn(stage);
        if (!box) return;
        window = box->isWindow();
        onShow = qobject_cast<QAbstractButton*>(QApplication::focusWidget())
                     ? static_cast<QAbstractButton*>(QApplication::focusWidget())->text()
                     : QString();
        // A click on a control under the box, then typing: neither reaches it.
        QTest::mouseClick(stage.windowHandle(), Qt::LeftButton, {}, QPoint(400, 560));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        typed = edit->text() + other->text();
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) afterTabs = b->text();
        done = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // Whatever the checks found, the box goes.
        if (BoxIn(stage)) BoxIn(stage)->done(0);
    });
    const bool answer = okCancel
                            ? ShowOkCancel(QStringLiteral("联系方式"), QStringLiteral("x")) == TMsgResult::Ok
                            : (ShowMessage(QStringLiteral("x")), true);
    SetBoxPlace(TBoxPlace::Auto);
    SetStage(nullptr);
    QVERIFY(done);
    QVERIFY(!window);
    QCOMPARE(onShow, QStringLiteral("确定"));
    QCOMPARE(typed, QString());
    QCOMPARE(afterTabs, focused);
    QCOMPARE(answer, ok);
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(stage.findChildren<QMessageBox*>().isEmpty());
    QVERIFY(stage.childAt(400, 560) == other);
}

// The box inside the stage is the box of a window of its own: the same size, text and buttons,
// centred on the stage under its caption, and an alert to assistive tools with 确定 its default.
void TestMessageBox::inStageSameBox() {
    QWidget stage;
    stage.resize(1024, 768);
    SetStage(&stage);
    stage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stage));
    const QString text = QStringLiteral("没能按您输入的条件检索到任何东西，请再次确认您的检索条件！");
    struct Seen {
        QSize Size;
        QStringList Labels, Buttons;
        QPoint Centre;
        QAccessible::Role Role = QAccessible::NoRole;
        bool Default = false;
    };
    const auto look = [](QMessageBox* box, Seen& seen) {
        seen.Size = box->size();
        for (QLabel* l : box->findChildren<QLabel*>())
            if (!l->text().isEmpty()) seen.Labels << l->text();
        for (QAbstractButton* b : box->buttons())
            seen.Buttons << b->text();
        seen.Centre = box->parentWidget() ? box->parentWidget()->geometry().center() : QPoint();
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box)) seen.Role = a->role();
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box->button(QMessageBox::Ok)))
            seen.Default = a->state().defaultButton;
    };
    Seen own, inStage;
    QTimer::singleShot(0, [&] {
        if (QMessageBox* box = OpenBox()) {
            QVERIFY(QTest::qWaitForWindowExposed(box));
            look(box, own);
            box->accept();
        }
    });
    ShowMessage(text);
    SetBoxPlace(TBoxPlace::Stage);
    QTimer::singleShot(0, [&] {
        if (QMessageBox* box = BoxIn(stage)) {
            look(box, inStage);
            box->accept();
        }
    });
    ShowMessage(text);
    SetBoxPlace(TBoxPlace::Auto);
    SetStage(nullptr);
    QVERIFY(own.Size.width() > 100);
    QCOMPARE(inStage.Size, own.Size);
    QCOMPARE(inStage.Labels, own.Labels);
    QCOMPARE(inStage.Buttons, QStringList{QStringLiteral("确定")});
    QVERIFY((inStage.Centre - stage.rect().center()).manhattanLength() <= 2);
    QCOMPARE(own.Role, QAccessible::AlertMessage);
    QCOMPARE(inStage.Role, QAccessible::AlertMessage);
    QVERIFY(inStage.Default);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
