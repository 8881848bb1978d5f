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
#include <QApplication>
#include <QLabel>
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
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
