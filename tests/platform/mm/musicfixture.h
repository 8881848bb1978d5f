#pragma once
// Shared by the sound tests: MIDI and WAV fixtures made by our own writers, offline rendering, and
// sox's verdict on the result.
#include "midi/midiwriter.h"
#include "midi/wavewriter.h"
#include "platform/mm/soundengine.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

// A tune of `quarters` quarter notes at 120 a minute (half a second each) on channel 0, each
// sounding for its whole quarter, flute and a drum on every beat.
inline QByteArray TuneBytes(int quarters, int format = 1) {
    TMidiFile file(480, format);
    TMidiTrack& t = file.AddTrack();
    t.Tempo(0, 500000);
    t.Program(0, 0, 73);
    static const int scale[] = {69, 72, 74, 76, 79, 81};
    for (int i = 0; i < quarters; ++i) {
        t.Note(uint32_t(i * 480), 470, 0, scale[i % 6], 100);
        t.Note(uint32_t(i * 480), 120, 9, 37, 90);
    }
    t.End(uint32_t(quarters * 480));
    return file.Bytes();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A sine tone as a WAV file.
inline QByteArray ToneWave(double hz, double seconds, float amplitude, int rate = 22050,
                           bool stereo = false) {
    std::vector<float> l(size_t(seconds * rate));
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = amplitude * float(std::sin(2 * M_PI * hz * double(i) / rate));
    return WaveBytes16(l, stereo ? l : std::vector<float>(), rate);
}

struct TAudio {
    std::vector<float> Left, Right;
    size_t Frames() const { return Left.size(); }
    void Render(TSoundEngine& engine, int frames) {
        const size_t at = Left.size();
        Left.resize(at + size_t(frames));
        Right.resize(at + size_t(frames));
        engine.Render(frames, Left.data() + at, Right.data() + at);
    }
    float Peak(size_t from = 0, size_t to = SIZE_MAX) const {
        float p = 0;
        for (size_t i = from; i < std::min(to, Frames()); ++i)
            p = std::max({p, std::fabs(Left[i]), std::fabs(Right[i])});
        return p;
    }
};

// sox's statistics of a sound file: "Length (seconds)", "RMS amplitude", "Maximum amplitude", ...
inline QHash<QString, double> SoxStat(const QStringList& input) {
    QProcess sox;
    sox.start(QStringLiteral("sox"), input + QStringList{"-n", "stat"});
    QHash<QString, double> out;
    if (!sox.waitForFinished(30000)) return out;
    const QString text = QString::fromLocal8Bit(sox.readAllStandardError());
    static const QRegularExpression line(QStringLiteral("^([A-Za-z ()]+?)\\s*:\\s*(-?[0-9.]+)\\s*$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out.insert(m.captured(1).simplified(), m.captured(2).toDouble());
    }
    return out;
}
