#pragma once
// A disc's editable source folder, as `kestrova-disc build` reads it:
//   catalogue.csv            the catalogue (see cataloguecsv.h)
//   pictures/                pictures by name: NAME.jpg kept as it is, NAME.png (or another format) encoded
//   Property/, cy/           annotation and key-point pages, UTF-8 HTML
//   sx.htm, xz.htm           the fallback pages, UTF-8 HTML
//   face.txt, author.txt     the preface texts, UTF-8
//   music/                   first.mid, Splash.mid, main.mid, end.mid (each as NAME.mid, or as a score
//                            NAME.score that the build renders), chimes.wav (else the kit's own chime)
//   Color.ini                optional, copied as it is
//   disc.ini                 optional: [Build] DrawMissingPictures=yes (the kit draws what pictures/ lacks)
//   art/specimens.csv        optional: ym,kind,colour,shade for the drawn photographs
#include "disc/cataloguecsv.h"

#include <QColor>
#include <QHash>
#include <QString>

struct TSpecimenHint {
    QString Kind;
    QColor Colour, Shade;
};

struct TDiscSource {
    QString Dir;
    QList<TCatalogueRow> Catalogue;
    bool DrawMissingPictures = false;
    QHash<QString, TSpecimenHint> Specimens; // by drug name
};

// Throws Exception for a missing folder, a bad catalogue or a bad specimens list.
TDiscSource ReadDiscSource(const QString& dir);
