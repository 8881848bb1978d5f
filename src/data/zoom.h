#pragma once
// Fitting a photograph into the 320 x 376 box: reduced keeping its proportions, never enlarged.
#include <QSize>

// The reduction r of a W x H photograph; the fitted size is W x (1 - r) by H x (1 - r). Each ratio is
// kept in single precision, as the fit has always computed it.
float ZoomReductionOf(int width, int height);
// W x (1 - r) and H x (1 - r), the products in extended precision, each rounded half to even.
QSize ZoomedSize(int width, int height, float reduction);
// Nearest integer, an exact half going to the even neighbour.
int RoundHalfEven(long double value);
