// The credits: the lines put on the picture, the wait for the opening transition, the 580-pixel
// scroll, the end of the program by a click on the picture, and the contact box.
#include "screendisc.h"
#include "screens/creditlabel.h"
#include "screens/frmend.h"

#include "platform/controls/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

class TestFrmEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<TScreenDisc> disc;
    std::unique_ptr<TfrmEnd> form;

    void Create() {
        TApplication::ResetTerminated();
        form = std::make_unique<TfrmEnd>();
        frmEnd = form.get();
        form->FormCreate();
    }
    TPicShow* Picture() const { return form->findChild<TPicShow*>(QStringLiteral("PicShow1")); }
    TCreditLabel* Label(int n) const {
        return form->findChild<TCreditLabel*>(QStringLiteral("Label%1").arg(n));
    }
    QList<TCreditLabel*> Labels() const {
        QList<TCreditLabel*> all;
        for (int n = 1; n <= 14; ++n)
            all << Label(n);
        return all;
    }
    // Shown, the opening transition run to its end, the lines switched visible and scrolled in.
    void ShowAndScroll() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(RunTransition(Picture()));
        form->Timer2Timer();
        for (int i = 0; i < 581; ++i)
            form->Timer1Timer();
    }
    // A click in the window, and what it queued.
    void ClickAt(QWidget* w, const QPoint& at) {
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, w->mapTo(form.get(), at));
        QCoreApplication::processEvents();
    }
    // The program has ended the credits' way: control gone, lines back on the form, timers off.
    void VerifyEnded() {
        QVERIFY(!form->isVisible());
        QCOMPARE(form->LastCloseAction(), TCloseAction::caFree);
        QVERIFY(TApplication::Terminated());
        QVERIFY(!Picture());
        for (TCreditLabel* l : Labels())
            QCOMPARE(l->parentWidget(), form.get());
        QVERIFY(!form->Timer1->isActive());
        QVERIFY(!form->Timer2->isActive());
    }

