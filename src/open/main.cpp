// kestrova-open [FOLDER]: opens a disc folder (a mounted disc, or a folder a disc was copied to) in
// Kestrova, or without one the sample disc installed beside it; the menu entry, a file manager's
// "Open with" and its "用 Kestrova 打开" run it. The program takes no command line and
// reads the current directory, so this changes to the folder and replaces itself with the program,
// found beside this launcher. A folder that holds no catalogue (db.mdb) is refused with a message
// box (and a line on stderr), and the program is not started.
#include "platform/controls/commandline.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Says why nothing was opened: on stderr always, and in a message box when there is a screen to
// show it on (a file manager has no terminal to read).
int Refuse(int argc, char** argv, const QString& message, bool onStderr = true) {
    if (onStderr) std::fprintf(stderr, "kestrova-open: %s\n", message.toLocal8Bit().constData());
    if (HasDisplay()) {
        QApplication app(argc, argv);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrova"), message, QMessageBox::Ok);
        box.exec();
    }
    return 1;
}

// The program matches its file names without regard to case, so the launcher does too.
bool HoldsCatalogue(const QDir& dir) {
    const QStringList names = dir.entryList(QDir::Files | QDir::Readable | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(QLatin1String("db.mdb"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

const char KHelp[] =
    "Usage: kestrova-open [FOLDER]\n"
    "Opens a Kestrova disc folder (a mounted disc, or a folder a disc was copied to; a file:\n"
    "URL too) in the program; without one, the sample disc installed with it. A folder without\n"
    "db.mdb is refused.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: the program's own once started; 1 for a folder refused; 2 for a wrong call.\n"
    "See kestrova-open(1).\n";

QString OurFolder() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return QString();
    self[n] = 0;
    return QFileInfo(QString::fromLocal8Bit(self)).absolutePath();
}

QString ProgramBesideUs() {
    const QString folder = OurFolder();
    return folder.isEmpty() ? QStringLiteral("kestrova") : folder + QStringLiteral("/kestrova");
}

// The sample disc of the installation this launcher belongs to (share/kestrova/disc beside bin/),
// or nothing where there is none (a build tree).
QString SampleDisc() {
    const QString folder = OurFolder();
    if (folder.isEmpty()) return QString();
    const QFileInfo disc(folder + QLatin1Char('/') + QStringLiteral(KESTROVA_SAMPLE_DISC));
    return disc.isDir() ? disc.absoluteFilePath() : QString();
}
} // namespace

int main(int argc, char** argv) {
    if (const int status = commandline::AnswerHelpOrVersion(argc, argv, "kestrova-open", KHelp); status >= 0)
        return status;
    // FOLDER, or -- FOLDER for one whose name starts with a dash; none for the sample disc (a
    // desktop entry's %f is left out when it is started from the menu).
    const int at = argc > 1 && std::strcmp(argv[1], "--") == 0 ? 2 : 1;
    if (at == 1 && argc > 1 && argv[1][0] == '-' && argv[1][1] != 0)
        return commandline::WrongCall("kestrova-open", "unknown option", argv[1]);
    const QString sample = argc == at ? SampleDisc() : QString();
    if (argc != at + 1 && sample.isEmpty()) {
        const int status = commandline::WrongCall("kestrova-open",
                                                  argc <= at ? "missing the FOLDER to open"
                                                             : "takes one FOLDER, but was also given",
                                                  argc <= at ? nullptr : argv[at + 1]);
        Refuse(
            argc, argv,
            QStringLiteral("用法：kestrova-open 光盘文件夹\n（打开一个含有 db.mdb 的 Kestrova 光盘文件夹）"),
            false);
        return status;
    }
    if (commandline::RefuseWithoutDisplay()) return 1;
    QString folder = sample.isEmpty() ? QString::fromLocal8Bit(argv[at]) : sample;
    // Some file managers pass a URL even for a local folder.
    if (folder.startsWith(QLatin1String("file:"))) folder = QUrl(folder).toLocalFile();
    const QFileInfo info(folder);
    if (!info.isDir()) return Refuse(argc, argv, QStringLiteral("“%1”不是文件夹。").arg(folder));
    const QString path = info.absoluteFilePath();
    if (!HoldsCatalogue(QDir(path)))
        return Refuse(argc, argv,
                      QStringLiteral("“%1”不是 Kestrova 光盘文件夹：其中没有 db.mdb。\n"
                                     "请打开光盘本身或复制光盘得到的文件夹。")
                          .arg(QDir::toNativeSeparators(path)));
    if (chdir(QFile::encodeName(path).constData()) != 0)
        return Refuse(
            argc, argv,
            QStringLiteral("无法进入“%1”：%2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // As a shell's cd would: PWD names the folder too.
    qputenv("PWD", QFile::encodeName(path));
    const QByteArray program = QFile::encodeName(ProgramBesideUs());
    execl(program.constData(), program.constData(), static_cast<char*>(nullptr));
    return Refuse(argc, argv,
                  QStringLiteral("无法启动 %1：%2")
                      .arg(QString::fromLocal8Bit(program), QString::fromLocal8Bit(std::strerror(errno))));
}
