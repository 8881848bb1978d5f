/*
 * Builds a complete WAV file in memory, a 44-byte header followed by interleaved 16-bit samples,
 * and SaveWave16 writes it out in one go. An empty right channel selects mono, which sets the
 * frame size and the rates in the header.
 */
#include "midi/wavewriter.h"

#include "platform/errors/exception.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace {
void Le(QByteArray& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
} // namespace

QByteArray WaveBytes16(const std::vector<float>& left, const std::vector<float>& right, int sampleRate) {
    const int channels = right.empty() ? 1 : 2;
    // In stereo the longer channel is cut to the shorter one.
    const size_t frames = right.empty() ? left.size() : std::min(left.size(), right.size());
    const uint32_t dataSize = uint32_t(frames * channels * 2);
    QByteArray out("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    Le(out, 36 + dataSize, 4);
    out.append("WAVEfmt ");
    Le(out, 16, 4);
    Le(out, 1, 2);
    Le(out, uint32_t(channels), 2);
    Le(out, uint32_t(sampleRate), 4);
    Le(out, uint32_t(sampleRate * channels * 2), 4);
    Le(out, uint32_t(channels * 2), 2);
    Le(out, 16, 2);
    out.append("data");
    Le(out, dataSize, 4);
    out.reserve(out.size() + int(dataSize));
    // Scaling by 32767 keeps the range symmetric: -1 becomes -32767, and 0.5 becomes 16384 after
    // rounding.
    const auto sample = [&](float v) {
        Le(out, uint32_t(uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)))), 2);
    };
    for (size_t i = 0; i < frames; ++i) {
        sample(left[i]);
        if (channels == 2) sample(right[i]);
    }
    return out;
}

void SaveWave16(const QString& path, const std::vector<float>& left, const std::vector<float>& right,
                int sampleRate) {
    QFile f(path);
    const QByteArray bytes = WaveBytes16(left, right, sampleRate);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
}
