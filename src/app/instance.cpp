#include "app/instance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {
QLocalServer* GServer = nullptr;

// The session the program shows in: the Wayland compositor when there is one (an X display beside
// it is its XWayland), else the X display.
QString SessionDisplay() {
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty()) return QStringLiteral("wayland-") + wayland;
    return QStringLiteral("x11-") + qEnvironmentVariable("DISPLAY");
}

QString ClaimPath() {
    QString name = SessionDisplay();
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('.')) c = QLatin1Char('_');
    // A socket's path is short (108 bytes): a long name (WAYLAND_DISPLAY as a path) by its digest.
    if (name.size() > 40)
        name = QString::fromLatin1(
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        dir = QDir::tempPath();
        name = QString::number(getuid()) + QLatin1Char('-') + name;
    }
    return QDir(dir).filePath(QStringLiteral("kestrova-") + name);
}

// Every window of the program comes up, the one that takes input (a modal screen or box) last.
// On Wayland the compositor lets a window take the focus only with an activation token: the one
// the later start was given by whatever started it (XDG_ACTIVATION_TOKEN), which the platform
// plugin spends on the next activation.
void ComeToTheFront(const QByteArray& token) {
    if (!token.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", token);
    QWidget* focus = QApplication::activeModalWidget();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (w->windowState() & Qt::WindowMinimized)
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        if (!focus) focus = w;
    }
    if (focus) {
        focus->activateWindow();
        if (QWindow* window = focus->windowHandle()) window->requestActivate();
    }
}

void Serve(const QString& path) {
    QLocalServer::removeServer(path);
    GServer = new QLocalServer(qApp);
    GServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!GServer->listen(path)) return;
    QObject::connect(GServer, &QLocalServer::newConnection, GServer, [] {
        while (QLocalSocket* s = GServer->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            // "front", and the later start's activation token after a space when it had one.
            QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
                if (!s->canReadLine()) return;
                const QByteArray line = s->readLine().trimmed();
                if (line != "front" && !line.startsWith("front ")) return;
                const QByteArray token = line.mid(6).trimmed();
                ComeToTheFront(token);
                s->write("ok\n");
                s->flush();
            });
        }
    });
}
} // namespace

bool ClaimDisplay() {
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))) return true;
    const QString path = ClaimPath();
    // Held for the whole run; a program that ended without letting go (a crash) holds it no longer.
    static QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    do {
        if (lock.tryLock(0)) {
            Serve(path);
            return true;
        }
        QLocalSocket other;
        other.connectToServer(path);
        if (other.waitForConnected(500)) {
            const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
            other.write("front " + token + "\n");
            other.flush();
            other.waitForReadyRead(2000);
            std::fprintf(stderr, "kestrova: Kestrova runs on this display already: brought to the front\n");
            return false;
        }
        QThread::msleep(100);
    } while (waited.elapsed() < 5000);
    // A program holds the display but does not answer: this one runs beside it rather than not at all.
    std::fprintf(stderr, "kestrova: the program holding this display (%s) does not answer: starting anyway\n",
                 qPrintable(path + QStringLiteral(".lock")));
    return true;
}
