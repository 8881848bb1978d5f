#pragma once
// `kestrova-disc check DIR`: everything on a disc the program would trip over, one finding a line:
// photographs missing from their library or not sound JPEG images, pages missing for a record (the
// fallback would show), fixed pictures missing from library 1, music and texts missing, texts that
// are not valid GBK, Color.ini values out of range, and catalogue rows the tree would split.
#include <QList>
#include <QString>
#include <QStringList>

// A catalogue record as the program reads it.
struct TCheckedRecord {
    int Number = 0; // 1-based, in id order
    QString Dl, Xl, Ym, Bh, Ld, Wm, Tm;
    QString Label() const {
        return QStringLiteral("record ") + QString::number(Number) + QStringLiteral(" (") + Ym + u')';
    }
};

struct TCheckFinding {
    int Record = 0;  // the record it belongs to (its Number), 0 for none
    QString Picture; // the fixed picture it belongs to, if any
    QString Text;
};

struct TCheckResult {
    QList<TCheckedRecord> Records;
    QList<TCheckFinding> Findings; // in a fixed order; empty for a sound disc
};

class TDataMod;
// Connects `dm` to the catalogue of the disc in `dir` as the program does at start-up, with the
// program's message box caught: its text is returned, empty when the connection was made.
QString ConnectDiscCatalogue(TDataMod& dm, const QString& dir);

// With `showProgress`, a large catalogue's progress goes to standard error.
TCheckResult CheckDiscInDetail(const QString& dir, bool showProgress = false);
// The findings' texts.
QStringList CheckDisc(const QString& dir);
