#pragma once
// `kestrova-disc check DIR`: everything on a disc the program would trip over, one finding a line:
// photographs missing from their library or not sound JPEG images, pages missing for a record (the
// fallback would show), fixed pictures missing from library 1, music and texts missing, texts that
// are not valid GBK, Color.ini values out of range, and catalogue rows the tree would split.
#include <QString>
#include <QStringList>

// The findings, in a fixed order; empty for a sound disc.
QStringList CheckDisc(const QString& dir);
