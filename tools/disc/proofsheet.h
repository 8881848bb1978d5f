#pragma once
// `kestrova-disc check --report FILE.html`: a proof sheet to look at in a browser. One row per
// record in catalogue order (the photograph's thumbnail, the names, the stroke count, links to both
// pages on the disc, and the record's problems in red), then the fixed pictures of the screens, and
// the problems of the disc as a whole. One file: the thumbnails are inline, nothing is fetched.
#include "disc/check.h"

#include <QString>

// Writes the sheet for the disc in `dir` as `check` found it. Throws Exception when the file cannot
// be written.
void WriteProofSheet(const QString& dir, const TCheckResult& result, const QString& file,
                     bool showProgress = false);
