#pragma once
// `kestrova-disc build SOURCE OUT`: a complete disc folder from the editable sources described in
// source.h. The disc is assembled in a folder beside OUT and put in OUT's place only when complete,
// so a failed build never leaves half a disc behind.
#include <QString>
#include <QStringList>

struct TBuildReport {
    int Records = 0;
    int Pictures = 0; // in the four libraries
    int Drawn = 0;    // of them, drawn by the kit
    int Pages = 0;
    QStringList Warnings; // what the disc lacks; `kestrova-disc check` will report it too
};

// Throws Exception for sources that cannot make a disc (a bad catalogue, text without a GBK code,
// a picture that is not one, a Color.ini value out of range, an OUT that is something else).
// With `showProgress`, large catalogues show their progress on standard error (common/progress.h).
TBuildReport BuildDisc(const QString& sourceDir, const QString& outDir, bool showProgress = false);

// The music and text files every disc holds.
QStringList DiscMusicFiles(); // first.mid, Splash.mid, main.mid, end.mid
QStringList DiscTextFiles();  // face.txt, author.txt
