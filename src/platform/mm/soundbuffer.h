#pragma once
#include <vector>

// A sound ready to mix: stereo at the engine's rate.
struct TSoundBuffer {
    std::vector<float> Left;
    std::vector<float> Right;
};
