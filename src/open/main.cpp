// kestrova-open FOLDER: opens a disc folder (a mounted disc, or a folder a disc was copied to) in
// Kestrova; the file manager's "用 Kestrova 打开" runs it. The program takes no command line and
// reads the current directory, so this changes to the folder and replaces itself with the program,
// found beside this launcher. A folder that holds no catalogue (db.mdb) is refused with a message
// box (and a line on stderr), and the program is not started.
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
int Refuse(int argc, char** argv, const QString& message) {
    std::fprintf(stderr, "kestrova-open: %s\n", message.toLocal8Bit().constData());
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

QString ProgramBesideUs() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return QStringLiteral("kestrova");
    self[n] = 0;
    return QFileInfo(QString::fromLocal8Bit(self)).absolutePath() + QStringLiteral("/kestrova");
}
} // namespace

int main(int argc, char** argv) {
    // Without a display the toolkit would abort; say what is missing instead, before it starts.
    if (const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        (platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland")) &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("Kestrova needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set\n",
                   stderr);
        return 1;
    }
    if (argc != 2)
        return Refuse(
            argc, argv,
            QStringLiteral("用法：kestrova-open 光盘文件夹\n（打开一个含有 db.mdb 的 Kestrova 光盘文件夹）"));
    QString folder = QString::fromLocal8Bit(argv[1]);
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
