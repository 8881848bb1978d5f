#include "platform/jet/readerclient.h"

#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"
#include "platform/fs/helperfile.h"
#include "platform/jet/reader/protocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
int GBaseTimeLimitMs = 5000;

[[noreturn]] void Unreadable(const QString& file, const QString& why) {
    throw Exception(QStringLiteral("The database '%1' cannot be read: %2.").arg(file, why));
}

// Reads the helper's stream, every length checked against what is left.
class TStreamReader {
public:
    TStreamReader(const QByteArray& data, const QString& file) : FData(data), FFile(file) {}

    bool AtEnd() const { return FPos == FData.size(); }
    jetreader::TTag Tag() {
        Need(1);
        return jetreader::TTag(FData[FPos++]);
    }
    quint32 U32() {
        Need(4);
        const auto* p = reinterpret_cast<const uchar*>(FData.constData() + FPos);
        FPos += 4;
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    // A UTF-8 text (names, messages).
    QString Text() {
        const quint32 length = U32();
        Need(length);
        const QByteArrayView bytes(FData.constData() + FPos, qsizetype(length));
        FPos += qsizetype(length);
        if (!bytes.isValidUtf8()) Malformed();
        return QString::fromUtf8(bytes);
    }
    // A value (UTF-16LE, or NULL) straight into the rows.
    void Value(TRowSet& rows, int column) {
        const quint32 length = U32();
        if (length == jetreader::KNull) {
            rows.AppendNull(column);
            return;
        }
        Need(length);
        if (!rows.AppendUtf16Le(column, FData.constData() + FPos, length)) Malformed();
        FPos += qsizetype(length);
    }
    void Magic() {
        constexpr qsizetype n = sizeof jetreader::KMagic;
        Need(n);
        if (QByteArrayView(FData.constData(), n) != QByteArrayView(jetreader::KMagic, n)) Malformed();
        FPos = n;
    }
    [[noreturn]] void Malformed() const {
        Unreadable(FFile, QStringLiteral("its reader sent malformed data"));
    }

    // An error record: the reader's verdict on the file.
    [[noreturn]] void Error(const QString& table) {
        const auto code = jetreader::TError(U32());
        const QString detail = Text();
        if (!AtEnd()) Malformed();
        switch (code) {
        case jetreader::TError::NotADatabase:
            throw Exception(QStringLiteral("Unrecognized database format '%1'.").arg(FFile));
        case jetreader::TError::NoSuchTable:
            throw Exception(
                QStringLiteral("The Microsoft Jet database engine cannot find the input table or query "
                               "'%1'. Make sure it exists and that its name is spelled correctly.")
                    .arg(table));
        case jetreader::TError::NoSuchColumn:
            throw Exception(
                QStringLiteral("The column '%1' does not exist in the table '%2'.").arg(detail, table));
        case jetreader::TError::Damaged:
            throw Exception(
                QStringLiteral("The database '%1' is damaged and cannot be read (%2).").arg(FFile, detail));
        case jetreader::TError::NotText:
            throw Exception(
                QStringLiteral("The column '%1' of the table '%2' holds no text, numbers or dates and "
                               "cannot be read.")
                    .arg(detail, table));
        }
        Malformed();
    }

private:
    void Need(qint64 n) const {
        if (n < 0 || FData.size() - FPos < n) Malformed();
    }
    const QByteArray& FData;
    const QString& FFile;
    qsizetype FPos = 0;
};

qint64 TimeLimitMs(qint64 size) {
    return GBaseTimeLimitMs + size / (4 << 20) * 1000;
}

// No file yields more than a small multiple of its size as text; a reader that goes on is looping.
qint64 OutputCap(qint64 size) {
    return 64 * size + (16 << 20);
}

QStringList ReaderArguments(qint64 limitMs, const QStringList& arguments) {
    return QStringList{QLatin1String(jetreader::KTimeLimit), QString::number(limitMs / 1000 + 5)} + arguments;
}

// The file as it is now: a run read ahead counts only for the very file it read.
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = -1;
    timespec Modified{};
    bool operator==(const TFileStamp& o) const {
        return Device == o.Device && Inode == o.Inode && Size == o.Size &&
               Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec;
    }
};

