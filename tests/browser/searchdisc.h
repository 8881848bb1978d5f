#pragma once
// A small disc for the search tests: a catalogue whose Latin names, stroke counts and drug names
// tell the search's clauses apart, and the window's pictures.
#include "jpeg/jpegencoder.h"
#include "mdbwriter/mdbwriter.h"
#include "pewriter/picturelibraries.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

// id, dl, xl, ym, bh, ld, wm, tm. The ids are not in row order: the query sorts by them.
inline const QList<QList<QVariant>>& SearchDiscRecords() {
    static const QList<QList<QVariant>> r = {
        {1, "根茎类", "根类", "人参", 2, "Panax ginseng", "w1", "0001T"},
        {2, "根茎类", "根类", "黄芪", 11, "Astragalus", "w2", "0002T"},
        {4, "花类", "花", "红花", 6, "Carthamus", "w4", "0004T"},
        {3, "根茎类", "茎类", "红参", 6, "Panax rubra", "w3", "0003T"},
        {5, "花类", "花", "O'Brien花", 12, "O'Brienia", "w5", "0005T"},
        {6, "果实类", "果", "山楂", 12, "Crataegus", "w6", "0006T"},
    };
    return r;
}

inline QByteArray SearchDiscJpeg(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return EncodeJpeg(image, 80);
}

// Writes db.mdb, the picture libraries and the annotation page of 人参 (w1) into `dir`.
inline void WriteSearchDisc(const QString& dir) {
    QDir(dir).mkpath(QStringLiteral("Property"));
    for (const char* page : {"Property/w1.htm", "sx.htm"}) {
        QFile f(QDir(dir).filePath(QLatin1String(page)));
        if (f.open(QIODevice::WriteOnly)) f.write("<html><body>page</body></html>");
    }
    WriteCatalogueMdb(QDir(dir).filePath(QStringLiteral("db.mdb")), SearchDiscRecords());
    QMap<QString, QByteArray> p;
    p[QStringLiteral("bgImage")] = SearchDiscJpeg(798, 598, QColor(230, 220, 190));
    p[QStringLiteral("mainbg")] = SearchDiscJpeg(304, 352, QColor(40, 40, 90));
    for (int i = 1; i <= 5; ++i)
        p[QStringLiteral("A%1").arg(i)] = SearchDiscJpeg(3, 60 + i, Qt::white);
    for (const QList<QVariant>& r : SearchDiscRecords())
        p[QStringLiteral("A") + r[7].toString()] = SearchDiscJpeg(120, 90, QColor(200, 60, 40));
    WritePictureLibraries(dir, p);
}
