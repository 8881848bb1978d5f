#include "midi/chime.h"

#include <cmath>

std::vector<float> ChimeSound(int sampleRate) {
    // Two strikes, G6 then E6 (notes of the pentatonic scale), each a bell of inharmonic partials
    // that fade at their own rates, the high ones first.
    struct TPartial {
        double Ratio, Level, Decay;
    };
    static const TPartial partials[] = {
        {1.0, 1.0, 3.2}, {2.0, 0.45, 5.0}, {2.76, 0.3, 7.5}, {5.4, 0.12, 12.0}};
    struct TStrike {
        double Hz, At, Level;
    };
    static const TStrike strikes[] = {{1568.0, 0.0, 0.8}, {1318.5, 0.16, 1.0}};
    const double seconds = 0.9;
    std::vector<float> out(size_t(seconds * sampleRate));
    double peak = 0;
    std::vector<double> v(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / sampleRate;
        for (const TStrike& s : strikes) {
            const double u = t - s.At;
            if (u < 0) continue;
            const double attack = std::min(1.0, u / 0.002);
            for (const TPartial& p : partials)
                v[i] += s.Level * p.Level * attack * std::exp(-u * p.Decay) *
                        std::sin(2 * M_PI * s.Hz * p.Ratio * u);
        }
        // A short fade at the very end, so the file does not stop with a click.
        const double tail = seconds - t;
        if (tail < 0.05) v[i] *= tail / 0.05;
        peak = std::max(peak, std::fabs(v[i]));
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(v[i] / peak * 0.7);
    return out;
}