std::optional<TFileStamp> StampOf(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return std::nullopt;
    return TFileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// A reader started ahead of the call that needs its answer.
struct TReadAhead {
    QString Program;
    QStringList Arguments;
    TFileStamp Stamp;
    qint64 Cap = 0;
    qint64 LimitMs = 0;
    pid_t Pid = -1;
    int Out = -1;
    // The reader's end, once it has been collected (its output waits in the pipe).
    std::optional<int> Status;

    // Collects a reader that has ended, so that one never asked for is no zombie meanwhile. One
    // collected by someone else is gone, and its end unknown.
    void Collect() {
        if (Pid <= 0) return;
        int status = 0;
        const pid_t done = ::waitpid(Pid, &status, WNOHANG);
        if (done == Pid) Status = status;
        if (done == Pid || (done < 0 && errno == ECHILD)) Pid = -1;
    }

    ~TReadAhead() {
        if (Out >= 0) ::close(Out);
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }

    // What the reader wrote, when it ran to its end and exited with status 0 within the time limit
    // and the cap; nothing otherwise (the reader is then stopped).
    std::optional<QByteArray> Finish() {
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        char buffer[65536];
        for (;;) {
            const qint64 remaining = LimitMs - clock.elapsed();
            if (remaining <= 0) return std::nullopt;
            pollfd p{Out, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(std::min<qint64>(remaining, 1000)));
            if (ready < 0 && errno != EINTR) return std::nullopt;
            if (ready <= 0) continue;
            const ssize_t n = ::read(Out, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) return std::nullopt;
            if (n == 0) break;
            out.append(buffer, n);
            if (out.size() > Cap) return std::nullopt;
        }
        ::close(Out);
        Out = -1;
        while (!Status) {
            Collect();
            if (Status) break;
            if (Pid <= 0 || clock.elapsed() >= LimitMs) return std::nullopt;
            ::usleep(500);
        }
        if (!WIFEXITED(*Status) || WEXITSTATUS(*Status) != 0) return std::nullopt;
        return out;
    }
};

std::vector<std::unique_ptr<TReadAhead>>& ReadsAhead() {
    // Whatever was read ahead and never asked for is stopped at exit.
    static std::vector<std::unique_ptr<TReadAhead>> reads;
    return reads;
}

void StartReadAhead(const QString& file, const QStringList& arguments) {
    const QString program = ReaderProgram();
    const std::optional<TFileStamp> stamp = StampOf(file);
    if (program.isEmpty() || !stamp) return;
    auto ahead = std::make_unique<TReadAhead>();
    ahead->Program = program;
    ahead->LimitMs = TimeLimitMs(stamp->Size);
    ahead->Arguments = ReaderArguments(ahead->LimitMs, arguments);
    ahead->Stamp = *stamp;
    ahead->Cap = OutputCap(stamp->Size);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    // Room for a catalogue's rows, so the reader runs to its end before anyone reads them.
    ::fcntl(pipeFds[0], F_SETPIPE_SZ, 1 << 20);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> args{path};
    for (const QString& a : ahead->Arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (failed != 0) {
        ::close(pipeFds[0]);
        return;
    }
    ahead->Pid = pid;
    ahead->Out = pipeFds[0];
    ReadsAhead().push_back(std::move(ahead));
}

// The answer of a reader started ahead with the same program and arguments for the file as it still
// is, taken once; nothing when there is none or it did not run cleanly to its end.
std::optional<QByteArray> TakeReadAhead(const QString& program, const QStringList& arguments,
                                        const QString& file) {
    auto& reads = ReadsAhead();
    for (const std::unique_ptr<TReadAhead>& r : reads)
        r->Collect();
    const auto it = std::find_if(reads.begin(), reads.end(), [&](const std::unique_ptr<TReadAhead>& r) {
        return r->Program == program && r->Arguments == arguments;
    });
    if (it == reads.end()) return std::nullopt;
    const std::unique_ptr<TReadAhead> ahead = std::move(*it);
    reads.erase(it);
    std::optional<QByteArray> out = ahead->Finish();
    // Changed meanwhile, the file is read again.
    if (out && StampOf(file) != std::optional<TFileStamp>(ahead->Stamp)) return std::nullopt;
    return out;
}

// Runs the helper and returns what it wrote, or throws for a helper that could not run, crashed, ran
// out of time or wrote far more than the file could hold. The answer of a reader started ahead for
// the same question is taken when it ran cleanly; anything else is asked again here, so that every
// failure is found, and reported, as it is without one.
QByteArray RunReader(const QString& file, const QStringList& arguments) {
    const QString program = ReaderProgram();
    if (program.isEmpty())
        throw Exception(QStringLiteral("The database reader %1 is not installed.")
                            .arg(QLatin1String(jetreader::KProgram)));
    const qint64 size = QFileInfo(file).size();
    const qint64 limitMs = TimeLimitMs(size);
    const qint64 cap = OutputCap(size);
    const QStringList fullArguments = ReaderArguments(limitMs, arguments);
    if (std::optional<QByteArray> ahead = TakeReadAhead(program, fullArguments, file)) return *ahead;

    QProcess process;
    process.setProgram(program);
    process.setArguments(fullArguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(limitMs)))
        throw Exception(QStringLiteral("The database reader %1 could not be started: %2")
                            .arg(program, process.errorString()));

    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    const auto stop = [&process] {
        process.kill();
        process.waitForFinished(2000);
    };
    while (process.state() != QProcess::NotRunning) {
        const qint64 remaining = limitMs - clock.elapsed();
        if (remaining <= 0) {
            stop();
            Unreadable(file, QStringLiteral("its reader did not finish within the time limit of %1 s")
                                 .arg((limitMs + 999) / 1000));
        }
        process.waitForReadyRead(int(std::min<qint64>(remaining, 1000)));
        out += process.readAllStandardOutput();
        if (out.size() > cap) {
            stop();
            Unreadable(file, QStringLiteral("its reader sent far more data than the file holds"));
        }
    }
    out += process.readAllStandardOutput();
    if (process.exitStatus() == QProcess::CrashExit)
        Unreadable(file, QStringLiteral("its reader stopped unexpectedly"));
    if (process.exitCode() != 0)
        Unreadable(file, QStringLiteral("its reader failed (exit status %1)").arg(process.exitCode()));
    return out;
}

void RequireFile(const QString& file) {
    const QFileInfo info(file);
    // A database is taken only from the folder its path names (a disc's, for the catalogue): one
    // linked from elsewhere is not there, and is not opened.
    if (!info.isFile() || !LiesInside(file, info.absolutePath()))
        throw Exception(QStringLiteral("Could not find file '%1'.").arg(file));
    if (!info.isReadable())
        throw Exception(QStringLiteral("Cannot open the file '%1': permission denied.").arg(file));
}
} // namespace

