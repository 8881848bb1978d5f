#pragma once
// `kestrova-disc extract DISC SOURCE`: any disc the program can read, turned back into the source
// layout `build` reads (source.h), so that building it again gives a disc that reads the same: the
// catalogue as CSV (every row in id order, stroke counts as stored), every picture a record or a
// screen uses as its JPEG file (bytes unchanged), pages and texts in UTF-8 (each page's declared
// charset kept in disc.ini for the build to declare again), music, chime and Color.ini copied.
//
// What cannot be carried over (a picture no record uses or in a library the routing rule never
// looks in, a resource of another type, a page no record names, a file the kit does not know, a
// page or text that its charset cannot read back) is kept under SOURCE/extra/ as it was, and said.
// The disc is only read. SOURCE must not exist yet or be an empty folder; it is written beside
// itself and put in place when complete.
#include <QString>
#include <QStringList>

struct TExtractReport {
    int Records = 0;
    int Pictures = 0;
    int Pages = 0;
    QStringList Notes; // what went to extra/, what the build will refuse until mended; one line each
};

// Throws Exception for a DISC that is no folder, a SOURCE that is not empty or lies inside DISC (or
// DISC inside it), and files that cannot be written.
TExtractReport ExtractDisc(const QString& discDir, const QString& sourceDir, bool showProgress = false);
