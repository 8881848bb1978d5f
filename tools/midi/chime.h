#pragma once
// The sample disc's chime: a short bell sound of our own, synthesised.
#include <vector>

// Mono samples -1..1 at `sampleRate`, a little under a second.
std::vector<float> ChimeSound(int sampleRate);
