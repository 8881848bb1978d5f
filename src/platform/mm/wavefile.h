#pragma once
// Reading WAV files for the asynchronous sound call: PCM of 8 to 32 bits and floating point, one or
// more channels (the first two are heard), any rate, converted to the engine's stereo at its rate.
#include "platform/mm/soundbuffer.h"

#include <QByteArray>
#include <optional>

// Sounds are short; a longer file is heard for this long.
constexpr int KMaxSoundSeconds = 60;

// Nothing when the bytes are no WAV file this reader can play.
std::optional<TSoundBuffer> ReadWaveSound(const QByteArray& bytes, int sampleRate);
// The platform's default sound: a short two-note chime of our own.
TSoundBuffer DefaultSound(int sampleRate);
