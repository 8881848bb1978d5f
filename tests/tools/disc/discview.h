/*
 * Read takes the catalogue first, because the page stems and picture keys of its rows decide which
 * pages and pictures are looked up later. A failed lookup is stored as text under its key instead
 * of ending the run, so a damaged disc still gives a view. The picture lookups take no folder, so
 * they rely on OpenPictureLibraries having been called for this disc. Compare then checks two
 * views in both directions.
 */
#pragma once
// What the program reads from a disc, through its own readers, as one map from a key ("row 3",
// "Part2.DLL A0317T", "page of record 3", "first.mid") to the bytes or text read: two discs read
// the same when their maps are equal.
#include "art/scenes.h"
#include "data/datamod.h"
#include "data/pictures.h"
#include "data/textpages.h"
#include "disc/build.h"
#include "disc/check.h"
#include "disc/gbk.h"
#include "platform/errors/boxes.h"
#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"
#include "platform/fs/textfile.h"
#include "platform/jet/ado.h"
#include "platform/pe/resourcemodule.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

namespace discview {

using TView = QMap<QString, QByteArray>;

// A file that cannot be opened gives "(none)", while an empty one gives no bytes, so the two stay
// distinct in a comparison.
inline QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// A page as the browser decodes it.
inline QByteArray PageText(const QString& path) {
    if (!QFileInfo(path).isFile()) return "(none)";
    const QByteArray bytes = Bytes(path);
    const auto text = DecodePage(bytes, DeclaredCharsetAsWritten(bytes));
    return text ? text->toUtf8() : QByteArray("(undecodable)");
}

// `everyResource`: every picture of every module, not only those the program looks up.
inline TView Read(const QString& dir, bool everyResource = true) {
    TView v;
    TDataMod dm;
    if (const QString box = ConnectDiscCatalogue(dm, dir); !box.isEmpty()) v.insert("message", box.toUtf8());
    QStringList wms, tms;
    // Without a connection both lists stay empty, and only the fixed picture names and the files
    // not tied to a record are read.
    if (dm.ADOConn->Connected()) {
        dm.qryYM->Open();
        int n = 0;
        for (dm.qryYM->First(); !dm.qryYM->Eof(); dm.qryYM->Next()) {
            QStringList fields;
            for (int i = 0; i < 7; ++i)
                fields << dm.qryYM->Fields(i);
            // Rows are numbered in query order. An empty field keeps its separator: name 三七, 5, no
            // Latin name, stem w002 and no picture key end the row as "|三七|5||w002|".
            v.insert(QStringLiteral("row %1").arg(++n), fields.join(u'|').toUtf8());
            wms << dm.qryYM->Fields(5);
            tms << dm.qryYM->Fields(6);
        }
    }
    OpenPictureLibraries(dir);
    QStringList names = art::FixedPictureNames();
    for (const QString& tm : tms)
        names << "A" + tm;
    for (const QString& name : names) {
        try {
            const auto bytes = FindPictureResource(name);
            // The library number is part of the key, so a name looked up in another library shows
            // as a difference even if the bytes agree.
            v.insert(QStringLiteral("picture %1 (%2)").arg(name).arg(PictureLibraryIndex(name)),
                     bytes ? bytes->toByteArray() : QByteArray("(not loaded)"));
        } catch (const Exception& e) {
            v.insert("picture " + name, e.Message().toUtf8());
        }
    }
    if (everyResource)
        for (int i = 1; i <= 4; ++i)
            if (const TResourceModule* m = PictureLibrary(i))
                for (const TResourceInfo& r : m->Resources(u"jpeg"))
                    v.insert(PictureLibraryFileName(i) + " " + r.Name, r.Data.toByteArray());
    // Keyed by row and not by stem, since two records may share a stem such as w001 and the second
    // would overwrite the first.
    for (int i = 0; i < wms.size(); ++i) {
        v.insert(QStringLiteral("annotation of row %1").arg(i + 1),
                 PageText(AnnotationPagePath(dir, wms[i])));
        v.insert(QStringLiteral("key points of row %1").arg(i + 1), PageText(KeyPointsPagePath(dir, wms[i])));
    }
    for (const QString& page : {QStringLiteral("sx.htm"), QStringLiteral("xz.htm")})
        v.insert(page, PageText(AppFile(dir, page)));
    for (const QString& text : DiscTextFiles())
        v.insert(text, QFileInfo(AppFile(dir, text)).isFile()
                           ? StringsFromBytes(Bytes(AppFile(dir, text))).join(u'\n').toUtf8()
                           : QByteArray("(none)"));
    for (const QString& music : DiscMusicFiles() + QStringList{"chimes.wav"})
        v.insert(music, Bytes(AppFile(dir, music)));
    const THtmlBgColor c = ReadHtmlBgColor(dir);
    v.insert("colour", QStringLiteral("%1 %2 %3").arg(c.R).arg(c.G).arg(c.B).toUtf8());
    return v;
}

// Compares key by key, naming the first that differs.
inline void Compare(const TView& got, const TView& expected) {
    // The presence test comes first because reading an absent key from a const map yields an empty
    // value, which would pass for an empty file.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        QVERIFY2(got.contains(it.key()), qPrintable("missing: " + it.key()));
        QVERIFY2(got[it.key()] == it.value(),
                 qPrintable(it.key() + ": " + QString::fromUtf8(got[it.key()].left(200)) + " instead of " +
                            QString::fromUtf8(it.value().left(200))));
    }
    for (auto it = got.begin(); it != got.end(); ++it)
        QVERIFY2(expected.contains(it.key()), qPrintable("more: " + it.key()));
}

} // namespace discview
