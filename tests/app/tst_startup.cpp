// The window sequence run for real: every instance created in order before the first screen, the
// screens shown one after another, and exit code 0 however the credits close.
#include "app/frmmdi.h"
#include "app/startup.h"
#include "platform/controls/application.h"
#include "platform/controls/form.h"
#include "platform/controls/messagebox.h"
#include "platform/errors/exception.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Closes each modal screen as it comes up, by a click or by the window system's close request.
struct ScreenCloser {
    bool UseCloseRequest = false;
    QStringList Seen;
    // Every screen is shown inside the backdrop: one window for the whole run.
    bool AllInBackdrop = true;
    QTimer Timer;
    ScreenCloser() {
        Timer.setInterval(20);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            TForm* w = TForm::ActiveForm();
            if (!w || !w->isVisible()) return;
            Seen << w->objectName();
            AllInBackdrop = AllInBackdrop && frmmdi && w->window() == frmmdi;
            if (UseCloseRequest) {
                w->close();
            } else {
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(400, 300));
                // A screen that ignores clicks still closes like the window system would close it.
                if (w->isVisible()) w->close();
            }
        });
        Timer.start();
    }
};
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
    QStringList events;
    QList<TMessageBoxCall> boxes;
    QTemporaryDir disc;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(disc.isValid());
        QDir::setCurrent(disc.path());
        SetMessageBoxHandler([this](const TMessageBoxCall& c) {
            boxes << c;
            return TMsgResult::Ok;
        });
    }
    void init() {
        events.clear();
        boxes.clear();
    }

    void sequence_data() {
        QTest::addColumn<bool>("closeRequest");
        QTest::newRow("clicks") << false;
        QTest::newRow("window system close") << true;
    }
    void sequence() {
        QFETCH(bool, closeRequest);
        bool backdropVisibleAtFirstShow = false;
        SetStartupObserver([&](const QString& e) {
            events << e;
            if (e == QLatin1String("show frmFirst"))
                backdropVisibleAtFirstShow = frmmdi && frmmdi->isVisible();
        });
        ScreenCloser closer;
        closer.UseCloseRequest = closeRequest;
        QCOMPARE(RunKestrova(), 0);
        SetStartupObserver({});

        const QStringList expected = {
            "create DataMod",   "create frmhtml", "create frmmdi",    "create frmFirst",
            "create frmSplash", "create frmEnd",  "create frmMain",   "show frmFirst",
            "closed frmFirst",  "show frmSplash", "closed frmSplash", "show frmMain",
            "closed frmMain",   "show frmEnd",    "closed frmEnd",    "end"};
        QCOMPARE(events, expected);
        QCOMPARE(closer.Seen, QStringList({"frmFirst", "frmSplash", "frmMain", "frmEnd"}));
        QVERIFY(closer.AllInBackdrop);
        QVERIFY(backdropVisibleAtFirstShow);
        // The disc has no db.mdb, no Part1.DLL and no face.txt: the connection message, then the
        // libraries' message, once each, then the preface's file error, then the browser window's
        // (it cannot open the catalogue); the sequence still runs.
        QCOMPARE(boxes.size(), 4);
        QCOMPARE(boxes[0].Kind, TMsgKind::Information);
        QCOMPARE(boxes[0].Text,
                 QString::fromUtf8("不能连接上《Kestrova》的数据库，请确定\"DB.MDB\"在当前目前中！"));
        QCOMPARE(boxes[1].Kind, TMsgKind::Information);
        QCOMPARE(boxes[1].Text, QString::fromUtf8("不能打开《Kestrova》的支持文件“Part*.dll”!"));
        QCOMPARE(boxes[2].Kind, TMsgKind::Error);
        QCOMPARE(boxes[2].Text, QStringLiteral("Cannot open file \"%1\". No such file or directory")
                                    .arg(QDir(disc.path()).filePath(QStringLiteral("face.txt"))));
        QCOMPARE(boxes[3].Kind, TMsgKind::Error);
        QVERIFY(boxes[3].Text.contains(QStringLiteral("db.mdb")));
    }

    void creationErrorShowsErrorBoxOnce() {
        SetStartupObserver([&](const QString& e) {
            events << e;
            if (e == QLatin1String("create frmSplash"))
                throw Exception(QStringLiteral("Cannot open file \"face.txt\"."));
        });
        ScreenCloser closer;
        QCOMPARE(RunKestrova(), 0);
        SetStartupObserver({});
        // The browser window's own error (no catalogue on this disc) is not the one under test.
        boxes.removeIf([](const TMessageBoxCall& c) {
            return c.Kind != TMsgKind::Error || c.Text.contains(QStringLiteral("db.mdb"));
        });
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Kind, TMsgKind::Error);
        QCOMPARE(boxes[0].Caption, QStringLiteral("Kestrova"));
        QCOMPARE(boxes[0].Text, QStringLiteral("Cannot open file \"face.txt\"."));
        // Shown during creation, before any screen; the sequence still runs to the end.
        QCOMPARE(closer.Seen, QStringList({"frmFirst", "frmSplash", "frmMain", "frmEnd"}));
        QVERIFY(events.indexOf("create frmEnd") > events.indexOf("create frmSplash"));
    }

    void eventHandlerErrorShowsErrorBox() {
        TApplication* app = qobject_cast<TApplication*>(qApp);
        QVERIFY(app);
        QTimer t;
        t.setSingleShot(true);
        QObject::connect(&t, &QTimer::timeout, [] { throw Exception(QStringLiteral("boom")); });
        t.start(0);
        QTRY_COMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Text, QStringLiteral("boom"));
        QCOMPARE(boxes[0].Kind, TMsgKind::Error);
    }
};

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TestStartup t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_startup.moc"
