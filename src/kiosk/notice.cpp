// kestrova-kiosk-notice: the kiosk session's helper (see packaging/kestrova-kiosk.in).
//   --setting FILE FALLBACK   prints the disc folder FILE names (FALLBACK when it names none); a
//                             faulty or unreadable FILE: what was wrong on stderr, exit status 2
//   --wait-setting FILE FALLBACK  returns at once when FILE is sound; otherwise shows what is wrong
//                             with it full-screen (and on stderr), reads it again every few seconds
//                             and ends once it is mended
//   --wait DISC               returns at once when DISC holds a catalogue (db.mdb); otherwise shows
//                             "请放入光盘" and the folder full-screen, looks again every few seconds
//                             (KESTROVA_KIOSK_RECHECK, 3 s) and ends once the disc is there
//   --say SECONDS TITLE [TEXT] shows TITLE (and TEXT) full-screen for SECONDS
// The screens are the program's: a black backdrop, its brush-script face and its crimson.
#include "kioskconf.h"
#include "platform/controls/commandline.h"
#include "platform/controls/fonts.h"
#include "platform/controls/stage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {
void Say(const QString& line) {
    std::fprintf(stderr, "kestrova-kiosk: %s\n", line.toLocal8Bit().constData());
}

// The program matches file names without regard to case, so the kiosk does too.
bool HoldsCatalogue(const QString& folder) {
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir()) return false;
    const QStringList names = dir.entryList(QDir::Files | QDir::Readable | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(QLatin1String("db.mdb"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

int Seconds(const char* name, int fallback) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

// The full-screen notice: TITLE large in the intro's brush script, TEXT below it.
QWidget* Notice(const QString& title, const QString& text) {
    auto* w = new QWidget(nullptr, Qt::FramelessWindowHint);
    w->setWindowTitle(QStringLiteral("Kestrova"));
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::black);
    w->setPalette(p);
    w->setCursor(Qt::BlankCursor);
    auto* layout = new QVBoxLayout(w);
    layout->addStretch(3);
    auto* big = new QLabel(title);
    big->setObjectName(QStringLiteral("title"));
    big->setFont(FormFont(QStringLiteral("华文行楷"), 56));
    big->setStyleSheet(QStringLiteral("color: rgb(240, 35, 122);"));
    big->setAlignment(Qt::AlignCenter);
    layout->addWidget(big);
    layout->addSpacing(24);
    auto* small = new QLabel(text);
    small->setObjectName(QStringLiteral("text"));
    small->setFont(FormFont(QStringLiteral("宋体"), 20));
    small->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
    small->setAlignment(Qt::AlignCenter);
    small->setTextFormat(Qt::PlainText);
    small->setWordWrap(true);
    layout->addWidget(small);
    layout->addStretch(4);
    // The whole screen, as the program's stage fills it, with or without a window manager.
    ShowStageFilled(w);
    return w;
}

int Usage() {
    Say(QStringLiteral(
        "usage: kestrova-kiosk-notice --setting FILE FALLBACK | --wait-setting FILE FALLBACK | --wait DISC | "
        "--say SECONDS TITLE [TEXT]"));
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--setting")) {
        if (argc != 4) return Usage();
        const TKioskSetting s = ReadKioskSetting(
            QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), qEnvironmentVariable("HOME"));
        if (!s.Ok) {
            Say(s.Error);
            return 2;
        }
        std::printf("%s\n", s.Disc.toLocal8Bit().constData());
        return 0;
    }
    const bool wait = mode == QLatin1String("--wait") && argc == 3;
    const bool say = mode == QLatin1String("--say") && (argc == 4 || argc == 5);
    const bool setting = mode == QLatin1String("--wait-setting") && argc == 4;
    if (!wait && !say && !setting) return Usage();
    const QString disc = wait ? QString::fromLocal8Bit(argv[2]) : QString();
    if (wait && HoldsCatalogue(disc)) return 0;
    const QString file = setting ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString fallback = setting ? QString::fromLocal8Bit(argv[3]) : QString();
    const auto read = [&] { return ReadKioskSetting(file, fallback, qEnvironmentVariable("HOME")); };
    TKioskSetting fault;
    if (setting && (fault = read()).Ok) return 0;
    if (commandline::RefuseWithoutDisplay()) return 1;
    PrepareFontConfiguration();
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    QTimer timer;
    if (setting) {
        Say(fault.Error);
        QWidget* notice = Notice(QStringLiteral("展台设置有误"), fault.Error);
        auto* text = notice->findChild<QLabel*>(QStringLiteral("text"));
        QObject::connect(&timer, &QTimer::timeout, &app, [&, text] {
            const TKioskSetting now = read();
            if (now.Ok) {
                app.quit();
            } else if (now.Error != fault.Error) {
                fault = now;
                Say(fault.Error);
                text->setText(fault.Error);
            }
        });
        timer.start(Seconds("KESTROVA_KIOSK_RECHECK", 3) * 1000);
    } else if (wait) {
        Say(QStringLiteral("no disc in %1 (no db.mdb there): waiting for it").arg(disc));
        Notice(QStringLiteral("请放入光盘"), QDir::toNativeSeparators(disc));
        QObject::connect(&timer, &QTimer::timeout, &app, [&] {
            if (HoldsCatalogue(disc)) app.quit();
        });
        timer.start(Seconds("KESTROVA_KIOSK_RECHECK", 3) * 1000);
    } else {
        bool ok = false;
        const int seconds = QString::fromLocal8Bit(argv[2]).toInt(&ok);
        if (!ok || seconds < 0) return Usage();
        Notice(QString::fromLocal8Bit(argv[3]), argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString());
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    }
    return app.exec();
}
