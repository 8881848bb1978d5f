// The median of a bench's runs (the vector's order is changed).
#pragma once

#include <algorithm>
#include <vector>

inline double Median(std::vector<double>& runs) {
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}
