// Under a real X server: the browser window full screen with a drug chosen, then the document viewer
// opened from "鉴别要点" over it, its page loaded. Saves a screenshot of the whole screen for a person
// to look at, and checks that the viewer lies over the composition.
//   viewer_shot SCREENSHOT.png
#include "../browser/textdisc.h"
#include "browser/cataloguetree.h"
#include "platform/controls/fonts.h"
#include "platform/web/webloader.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace textdisc;

class TestViewerShot : public QObject {
    Q_OBJECT

public:
    QString ShotFile;

private Q_SLOTS:
    void viewerOverTheComposition() {
        QTemporaryDir disc;
        WriteDisc(disc.path());
        TStartedDisc run;
        run.Start(disc.path());
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        QTreeWidgetItem* leaf =
            NodesInIndexOrder(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))).at(2); // 人参
        SelectNode(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), leaf);
        frmMain->TreeView1Click();

        QRect viewer, composition;
        QImage shot;
        QTimer::singleShot(0, frmhtml, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(
                frmhtml->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))->View() &&
                    !frmhtml->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))->Busy(),
                20000);
            QTest::qWait(800); // the page and its colour reach the screen
            viewer = frmhtml->frameGeometry();
            composition =
                QRect(frmMain->Composition()->mapToGlobal(QPoint(0, 0)), frmMain->Composition()->size());
            shot = frmhtml->screen()->grabWindow(0).toImage();
            frmhtml->btnexitClick();
        });
        frmMain->lblxzClick();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(ShotFile));
        std::printf("screenshot: %s\n", qPrintable(ShotFile));

        QCOMPARE(viewer.topLeft(), composition.topLeft());
        QCOMPARE(viewer.size(), QSize(801, 598));
        // On the screen: the banner at the composition's top left, the page's colour below it.
        const QColor banner = shot.pixelColor(composition.topLeft() + QPoint(50, 20));
        QVERIFY(banner.blue() > banner.red() + 40);
        QCOMPARE(shot.pixelColor(composition.topLeft() + QPoint(700, 500)), QColor(224, 169, 220));
        run.Stop();
    }
};

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewer_shot SCREENSHOT.png\n");
        return 2;
    }
    PrepareFontConfiguration();
    PrepareWebEngine();
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    TestViewerShot t;
    t.ShotFile = QString::fromLocal8Bit(argv[1]);
    char* args[] = {argv[0]};
    return QTest::qExec(&t, 1, args);
}
#include "viewer_shot.moc"
