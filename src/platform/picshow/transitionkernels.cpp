// The vector kernels of the motion and blend families, with the plain code they must match: the
// nearest-neighbour line scaler and the byte blend. The level in use is detected once and can be
// lowered for tests (LimitKernels).
#include "platform/picshow/transitionparts.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace picshow {
namespace detail {
namespace {

// The vector kernels the processor offers: 2 AVX2, 1 SSSE3, 0 none.
int DetectKernels() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    return __builtin_cpu_supports("avx2") ? 2 : __builtin_cpu_supports("ssse3") ? 1 : 0;
#else
    return 0;
#endif
}
// Zero until its initialiser runs, so a blend or scale called earlier, from another file's static
// initialiser, takes the plain path and still gets the same pixels.
int GKernels = DetectKernels();

} // namespace

// Picks for each of n output pixels the source pixel under its centre: n = 4 over total = 8 gives
// 1, 3, 5, 7, and n = 8 over total = 4 gives 0, 0, 1, 1, 2, 2, 3, 3. The product is taken in 64
// bits so that wide lines cannot overflow. total must be at least 1; n of zero or less leaves
// empty tables, and ScaleLine then writes nothing.
void TLineScale::Set(int n, int total) {
    SourceWidth = total;
    Xs.resize(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        Xs[std::size_t(i)] = std::min(total - 1, int((2ll * i + 1) * total / (2ll * n)));
    // Only full groups of eight get an entry; the kernels leave the last n % 8 pixels to the plain
    // loop.
    const int groups = n / 8;
    GroupBase.resize(std::size_t(groups));
    GroupIndex.resize(std::size_t(groups));
    // Xs never decreases, so last minus first is the span of a group. If no span reaches 16, two
    // loaded vectors cover every group and the whole line can take the cheaper kernel.
    int widest = 0;
    for (int g = 0; g < groups; ++g)
        widest = std::max(widest, Xs[std::size_t(g) * 8 + 7] - Xs[std::size_t(g) * 8]);
    Narrow = widest < 16;
    const int reach = Narrow ? 16 : 32;
    for (int g = 0; g < groups; ++g) {
        const int base = Xs[std::size_t(g) * 8];
        // A kernel loads all `reach` pixels from base on, whether it uses them or not, so they
        // must lie inside the source line. With total = 100 and a reach of 16, base 84 still fits
        // and base 85 does not. The mark -1 sends such a group through Xs pixel by pixel.
        const bool fits = Xs[std::size_t(g) * 8 + 7] - base < reach && base + reach <= total;
        GroupBase[std::size_t(g)] = fits ? base : -1;
        for (int k = 0; k < 8; ++k)
            GroupIndex[std::size_t(g)][std::size_t(k)] = Xs[std::size_t(g) * 8 + k] - base;
    }
}

namespace {
void ScaleLinePlain(Px* dst, const Px* src, const TLineScale& m, int from) {
    const int* xs = m.Xs.data();
    const int n = int(m.Xs.size());
    for (int i = from; i < n; ++i)
        dst[i] = src[xs[i]];
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The permute looks only at the low three bits of an index, so both vectors are permuted with the
// same indices and bit 3 then chooses between them. Index 11 (8 + 3) takes lane 3 of the second
// vector. The shift by 28 moves bit 3 to the sign bit, which is the one blendv tests.
__attribute__((target("avx2"))) void ScaleLineAvx2Narrow(Px* dst, const Px* src, const TLineScale& m) {
    const int groups = int(m.GroupBase.size());
    for (int g = 0; g < groups; ++g) {
        const int base = m.GroupBase[std::size_t(g)];
        Px* out = dst + g * 8;
        if (base < 0) {
            for (int k = 0; k < 8; ++k)
                out[k] = src[m.Xs[std::size_t(g) * 8 + std::size_t(k)]];
            continue;
        }
        const __m256i idx =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m.GroupIndex[std::size_t(g)].data()));
        const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(idx, 28));
        const auto* p = reinterpret_cast<const __m256i*>(src + base);
        const __m256 v0 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p), idx));
        const __m256 v1 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p + 1), idx));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_castps_si256(_mm256_blendv_ps(v0, v1, bit3)));
    }
    // The up to seven pixels after the last full group.
    ScaleLinePlain(dst, src, m, groups * 8);
}

__attribute__((target("avx2"))) void ScaleLineAvx2(Px* dst, const Px* src, const TLineScale& m) {
    // Two loads per group instead of four when every index is below 16.
    if (m.Narrow) return ScaleLineAvx2Narrow(dst, src, m);
    const int groups = int(m.GroupBase.size());
    for (int g = 0; g < groups; ++g) {
        const int base = m.GroupBase[std::size_t(g)];
        Px* out = dst + g * 8;
        if (base < 0) {
            for (int k = 0; k < 8; ++k)
                out[k] = src[m.Xs[std::size_t(g) * 8 + std::size_t(k)]];
            continue;
        }
        const __m256i idx =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m.GroupIndex[std::size_t(g)].data()));
        // Bits 3 and 4 of an index pick one of the four loaded vectors, its low bits the lane.
        const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(idx, 28));
        // The same trick for bit 4, one place further from the sign bit. Index 21 (16 + 5) has bit
        // 4 set and bit 3 clear, so it ends up with lane 5 of v2.
        const __m256 bit4 = _mm256_castsi256_ps(_mm256_slli_epi32(idx, 27));
        const auto* p = reinterpret_cast<const __m256i*>(src + base);
        const __m256 v0 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p), idx));
        const __m256 v1 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p + 1), idx));
        const __m256 v2 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p + 2), idx));
        const __m256 v3 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p + 3), idx));
        const __m256 lo = _mm256_blendv_ps(v0, v1, bit3), hi = _mm256_blendv_ps(v2, v3, bit3);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_castps_si256(_mm256_blendv_ps(lo, hi, bit4)));
    }
    ScaleLinePlain(dst, src, m, groups * 8);
}
#endif
} // namespace

