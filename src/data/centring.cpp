#include "data/centring.h"

int CentreOffset(int outer, int inner) {
    const int d = outer - inner;
    if (d % 2 == 0) return d / 2;
    // d / 2 is k + 0.5: take whichever of k and k + 1 is even.
    const int k = d >= 0 ? d / 2 : -((1 - d) / 2); // floor(d / 2)
    return k % 2 == 0 ? k : k + 1;
}