QString ReaderProgram() {
    return FindHelperFile(QLatin1String(jetreader::KProgram), THelperKind::Program);
}

void SetReaderTimeLimit(int baseMilliseconds) {
    GBaseTimeLimitMs = baseMilliseconds;
}

void ParseCheckStream(const QByteArray& data, const QString& file) {
    TStreamReader in(data, file);
    in.Magic();
    const jetreader::TTag tag = in.Tag();
    if (tag == jetreader::TTag::Error) in.Error(QString());
    if (tag != jetreader::TTag::Info) in.Malformed();
    in.U32(); // version
    in.U32(); // tables
    if (in.Tag() != jetreader::TTag::End || in.U32() != 0 || !in.AtEnd()) in.Malformed();
}

TReaderTable ParseTableStream(const QByteArray& data, const QString& file, const QString& table,
                              const QStringList& columns) {
    TStreamReader in(data, file);
    in.Magic();
    jetreader::TTag tag = in.Tag();
    if (tag == jetreader::TTag::Error) in.Error(table);
    if (tag != jetreader::TTag::Header) in.Malformed();
    const quint32 n = in.U32();
    if (n != quint32(columns.size())) in.Malformed();
    TReaderTable result;
    for (quint32 i = 0; i < n; ++i)
        result.Columns << in.Text();
    for (quint32 i = 0; i < n; ++i)
        if (result.Columns[i].compare(columns[i], Qt::CaseInsensitive) != 0) in.Malformed();
    result.Rows = TRowSet(int(n));
    for (;;) {
        tag = in.Tag();
        if (tag == jetreader::TTag::Row) {
            for (quint32 i = 0; i < n; ++i)
                in.Value(result.Rows, int(i));
        } else if (tag == jetreader::TTag::End) {
            if (in.U32() != quint32(result.Rows.RowCount()) || !in.AtEnd()) in.Malformed();
            return result;
        } else if (tag == jetreader::TTag::Error) {
            in.Error(table);
        } else {
            in.Malformed();
        }
    }
}

void CheckDatabase(const QString& file) {
    RequireFile(file);
    ParseCheckStream(RunReader(file, {QLatin1String(jetreader::KCheck), file}), file);
}

void ReadAhead(const QString& file, const QString& table, const QStringList& columns) {
    // Only what the calls would hand to the reader: a file they refuse is not read.
    try {
        RequireFile(file);
    } catch (...) {
        return;
    }
    StartReadAhead(file, {QLatin1String(jetreader::KCheck), file});
    StartReadAhead(file, QStringList{QLatin1String(jetreader::KRead), file, table} + columns);
}

TReaderTable ReadTable(const QString& file, const QString& table, const QStringList& columns) {
    RequireFile(file);
    const QByteArray out =
        RunReader(file, QStringList{QLatin1String(jetreader::KRead), file, table} + columns);
    return ParseTableStream(out, file, table, columns);
}
