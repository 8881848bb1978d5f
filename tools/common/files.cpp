/*
 * Reads, copies and writes whole files, and can hold a read to one folder. ReadFileIn, CopyFileIn
 * and ReadWholeFile all go through Read, which opens first and then checks the open descriptor, so
 * the file checked is the file read. LeadsOutside and FileProblem judge by path without opening,
 * and return text, empty when they have nothing to report, where Read throws. The size cap holds
 * for reads into memory, not for copies.
 */
#include "common/files.h"

#include "platform/errors/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path with every link resolved, empty when it cannot be resolved (it does not exist).
QString Resolved(const QString& path) {
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer)) return {};
    return QFile::decodeName(buffer);
}

// Both paths must already be resolved. The added slash keeps out siblings: under /a/disc,
// /a/disc/x passes but /a/disc2/x does not. A root of / already ends in one.
bool Within(const QString& root, const QString& resolved) {
    return resolved == root || resolved.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

// Where an open descriptor's file really lies.
QString OpenedPath(int fd) {
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    // readlink adds no closing zero, so n alone marks the end of the text.
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return QFile::decodeName(QByteArray(buffer, int(n)));
}

QString TooLarge(qint64 size) {
    return QStringLiteral("it holds %1 bytes, more than the %2 MiB the kit reads of one file")
        .arg(size)
        .arg(KMaxFileBytes / (1024 * 1024));
}

// Closes the descriptor on every way out of Read, throws included.
struct TDescriptor {
    int Fd = -1;
    ~TDescriptor() {
        if (Fd >= 0) ::close(Fd);
    }
};

// Reads `path`, or copies it to `target` when one is given; `root` empty for a file that may lie
// anywhere.
QByteArray Read(const QString& root, const QString& path, const QString& target = {}) {
    auto fail = [&](const QString& why) {
        return Exception(QStringLiteral("cannot read %1: %2").arg(path, why));
    };
    QString realRoot;
    if (!root.isEmpty()) {
        realRoot = Resolved(root);
        if (realRoot.isEmpty()) throw fail(QStringLiteral("its folder %1 does not exist").arg(root));
    }
    TDescriptor d;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, before fstat can refuse
    // it.
    d.Fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (d.Fd < 0) throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(d.Fd, &st) != 0) throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) throw fail(QStringLiteral("it is not a regular file"));
    if (!realRoot.isEmpty()) {
        // The descriptor still names the opened file if a link in the path is switched meanwhile.
        // When both lookups come back empty, Within is false and the read is refused.
        QString real = OpenedPath(d.Fd);
        if (real.isEmpty()) real = Resolved(path);
        if (!Within(realRoot, real))
            throw fail(QStringLiteral("it leads outside %1 (to %2)").arg(root, real));
    }
    char chunk[65536];
    // The target is truncated only after the source has passed its checks, so a refused source
    // leaves it alone.
    if (!target.isEmpty()) {
        const QString dir = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(dir)) throw Exception(QStringLiteral("cannot create %1").arg(dir));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        for (;;) {
            const ssize_t n = ::read(d.Fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw fail(QString::fromLocal8Bit(std::strerror(errno)));
            if (n == 0) break;
            if (out.write(chunk, n) != n)
                throw Exception(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        }
        // QFile buffers, so a full disk may show only here.
        if (!out.flush())
            throw Exception(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        return {};
    }
    if (st.st_size > KMaxFileBytes) throw fail(TooLarge(st.st_size));
    // The size a file claims is only a hint (files of /proc claim none): read to the end, capped.
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    for (;;) {
        const ssize_t n = ::read(d.Fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0) break;
        // Tested before the append, so the buffer never passes the cap; exactly KMaxFileBytes is
        // still accepted.
        if (bytes.size() + n > KMaxFileBytes) throw fail(TooLarge(bytes.size() + n));
        bytes.append(chunk, qsizetype(n));
    }
    return bytes;
}

} // namespace

QString LeadsOutside(const QString& root, const QString& path) {
    const QString realRoot = Resolved(root), real = Resolved(path);
    // Empty also when either path does not resolve, so it is no proof that the file lies inside.
    if (realRoot.isEmpty() || real.isEmpty() || Within(realRoot, real)) return {};
    return real;
}

QString FileProblem(const QString& root, const QString& path, qint64 cap) {
    const QString real = Resolved(path);
    // This comes before LeadsOutside, which is silent about a missing path. A dangling link
    // resolves to nothing too, and isSymLink tells the two apart.
    if (real.isEmpty())
        return QFileInfo(path).isSymLink() ? QStringLiteral("it is a link that leads nowhere")
                                           : QStringLiteral("it does not exist");
    const QString outside = LeadsOutside(root, path);
    if (!outside.isEmpty()) return QStringLiteral("it leads outside %1 (to %2)").arg(root, outside);
    struct stat st {};
    if (::stat(QFile::encodeName(real).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file");
    if (st.st_size > cap) return TooLarge(st.st_size);
    return {};
}

QByteArray ReadFileIn(const QString& root, const QString& path) {
    return Read(root, path);
}

void CopyFileIn(const QString& root, const QString& path, const QString& target) {
    (void)Read(root, path, target);
}

// The empty root skips the folder check; the regular-file test and the cap still apply.
QByteArray ReadWholeFile(const QString& path) {
    return Read(QString(), path);
}

// Writes in place, unlike WriteFileAtomically, so a failure can leave the file cut short.
void WriteWholeFile(const QString& path, const QByteArray& bytes) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) throw Exception(QStringLiteral("cannot create %1").arg(dir));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw Exception(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
}
