// The WAV reader on arbitrary bytes: nothing, or a stereo sound of finite samples within -1..1 and no
// longer than the longest sound it plays.
#include "platform/mm/wavefile.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto sound =
        ReadWaveSound(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), 44100);
    if (!sound) return 0;
    if (sound->Left.size() != sound->Right.size() || sound->Left.empty()) __builtin_trap();
    if (sound->Left.size() > size_t(KMaxSoundSeconds) * 44100) __builtin_trap();
    for (size_t i = 0; i < sound->Left.size(); ++i)
        if (!(std::fabs(sound->Left[i]) <= 1.0f) || !(std::fabs(sound->Right[i]) <= 1.0f)) __builtin_trap();
    return 0;
}
