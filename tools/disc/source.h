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
//   disc.ini                 optional: [Build] DrawMissingPictures=yes (the kit draws what pictures/ lacks),
//                            CountStrokes=no (an empty bh is stored empty, not counted), KitChime=no
//                            (no chimes.wav unless music/ has one), AllowMissing=yes (a disc that lacks
//                            what the program needs is built all the same), EmptyPictureKeys,
//                            EmptyNames, EmptyPageStems, SplitCategories (see TCatalogueAllowances),
//                            UnroutedPictureKeys=yes (a tm no library can be told from);
//                            [Pages] Charset=NAME and PAGE=NAME (see TPageCharsets)
//   art/specimens.csv        optional: ym,kind,colour,shade for the drawn photographs
#include "disc/cataloguecsv.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <memory>

class TIniFile;

struct TSpecimenHint {
    QString Kind;
    QColor Colour, Shade;
};

// The charsets pages are written in. Without a [Pages] section every page becomes GBK with the
// kit's declaration. With one, each page keeps the form of its own declarations, which are set to
// its charset: the one its path names (Property/w001.htm=big5, the path without regard to case),
// else Charset (else gbk); "none" writes GBK and declares nothing.
struct TPageCharsets {
    bool Kept = false;
    QString Default;
    QString For(const QString& path) const; // "" for none
    std::shared_ptr<const TIniFile> Ini;    // disc.ini
};

struct TDiscSource {
    QString Dir;
    QList<TCatalogueRow> Catalogue;
    bool DrawMissingPictures = false;
    bool CountStrokes = true;
    bool KitChime = true;
    bool AllowMissing = false;
    bool UnroutedPictureKeys = false; // a tm whose number cannot be read: the record has no photograph
    TPageCharsets PageCharsets;
    QHash<QString, TSpecimenHint> Specimens; // by drug name
};

// Throws Exception for a missing folder, a bad catalogue or a bad specimens list.
TDiscSource ReadDiscSource(const QString& dir);