private Q_SLOTS:
    void cleanup() {
        form.reset();
        frmEnd = nullptr;
        disc.reset();
        TApplication::ResetTerminated();
    }

    void creation() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        TPicShow* p = Picture();
        QCOMPARE(PictureNameOf(p->Picture()), QStringLiteral("aend"));
        QCOMPARE(p->Style(), 49);
        QCOMPARE(p->Step(), 2);
        QCOMPARE(p->Delay(), 2);
        QCOMPARE(p->BgMode(), TBgMode::bmNone);
        QVERIFY(!p->AutoSize());
        QCOMPARE(p->size(), QSize(800, 600));
        // Put on the picture in this order; drawn over it in its coordinates.
        QList<QObject*> order;
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 10, 9})
            order << Label(n);
        QList<QObject*> kids;
        for (QObject* o : p->children())
            if (qobject_cast<TCreditLabel*>(o)) kids << o;
        QCOMPARE(kids, order);

        struct Row {
            QRect Geometry;
            int Font;
            bool Centred;
        };
        const Row rows[] = {
            {{256, 601, 261, 23}, 21, false}, {{256, 635, 261, 23}, 21, false},
            {{256, 669, 261, 23}, 21, false}, {{256, 704, 261, 23}, 21, false},
            {{256, 738, 261, 23}, 21, false}, {{256, 772, 261, 23}, 21, false},
            {{256, 806, 261, 23}, 21, false}, {{256, 841, 261, 23}, 21, false},
            {{222, 906, 332, 20}, 24, true},  {{222, 940, 332, 23}, 24, true},
            {{222, 1008, 332, 23}, 24, true}, {{222, 1043, 332, 23}, 24, true},
            {{222, 1109, 332, 23}, 24, true}, {{222, 1143, 332, 23}, 24, true},
        };
        for (int n = 1; n <= 14; ++n) {
            TCreditLabel* l = Label(n);
            const Row& r = rows[n - 1];
            QCOMPARE(l->geometry(), r.Geometry);
            QCOMPARE(l->font().pixelSize(), r.Font);
            QCOMPARE(l->font().family(), QStringLiteral("华文行楷"));
            QCOMPARE(bool(l->alignment() & Qt::AlignHCenter), r.Centred);
            QVERIFY(l->wordWrap());
            QVERIFY(l->isHidden());
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(255, 255, 255));
            // The substitute face is taller than the designed one, yet the line is as high as the
            // designed characters, so none is cut off (the heading "编撰" is 20 high).
            QCOMPARE(l->LineHeight(), r.Font);
            QVERIFY(l->text().contains(QStringLiteral("Kestrova")) || n == 9 || n == 11 || n == 13);
        }
        // Role words with their exact blanks and full-width colons.
        const QStringList roles = {"总 监 制 ：", "策       划：", "总       编：", "责任编辑：",
                                   "电子编辑：",  "程序设计：",    "电子制作：",    "技术测试："};
        for (int n = 1; n <= 8; ++n)
            QVERIFY2(Label(n)->text().startsWith(roles[n - 1]), qPrintable(Label(n)->text()));
        QCOMPARE(Label(9)->text(), QStringLiteral("编撰"));
        QCOMPARE(Label(11)->text(), QStringLiteral("制作"));
        QCOMPARE(Label(13)->text(), QStringLiteral("出品"));
    }

    // The lines wait for the end of the opening transition, then move up exactly 580 pixels.
    void scroll() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        QCOMPARE(disc->TakeCommands(),
                 QStringList({"open end.mid alias kend", "play kend", "status kend length"}));
        QVERIFY(Picture()->Busy());
        QCOMPARE(GScrollCount, 600);
        QVERIFY(form->Timer2->isActive());
        form->Timer2Timer();
        QVERIFY(Label(1)->isHidden());
        QVERIFY(!form->Timer1->isActive());

        QVERIFY(RunTransition(Picture()));
        form->Timer2Timer();
        QVERIFY(!form->Timer2->isActive());
        QVERIFY(form->Timer1->isActive());
        QCOMPARE(form->Timer1->interval(), 50);
        for (TCreditLabel* l : Labels())
            QVERIFY(l->isVisible());
        QList<int> tops;
        for (TCreditLabel* l : Labels())
            tops << l->y();

        for (int i = 0; i < 580; ++i)
            form->Timer1Timer();
        QCOMPARE(GScrollCount, 20);
        QCOMPARE(Label(1)->y(), 21);
        QCOMPARE(Label(14)->y(), 563);
        for (int n = 1; n <= 14; ++n)
            QCOMPARE(Label(n)->y(), tops[n - 1] - 580);
        QVERIFY(form->Timer1->isActive());
        form->Timer1Timer();
        QVERIFY(!form->Timer1->isActive());
        QCOMPARE(Label(1)->y(), 21);
        QVERIFY(form->isVisible());
    }

    // Each step repaints only what the lines left and reached: the window then holds what a whole
    // new paint of it draws, all through the scroll; a line whose text changes shows the new text.
    void scrollPaintsAsAWhole() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(RunTransition(Picture()));
        form->Timer2Timer();
        QCoreApplication::processEvents();
        // The pixels alone (a grab of the screen and of the widget differ in colour space).
        const auto pixels = [](const QImage& image) {
            const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
            QByteArray bytes;
            for (int y = 0; y < rgb.height(); ++y)
                bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
            return bytes;
        };
        const auto shown = [&] { return pixels(form->screen()->grabWindow(form->winId()).toImage()); };
        const auto whole = [&] { return pixels(form->grab().toImage()); };
        for (int step = 1; step <= 580; ++step) {
            form->Timer1Timer();
            QCoreApplication::processEvents();
            if (step % 100 == 0) QVERIFY2(shown() == whole(), qPrintable(QString::number(step)));
        }
        const QByteArray before = shown();
        const QString text = Label(6)->text();
        Label(6)->setText(QStringLiteral("程序设计：别的名字"));
        QCoreApplication::processEvents();
        QVERIFY(shown() != before);
        QVERIFY(shown() == whole());
        Label(6)->setText(text);
        QCoreApplication::processEvents();
        QVERIFY(shown() == before);
    }

    // A click on the picture ends the program the same way during the opening transition as after
    // the scroll; the music is closed by the close handler, once.
    void clickEnds_data() {
        QTest::addColumn<bool>("duringTransition");
        QTest::newRow("during the opening transition") << true;
        QTest::newRow("after the scroll") << false;
    }
    void clickEnds() {
        QFETCH(bool, duringTransition);
        disc = std::make_unique<TScreenDisc>();
        Create();
        if (duringTransition) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QVERIFY(Picture()->Busy());
        } else {
            ShowAndScroll();
        }
        disc->TakeCommands();
        ClickAt(Picture(), QPoint(50, 50));
        VerifyEnded();
        // Back on the form the lines are as they were: shown once they had come.
        for (TCreditLabel* l : Labels())
            QCOMPARE(l->isHidden(), duringTransition);
        QCOMPARE(disc->TakeCommands(), QStringList({"close kend"}));
        // The poll that still ran must not look at the destroyed control.
        form->Timer2Timer();
        form->Timer1Timer();
    }

    // A visible line takes the click; the picture beside it ends the program.
    void clickOnLine() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        ShowAndScroll();
        ClickAt(Label(3), QPoint(30, 10));
        ClickAt(Label(12), QPoint(160, 10));
        QVERIFY(form->isVisible());
        QVERIFY(Picture());
        ClickAt(Picture(), QPoint(700, 300));
        VerifyEnded();
    }

    void contactBox_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("OK") << false;
        QTest::newRow("Cancel") << true;
    }
    void contactBox() {
        QFETCH(bool, cancel);
        disc = std::make_unique<TScreenDisc>();
        disc->Answer = cancel ? TMsgResult::Cancel : TMsgResult::Ok;
        Create();
        ShowAndScroll();
        QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {},
                           Label(6)->mapTo(form.get(), QPoint(40, 10)));
        QCOMPARE(disc->Boxes.size(), 1);
        QCOMPARE(disc->Boxes[0].Kind, TMsgKind::OkCancel);
        QCOMPARE(disc->Boxes[0].Caption, QStringLiteral("联系方式"));
        const QStringList lines = disc->Boxes[0].Text.split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Kestrova 团队"));
        QVERIFY(Label(6)->text().endsWith(lines[0]));
        QVERIFY(lines[2].contains(u'@'));
        QVERIFY(form->isVisible());
    }

    // The box itself, as the reader sees it: the title, the three lines, OK and Cancel, no icon.
    void contactBoxOnScreen() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        SetMessageBoxHandler({});
        QMessageBox::Icon icon = QMessageBox::Question;
        QString title;
        int buttons = 0;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            icon = box->icon();
            title = box->windowTitle();
            buttons = int(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        });
        form->Label6DblClick();
        QCOMPARE(title, QStringLiteral("联系方式"));
        QCOMPARE(buttons, 2);
        QCOMPARE(icon, QMessageBox::NoIcon);
    }

    // However the form closes, its close handler closes the music.
    void closedByWindowSystem() {
        disc = std::make_unique<TScreenDisc>();
        Create();
        form->show();
        disc->TakeCommands();
        form->Close();
        QVERIFY(!form->isVisible());
        QCOMPARE(form->LastCloseAction(), TCloseAction::caFree);
        QCOMPARE(disc->TakeCommands(), QStringList({"close kend"}));
    }

    // Without its picture the first poll starts the scroll over the empty black control.
    void missingPicture() {
        disc = std::make_unique<TScreenDisc>(QStringList(), false);
        Create();
        form->show();
        QVERIFY(!Picture()->Busy());
        form->Timer2Timer();
        QVERIFY(form->Timer1->isActive());
        QVERIFY(Label(1)->isVisible());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestFrmEnd t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_frmend.moc"
