/*
 * Decodes a WAV image held in memory into two float channels at the caller's rate, and computes a
 * built-in chime in the same form. The reader walks the chunks to learn the format and find the
 * samples, rejects what it cannot decode, then resamples, fetching one sample at a time from the
 * raw bytes. Nothing here keeps state between calls. Both entry points need a positive sample
 * rate, since they divide by it or by a step derived from it.
 */
#include "platform/mm/wavefile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Holds at most four bytes, so 64-bit values are read as two halves.
uint32_t Le(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// One sample clipped to -1..1 (so that interpolating between two cannot overflow), from a little-endian frame
// position already checked to lie in the data.
float Sample(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            float f;
            const uint32_t u = Le(p, 4);
            memcpy(&f, &u, 4);
            // Clamping would let a NaN through, so non-finite samples become silence.
            return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
        }
        double d;
        const uint64_t u = uint64_t(Le(p, 4)) | uint64_t(Le(p + 4, 4)) << 32;
        memcpy(&d, &u, 8);
        return std::isfinite(d) ? float(std::clamp(d, -1.0, 1.0)) : 0.0f;
    }
    switch (bits) {
    case 8:
        // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
        return (int(p[0]) - 128) / 128.0f;
    case 16:
        return int16_t(Le(p, 2)) / 32768.0f;
    case 24:
        // The shift moves the 24-bit sign into bit 31: 0xFFFFFF becomes 0xFFFFFF00, which is -256,
        // or -1 on the 24-bit scale.
        return int32_t(Le(p, 3) << 8) / 2147483648.0f;
    default:
        return int32_t(Le(p, 4)) / 2147483648.0f;
    }
}
} // namespace

std::optional<TSoundBuffer> ReadWaveSound(const QByteArray& bytes, int sampleRate) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t n = size_t(bytes.size());
    if (n < 12 || memcmp(p, "RIFF", 4) != 0 || memcmp(p + 8, "WAVE", 4) != 0) return std::nullopt;
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    for (size_t pos = 12; pos + 8 <= n;) {
        const uint8_t* id = p + pos;
        size_t len = Le(p + pos + 4, 4);
        const size_t body = pos + 8;
        if (!memcmp(id, "fmt ", 4)) {
            if (len < 16 || len > n - body) return std::nullopt;
            format = int(Le(p + body, 2));
            channels = int(Le(p + body + 2, 2));
            rate = Le(p + body + 4, 4);
            bits = int(Le(p + body + 14, 2));
            if (format == 0xFFFE && len >= 40) format = int(Le(p + body + 24, 2)); // the sub-format
        } else if (!memcmp(id, "data", 4)) {
            // Recorders that never finished their header leave a length past the end: take what is there.
            data = p + body;
            // The walk ends here, so a format chunk placed after the data is not seen and the file
            // is refused.
            dataSize = std::min(len, n - body);
            break;
        }
        if (len > n - body) return std::nullopt;
        // Chunks are padded to an even length: a body of 5 bytes moves the position by 6.
        pos = body + len + (len & 1);
    }
    const bool isFloat = format == 3;
    if (!data || (format != 1 && !isFloat) || channels < 1 || channels > 16 || rate < 1000 || rate > 768000)
        return std::nullopt;
    if (isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return std::nullopt;
    const size_t frameBytes = size_t(channels) * size_t(bits / 8);
    // An incomplete last frame is dropped.
    const size_t inFrames = dataSize / frameBytes;
    if (inFrames == 0) return std::nullopt;

    // Linear interpolation to the engine's rate: good enough for a chime.
    const double step = double(rate) / sampleRate;
    // The last output frame must not pass the last input frame: 100 frames at 22050 Hz going to
    // 44100 give step 0.5 and 199 frames, the last one at input 99.
    const size_t outFrames = std::min<size_t>(size_t(std::floor((inFrames - 1) / step)) + 1,
                                              size_t(KMaxSoundSeconds) * sampleRate);
    TSoundBuffer out;
    out.Left.resize(outFrames);
    out.Right.resize(outFrames);
    // Mono reads its only channel for both sides.
    const int second = channels > 1 ? 1 : 0;
    for (size_t i = 0; i < outFrames; ++i) {
        const double at = i * step;
        const size_t a = std::min(size_t(at), inFrames - 1);
        // At the last input frame both neighbours are the same, so nothing past the data is read.
        const size_t b = std::min(a + 1, inFrames - 1);
        const float t = float(at - double(a));
        const uint8_t* fa = data + a * frameBytes;
        const uint8_t* fb = data + b * frameBytes;
        const int w = bits / 8;
        const float la = Sample(fa, bits, isFloat), lb = Sample(fb, bits, isFloat);
        const float ra = Sample(fa + second * w, bits, isFloat), rb = Sample(fb + second * w, bits, isFloat);
        out.Left[i] = std::clamp(la + (lb - la) * t, -1.0f, 1.0f);
        out.Right[i] = std::clamp(ra + (rb - ra) * t, -1.0f, 1.0f);
    }
    return out;
}

TSoundBuffer DefaultSound(int sampleRate) {
    // Two bell-like notes a fifth apart, the second a little later, each fading fast.
    const double seconds = 0.45;
    const size_t frames = size_t(seconds * sampleRate);
    TSoundBuffer out;
    out.Left.resize(frames);
    out.Right.resize(frames);
    const double notes[2][2] = {{1046.5, 0.0}, {1568.0, 0.08}};
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        double v = 0;
        for (const auto& note : notes) {
            const double u = t - note[1];
            if (u < 0) continue;
            // A 4 ms ramp from zero keeps the note from starting with a click.
            const double attack = std::min(1.0, u / 0.004);
            const double envelope = attack * std::exp(-u * 9.0);
            v +=
                envelope * (std::sin(2 * M_PI * note[0] * u) + 0.3 * std::sin(2 * M_PI * note[0] * 2.76 * u));
        }
        // Each note peaks below 1.3, so two together stay under 0.65 after scaling and need no
        // clamp.
        out.Left[i] = out.Right[i] = float(0.25 * v);
    }
    return out;
}