// Writes one pixel per entry of m.Xs; src must hold the `total` pixels that Set was given. Level 1
// has no scaler of its own and runs the plain loop.
void ScaleLine(Px* dst, const Px* src, const TLineScale& m) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (GKernels >= 2) return ScaleLineAvx2(dst, src, m);
#endif
    ScaleLinePlain(dst, src, m, 0);
}

namespace {
// out = (a * (128 - k) + b * k + 64) / 128 per byte, for k in 1..127, where b is a second image or,
// with ConstB, one pixel repeated. Seven-bit weights let the x86 kernels multiply and add byte
// pairs in one instruction; every kernel computes exactly this, so frames are the same everywhere.
inline std::uint8_t LerpByte(unsigned a, unsigned b, unsigned k) {
    // Adding 64, half the divisor, rounds to nearest: a = 200, b = 100, k = 32 gives (19200 + 3200
    // + 64) >> 7 = 175. The largest sum is 255 * 128 + 64 = 32704, which shifts down to 255, so
    // the cast loses nothing.
    return std::uint8_t((a * (128 - k) + b * k + 64) >> 7);
}

template <bool ConstB>
void LerpScalar(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t from,
                std::size_t n, int k) {
    // i counts from the start of the image even when a kernel has done the first `from` bytes, so
    // i % 4 still picks the right channel of the repeated pixel.
    for (std::size_t i = from; i < n; ++i)
        out[i] = LerpByte(a[i], ConstB ? b[i % 4] : b[i], unsigned(k));
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
template <bool ConstB>
__attribute__((target("avx2"))) void LerpAvx2(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b,
                                              std::size_t n, int k) {
    // Each 16-bit weight holds 128 - k in its low byte and k in its high byte, the order in which
    // the unpacks below interleave a and b. maddubs reads the weights as signed bytes, so both
    // must stay at or below 127; this is why k = 0 and k = 128 must not get here.
    const __m256i weights = _mm256_set1_epi16(short((k << 8) | (128 - k)));
    const __m256i half = _mm256_set1_epi16(64);
    __m256i cb = _mm256_setzero_si256();
    if constexpr (ConstB) {
        std::uint32_t c;
        std::memcpy(&c, b, 4);
        cb = _mm256_set1_epi32(int(c));
    }
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = ConstB ? cb : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        // The unpacks and the pack both work within 128-bit halves, so the pack undoes the
        // interleaving and the bytes come out in order. Pair sums reach at most 32640, and 32704
        // with the rounding, so the signed 16-bit arithmetic never saturates.
        __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(va, vb), weights);
        __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(va, vb), weights);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, half), 7);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, half), 7);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    LerpScalar<ConstB>(out, a, b, i, n, k);
}

template <bool ConstB>
__attribute__((target("ssse3"))) void LerpSsse3(std::uint8_t* out, const std::uint8_t* a,
                                                const std::uint8_t* b, std::size_t n, int k) {
    // Same weight layout and same limits on k as in LerpAvx2, with 16 bytes per step.
    const __m128i weights = _mm_set1_epi16(short((k << 8) | (128 - k)));
    const __m128i half = _mm_set1_epi16(64);
    __m128i cb = _mm_setzero_si128();
    if constexpr (ConstB) {
        std::uint32_t c;
        std::memcpy(&c, b, 4);
        cb = _mm_set1_epi32(int(c));
    }
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = ConstB ? cb : _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        __m128i lo = _mm_maddubs_epi16(_mm_unpacklo_epi8(va, vb), weights);
        __m128i hi = _mm_maddubs_epi16(_mm_unpackhi_epi8(va, vb), weights);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 7);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    LerpScalar<ConstB>(out, a, b, i, n, k);
}
#endif

template <bool ConstB>
void Lerp(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n, int k) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (GKernels >= 2) return LerpAvx2<ConstB>(out, a, b, n, k);
    if (GKernels == 1) return LerpSsse3<ConstB>(out, a, b, n, k);
#endif
    LerpScalar<ConstB>(out, a, b, 0, n, k);
}
} // namespace

// Weight k runs from 0 (all a) to 128 (all b); a null b means the single pixel `colour`. The two
// ends are plain copies, both because they are cheaper and because the kernels cannot hold a
// weight of 128. They use memcpy, so out must not overlap the image being copied.
void Blend(const Px* a, const Px* b, Px colour, int k, std::size_t pixels, Px* out) {
    if (k <= 0) {
        std::memcpy(out, a, pixels * sizeof(Px));
    } else if (k >= 128) {
        if (b)
            std::memcpy(out, b, pixels * sizeof(Px));
        else
            std::fill(out, out + pixels, colour);
    } else if (b) {
        Lerp<false>(reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<const std::uint8_t*>(a),
                    reinterpret_cast<const std::uint8_t*>(b), pixels * sizeof(Px), k);
    } else {
        Lerp<true>(reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<const std::uint8_t*>(a),
                   reinterpret_cast<const std::uint8_t*>(&colour), pixels * sizeof(Px), k);
    }
}

} // namespace detail

// Never raises the level above what the processor has, and returns the level now in force: asking
// for 5 gives 2 with AVX2 and 1 with SSSE3 alone. A large value therefore undoes an earlier limit.
int LimitKernels(int level) {
    detail::GKernels = std::clamp(level, 0, detail::DetectKernels());
    return detail::GKernels;
}

} // namespace picshow
