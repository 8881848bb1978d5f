#pragma once
// The contact sheet of the transition styles: every style at a quarter, half and three quarters
// of its run, on a landscape and a portrait picture, labelled with its number and name.
#include <QImage>

// The two sample pictures, drawn (no content needed): a landscape and a portrait one.
QImage SampleLandscape(int width, int height);
QImage SamplePortrait(int width, int height);

QImage TransitionContactSheet();
