/*
 * Runs the helper program on a database file and turns its stdout stream into a verdict or a
 * table. CheckDatabase and ReadTable first test the file with RequireFile, then RunReader collects
 * the helper's output under a time and a size limit, and only the complete output goes to
 * ParseCheckStream or ParseTableStream. Both parse through TStreamReader, which moves one position
 * forward and throws at the first byte that does not fit. Failures leave as Exception, so a caller
 * gets a whole result or none.
 */
#include "platform/jet/readerclient.h"

#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"
#include "platform/fs/helperfile.h"
#include "platform/jet/reader/protocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

namespace {
// Milliseconds, shared by the whole process; RunReader adds its allowance for the file's size on
// top.
int GBaseTimeLimitMs = 5000;

[[noreturn]] void Unreadable(const QString& file, const QString& why) {
    throw Exception(QStringLiteral("The database '%1' cannot be read: %2.").arg(file, why));
}

// Reads the helper's stream, every length checked against what is left.
class TStreamReader {
public:
    // Keeps references, not copies: the data and the file name must outlive the reader.
    TStreamReader(const QByteArray& data, const QString& file) : FData(data), FFile(file) {}

    bool AtEnd() const { return FPos == FData.size(); }
    // Casts whatever byte comes, known tag or not; the callers compare the result and reject the
    // rest.
    jetreader::TTag Tag() {
        Need(1);
        return jetreader::TTag(FData[FPos++]);
    }
    // Put together byte by byte, so the position needs no alignment: 01 02 00 00 gives 1 + 2 * 256
    // = 513.
    quint32 U32() {
        Need(4);
        const auto* p = reinterpret_cast<const uchar*>(FData.constData() + FPos);
        FPos += 4;
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    // A UTF-8 text (names, messages).
    QString Text() {
        // KNull has no meaning here: as a length it is simply checked against the bytes left, like
        // any other.
        const quint32 length = U32();
        Need(length);
        const QByteArrayView bytes(FData.constData() + FPos, qsizetype(length));
        FPos += qsizetype(length);
        if (!bytes.isValidUtf8()) Malformed();
        return QString::fromUtf8(bytes);
    }
    // A value (UTF-16LE, or NULL) straight into the rows.
    void Value(TRowSet& rows, int column) {
        // KNull must be tested before Need, which would take it for a length of nearly 4 GiB. A
        // length of 0 is an empty text, not NULL.
        const quint32 length = U32();
        if (length == jetreader::KNull) {
            rows.AppendNull(column);
            return;
        }
        Need(length);
        if (!rows.AppendUtf16Le(column, FData.constData() + FPos, length)) Malformed();
        FPos += qsizetype(length);
    }
    // Compares at the start of the data and sets the position outright, so it must be the first
    // call on a reader.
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
        // Any number can arrive here; one that matches no case leaves the switch and ends as
        // malformed data.
        const auto code = jetreader::TError(U32());
        const QString detail = Text();
        // An error record must be the last thing in the stream, so this is checked before its
        // message is believed.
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
    // Compares with what is left instead of adding to the position, so no length can overflow the
    // sum. As qint64, a u32 length stays positive up to its largest value.
    void Need(qint64 n) const {
        if (n < 0 || FData.size() - FPos < n) Malformed();
    }
    const QByteArray& FData;
    const QString& FFile;
    qsizetype FPos = 0;
};

// Runs the helper and returns what it wrote, or throws for a helper that could not run, crashed, ran
// out of time or wrote far more than the file could hold.
QByteArray RunReader(const QString& file, const QStringList& arguments) {
    const QString program = ReaderProgram();
    if (program.isEmpty())
        throw Exception(QStringLiteral("The database reader %1 is not installed.")
                            .arg(QLatin1String(jetreader::KProgram)));
    const qint64 size = QFileInfo(file).size();
    // Whole steps of 4 MiB count: a 10 MiB file gives 5000 + 2 * 1000 = 7000 ms.
    const qint64 limitMs = GBaseTimeLimitMs + size / (4 << 20) * 1000;
    // No file yields more than a small multiple of its size as text; a reader that goes on is looping.
    const qint64 cap = 64 * qint64(size) + (16 << 20);

    QProcess process;
    process.setProgram(program);
    // The helper is told a limit 5 s longer than ours (12 s for 7000 ms), so the loop below
    // normally gives up first and can name the reason.
    process.setArguments(
        QStringList{QLatin1String(jetreader::KTimeLimit), QString::number(limitMs / 1000 + 5)} + arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // With stderr discarded, stdout is the only pipe that has to be drained.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(limitMs)))
        throw Exception(QStringLiteral("The database reader %1 could not be started: %2")
                            .arg(program, process.errorString()));

    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // The wait after the kill lets the process end before the QProcess is destroyed, but holds the
    // caller for 2 s at most.
    const auto stop = [&process] {
        process.kill();
        process.waitForFinished(2000);
    };
    while (process.state() != QProcess::NotRunning) {
        const qint64 remaining = limitMs - clock.elapsed();
        if (remaining <= 0) {
            stop();
            // Rounded up to whole seconds, so a limit of 1500 ms is reported as 2 s and a short
            // one never as 0 s.
            Unreadable(file, QStringLiteral("its reader did not finish within the time limit of %1 s")
                                 .arg((limitMs + 999) / 1000));
        }
        // Waits a second at most, so the clock is looked at again even when the helper stays
        // silent. The result does not matter: the loop tests state, time and size itself.
        process.waitForReadyRead(int(std::min<qint64>(remaining, 1000)));
        out += process.readAllStandardOutput();
        // Tested after each read, so a helper that writes without end is stopped while its output
        // is still bounded.
        if (out.size() > cap) {
            stop();
            Unreadable(file, QStringLiteral("its reader sent far more data than the file holds"));
        }
    }
    // Takes what arrived between the last read in the loop and the end of the process; without it
    // the tail, with the End record, could be lost.
    out += process.readAllStandardOutput();
    // Comes before the exit code, which means nothing after a crash.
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

// The one stream accepted is exactly 18 bytes: 4 of magic, 9 of Info and 5 of End with a row count
// of 0.
void ParseCheckStream(const QByteArray& data, const QString& file) {
    TStreamReader in(data, file);
    in.Magic();
    const jetreader::TTag tag = in.Tag();
    if (tag == jetreader::TTag::Error) in.Error(QString());
    if (tag != jetreader::TTag::Info) in.Malformed();
    in.U32(); // version
    in.U32(); // tables
    // The operands read the stream as they are evaluated, so their order is the order of the
    // fields.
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
    // Ties n to the number of columns asked for before it sizes anything or controls a loop.
    if (n != quint32(columns.size())) in.Malformed();
    TReaderTable result;
    for (quint32 i = 0; i < n; ++i)
        result.Columns << in.Text();
    // The names must come back in the order asked; letter case may differ, and the result keeps
    // the helper's spelling.
    for (quint32 i = 0; i < n; ++i)
        if (result.Columns[i].compare(columns[i], Qt::CaseInsensitive) != 0) in.Malformed();
    result.Rows = TRowSet(int(n));
    // Each turn uses up at least the tag byte, so the loop ends at End, at Error or with a throw
    // when the data runs out.
    for (;;) {
        tag = in.Tag();
        if (tag == jetreader::TTag::Row) {
            for (quint32 i = 0; i < n; ++i)
                in.Value(result.Rows, int(i));
        } else if (tag == jetreader::TTag::End) {
            // The End record must agree with the rows received: after three Row records it has to
            // say 3, with no byte behind it.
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

TReaderTable ReadTable(const QString& file, const QString& table, const QStringList& columns) {
    RequireFile(file);
    const QByteArray out =
        RunReader(file, QStringList{QLatin1String(jetreader::KRead), file, table} + columns);
    return ParseTableStream(out, file, table, columns);
}
