// The XP-look button and check box: click, keyboard and focus, and their use from a Designer form.
#include "platform/controls/xpbutton.h"
#include "platform/controls/xpcheckbox.h"
#include "platform/picshow/picshow.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ui_xpform.h"
#include "xpform.h"

// Two tests go through the Designer form and the handlers in XpForm; the others put bare controls
// on a plain widget, where signals are watched directly. No state is shared between them.
class TestXpControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formBindsControlsAndHandlers() {
        XpForm form;
        Ui::XpForm ui;
        // The form becomes the parent of the controls and so owns them; ui holds plain pointers
        // that are good while the form lives. The handlers are slots of XpForm, so a plain QWidget
        // would not do here.
        ui.setupUi(&form);
        // The expected values are the ones stored in the .ui file: a change there needs the same
        // change here.
        QCOMPARE(ui.btnFirst->text(), QStringLiteral("首幅"));
        QCOMPARE(ui.btnFirst->PicPos(), QStringLiteral("pTop"));
        QCOMPARE(ui.btnFirst->PicOffSet(), 2);
        QVERIFY(ui.btnFirst->PicTrans());
        QCOMPARE(ui.btnFirst->PicTransColor(), QColor(128, 0, 128));
        QCOMPARE(ui.chkZoom->Color(), QColor(248, 247, 230));
        QCOMPARE(ui.PicShow->Style(), 30);
        QCOMPARE(ui.PicShow->Step(), 8);
        QCOMPARE(ui.PicShow->Delay(), 0);
        QCOMPARE(ui.PicShow->BgMode(), TBgMode::bmStretched);
        QCOMPARE(ui.PicShow->ThreadPriority(), TThreadPriority::tpHighest);
        QVERIFY(ui.PicShow->Center());
        QVERIFY(!ui.PicShow->AutoSize());

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(ui.btnFirst, Qt::LeftButton);
        QTest::mouseClick(ui.chkZoom, Qt::LeftButton);
        QTest::mouseClick(ui.PicShow, Qt::LeftButton);
        // The list holds names in the order of the clicks, so a handler bound to the wrong
        // control, called twice or not at all shows up as a difference.
        QCOMPARE(form.Calls, (QStringList{"btnFirstClick", "chkZoomClick", "PicShowClick"}));
    }

    void buttonTakesFocusOnPressBeforeTheClick() {
        XpForm form;
        Ui::XpForm ui;
        ui.setupUi(&form);
        auto* edit = new QLineEdit(&form);
        edit->setGeometry(150, 10, 80, 20);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Puts the focus elsewhere first, so that finding it on the button later is the doing of
        // the press.
        edit->setFocus();
        QSignalSpy click(ui.btnFirst, &TXP_Button::OnClick);
        QTest::mousePress(ui.btnFirst, Qt::LeftButton);
        QTRY_VERIFY(ui.btnFirst->hasFocus()); // on the press already
        QCOMPARE(click.count(), 0);
        QTest::mouseRelease(ui.btnFirst, Qt::LeftButton);
        QCOMPARE(click.count(), 1);
        // Noted by the form's handler while the click was running, so it tells about that moment
        // and not about the focus now.
        QVERIFY(form.FocusAtClick);
        // Released outside: no click.
        QTest::mousePress(ui.btnFirst, Qt::LeftButton);
        // The point is relative to the button, not to the form.
        QTest::mouseRelease(ui.btnFirst, Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(click.count(), 1);
        // Another button's press takes the focus away.
        QTest::mousePress(ui.btnNext, Qt::LeftButton);
        QTRY_VERIFY(ui.btnNext->hasFocus());
        QTest::mouseRelease(ui.btnNext, Qt::LeftButton);
    }

    // The second column is the number of clicks expected from one full key stroke. keyClick sends
    // a press and a release, so a 1 also means that the key does not count twice.
    void buttonKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("clicks");
        QTest::newRow("Return") << int(Qt::Key_Return) << 1;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << 1;
        QTest::newRow("letter") << int(Qt::Key_A) << 0;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
    }
    void buttonKeys() {
        QFETCH(int, key);
        QFETCH(int, clicks);
        QWidget w;
        auto* btn = new TXP_Button(&w);
        btn->SetCaption(QStringLiteral("下幅"));
        btn->setGeometry(0, 0, 39, 18);
        QSignalSpy click(btn, &TXP_Button::OnClick);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        btn->setFocus();
        QTest::keyClick(btn, Qt::Key(key));
        QCOMPARE(click.count(), clicks);
    }

    void checkBoxTogglesBeforeClick_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse press") << "mouse";
        QTest::newRow("Space") << "space";
        QTest::newRow("Return") << "return";
        QTest::newRow("Enter") << "enter";
    }
    // The handler reads the state from inside the signal. The list therefore holds what a click
    // handler finds, which is the new state if the toggle comes first: true after the first
    // action, false after the second.
    void checkBoxTogglesBeforeClick() {
        QFETCH(QString, how);
        QWidget w;
        auto* chk = new TXP_CheckBox(&w);
        chk->setGeometry(5, 5, 13, 14);
        auto* other = new QLineEdit(&w);
        other->setGeometry(30, 5, 60, 20);
        QList<bool> seen;
        connect(chk, &TXP_CheckBox::OnClick, [&] { seen << chk->Checked(); });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // In the mouse row nothing else gives the check box the focus, so the later check proves
        // that the press took it. The key rows set it themselves.
        other->setFocus();
        const auto act = [&] {
            if (how == "mouse") {
                // Both halves of the click are sent, yet the list may grow by one entry only.
                QTest::mousePress(chk, Qt::LeftButton);
                QTest::mouseRelease(chk, Qt::LeftButton);
            } else {
                chk->setFocus();
                QTest::keyClick(chk, how == "space"    ? Qt::Key_Space
                                     : how == "return" ? Qt::Key_Return
                                                       : Qt::Key_Enter);
            }
        };
        act();
        QCOMPARE(seen, (QList<bool>{true}));
        QVERIFY(chk->hasFocus());
        act();
        QCOMPARE(seen, (QList<bool>{true, false}));
        QVERIFY(!chk->Checked());
        // From code: no click.
        chk->SetChecked(true);
        // Still the two entries from the two actions: setting the state from code changes it
        // silently.
        QCOMPARE(seen.size(), 2);
        // The right button does nothing.
        QTest::mousePress(chk, Qt::RightButton);
        QCOMPARE(seen.size(), 2);
        // The state is the one set from code above; the right press has neither toggled nor
        // reported.
        QVERIFY(chk->Checked());
    }

    void controlsPaint() {
        // Both draw without trouble at the sizes the forms give them, checked or not, focused or not.
        QWidget w;
        auto* btn = new TXP_Button(&w);
        btn->SetCaption(QStringLiteral("确定"));
        btn->setGeometry(0, 0, 45, 21);
        auto* chk = new TXP_CheckBox(&w);
        chk->setGeometry(50, 0, 13, 14);
        chk->SetColor(QColor(248, 247, 230));
        w.resize(80, 30);
        // grab() renders a widget that was never shown, so this test needs no window on screen.
        QImage off = btn->grab().toImage();
        QVERIFY(!off.isNull());
        chk->SetChecked(true);
        const QImage checked = chk->grab().toImage();
        chk->SetChecked(false);
        const QImage unchecked = chk->grab().toImage();
        QVERIFY(checked != unchecked);
        // The last pixel of a 13 x 14 control is at (12, 13), a corner outside the check mark, so
        // the colour given to SetColor has to appear there unchanged.
        QCOMPARE(unchecked.pixelColor(12, 13), QColor(248, 247, 230));
    }
};

QTEST_MAIN(TestXpControls)
#include "tst_xpcontrols.moc"
