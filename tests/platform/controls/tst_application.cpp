// The program takes no command line: neither the toolkit's own options (a mirrored layout, a style
// sheet read from a file) nor the web engine's switches (a remote debugging port) reach anything.
#include "platform/controls/application.h"

#include <QTest>

class TestApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandLineIgnored() {
        QCOMPARE(QCoreApplication::arguments(), QStringList{QStringLiteral("kestrova")});
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QVERIFY(qApp->styleSheet().isEmpty());
    }
};

int main(int argc, char** argv) {
    char program[] = "kestrova";
    char reverse[] = "-reverse";
    char sheet[] = "-stylesheet=/nonexistent.qss";
    char debugging[] = "--remote-debugging-port=9222";
    char* given[] = {program, reverse, sheet, debugging, nullptr};
    int count = 4;
    TApplication app(count, given);
    TestApplication t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_application.moc"
