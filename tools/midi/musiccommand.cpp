// kestrova-disc music OUTDIR [SCOREDIR]: a disc's music, one MIDI file for each score
// (first.score -> first.mid, ...), the sample disc's unless SCOREDIR is given, and its chime,
// chimes.wav.
#include "kestrova-disc/command.h"
#include "midi/chime.h"
#include "midi/musicscore.h"
#include "midi/wavewriter.h"
#include "platform/errors/exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

QString SampleSourceDir() {
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kestrova/examples/sample");
    // The installed folder counts only if catalogue.csv is in it; otherwise the content folder of
    // the source tree, fixed at build time, is used.
    if (QFileInfo(installed + QStringLiteral("/catalogue.csv")).isFile()) return QDir::cleanPath(installed);
    return QStringLiteral(KESTROVA_BUILD_SOURCE_DIR "/content");
}

int MusicCommand(const QStringList& args) {
    if (args.isEmpty() || args.size() > 2)
        throw Exception(QStringLiteral("usage: kestrova-disc music OUTDIR [SCOREDIR]"));
    const QString& out = args[0];
    const QString scores = args.size() > 1 ? args[1] : SampleSourceDir() + QStringLiteral("/music");
    if (!QDir().mkpath(out)) throw EFOpenError(QStringLiteral("Cannot create folder \"%1\"").arg(out));
    const QFileInfoList files = QDir(scores).entryInfoList({"*.score"}, QDir::Files, QDir::Name);
    if (files.isEmpty()) throw Exception(QStringLiteral("No scores (*.score) in \"%1\"").arg(scores));
    for (const QFileInfo& score : files) {
        QFile f(score.filePath());
        if (!f.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(score.filePath()));
        try {
            // Each score is saved before the next is read, so a failure leaves the earlier MIDI
            // files in place. Only the last suffix is replaced: "a.b.score" becomes "a.b.mid".
            ReadScore(QString::fromUtf8(f.readAll()))
                .Save(QDir(out).filePath(score.completeBaseName() + ".mid"));
        } catch (const EFOpenError&) {
            // A failed save already names its path, so it passes through unchanged instead of
            // getting the score's name in front.
            throw;
        } catch (const Exception& e) {
            throw Exception(score.fileName() + QStringLiteral(", ") + e.Message());
        }
    }
    // The empty second channel makes the file mono. Both rates must agree, or the chime would play
    // at the wrong pitch and speed.
    SaveWave16(QDir(out).filePath(QStringLiteral("chimes.wav")), ChimeSound(44100), {}, 44100);
    return 0;
}
