/*
 * Turns a disc folder back into a source folder that the build can read. ExtractDisc checks the
 * two folders, lets TExtractor fill a work folder beside the target, and renames it into place at
 * the end. The catalogue rows are read first, because they decide which pictures and pages count
 * as used. The later steps mark the disc files they deal with, so a closing sweep can put the
 * remainder under extra/. What a step cannot carry over becomes a note in the report, and flags
 * gathered on the way end up as keys in disc.ini.
 */
#include "disc/extract.h"

#include "art/scenes.h"
#include "common/files.h"
#include "common/progress.h"
#include "common/terminal.h"
#include "data/datamod.h"
#include "data/pictures.h"
#include "data/textpages.h"
#include "disc/build.h"
#include "disc/cataloguecsv.h"
#include "disc/check.h"
#include "disc/gbk.h"
#include "disc/jpegcheck.h"
#include "kestrova-disc/command.h"
#include "platform/errors/boxes.h"
#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"
#include "platform/fs/textfile.h"
#include "platform/ini/inifile.h"
#include "platform/ini/strtoint.h"
#include "platform/jet/ado.h"
#include "platform/pe/resourcemodule.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

namespace {

// The most bytes a file system takes in one file name.
constexpr qsizetype KMaxNameBytes = 255;

// A resource name as one file name, followed by `suffix`. '/', '\\', '%', '~', and control
// characters become %XX (their UTF-8 bytes), a lone surrogate %uXXXX, "." and ".." are escaped
// whole and the empty name is "%", so distinct names give distinct files and each is read back by
// undoing the escapes. A name
// whose file name would be longer than a file system takes is cut and ends in "~" and 16 hex digits
// of its SHA-256, a "~" that no name that was not cut holds.
QString FileNameFor(const QString& name, const QString& suffix = {}) {
    // The name is built from whole pieces (a character, a surrogate pair or one escape) so that a
    // later cut falls between pieces and never inside an escape.
    QStringList pieces;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // A proper surrogate pair stays one piece: its halves have no UTF-8 form of their own, so
        // measuring or cutting them apart would spoil the character.
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            pieces.append(name.mid(i, 2));
            ++i;
        } else if (c.isSurrogate()) {
            // A lone surrogate cannot be written as UTF-8, so its code unit is spelled out: 0xD800
            // becomes "%uD800".
            pieces.append(QStringLiteral("%u") +
                          QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper());
        } else if (c == u'/' || c == u'\\' || c == u'%' || c == u'~' || c.unicode() < 0x20 ||
                   (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) {
            // One escape for each UTF-8 byte, so '/' gives "%2F" and U+0085, two bytes long, gives
            // "%C2%85".
            QString escaped;
            for (const char b : QString(c).toUtf8())
                escaped += QStringLiteral("%%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0')).toUpper();
            pieces.append(escaped);
        } else {
            pieces.append(QString(c));
        }
    }
    QString out = pieces.join(QString());
    // Only a name that is nothing but dots is touched here: ".." becomes "%2E%2E", while "a.b"
    // keeps its dot.
    if (out == "." || out == "..") out.replace(u'.', QStringLiteral("%2E"));
    if (out.isEmpty()) out = QStringLiteral("%"); // no escape gives a lone %
    // The limit counts UTF-8 bytes, not characters. With ".jpg" as suffix 251 bytes are left,
    // which is 83 Chinese characters of three bytes.
    const qsizetype room = KMaxNameBytes - suffix.toUtf8().size();
    if (out.toUtf8().size() > room) {
        // The hash covers the whole original name, not the escaped or cut one, so two long names
        // with the same beginning still get different endings.
        const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
        const QString tail =
            u'~' +
            QString::fromLatin1(QCryptographicHash::hash(utf16, QCryptographicHash::Sha256).toHex().left(16));
        out.clear();
        // The tail is 17 ASCII characters, so its length is also its byte count. With ".jpg" that
        // leaves 234 bytes for the pieces.
        qsizetype bytes = tail.size();
        for (const QString& p : pieces) {
            const qsizetype n = p.toUtf8().size();
            // Stops at the first piece that does not fit, even if a shorter one follows, so what
            // is kept is a true beginning of the name.
            if (bytes + n > room) break;
            out += p;
            bytes += n;
        }
        out += tail;
    }
    return out + suffix;
}

// Whether `name` + `suffix` can be a file name as it stands: no '/' or NUL, not "." or "..", and
// short enough. pictures/ takes such names as they are, since the build reads them back by name.
bool TakenAsFileName(const QString& name, const QString& suffix) {
    // The last test sends the name through UTF-8 and back. A lone surrogate does not survive that,
    // so such a name is refused here instead of being written under a changed one.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != "." &&
           name != ".." && (name + suffix).toUtf8().size() <= KMaxNameBytes &&
           QString::fromUtf8((name + suffix).toUtf8()) == name + suffix;
}

// Whether the program can tell no library from a record's picture key.
bool Unrouted(const QString& tm) {
    // The router answers by throwing, so the exception is the result here and the index itself is
    // of no interest. The "A" in front matches the way ExtractPictures forms the names it looks
    // for.
    try {
        (void)PictureLibraryIndex("A" + tm);
        return false;
    } catch (const Exception&) {
        return true;
    }
}

// Goes by the extension alone, in upper or lower case. Other files in the page folders are copied
// byte for byte, without decoding.
bool IsPage(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "htm" || suffix == "html";
}

// One catalogue row, held as the text the query returned. Id may be replaced after reading; the
// other fields go into the CSV unchanged. Tm is looked up as "A" + Tm among the pictures, and Wm
// leads to a record's two pages.
struct TRow {
    QString Id, Dl, Xl, Ym, Bh, Ld, Wm, Tm;
};

// Carries out one extraction. The steps pass their findings on through the fields, so an object is
// meant for a single Run. It writes below FOut and only reads from FDisc.
class TExtractor {
public:
    // The report is held by reference and must outlive the object. ExtractDisc passes cleaned
    // absolute paths, which the relative names and the "/" joins below build on.
    TExtractor(const QString& disc, const QString& out, TExtractReport& report, bool showProgress)
        : FDisc(disc), FOut(out), FReport(report), FShowProgress(showProgress) {}

    // The order matters. ReadCatalogue fills the rows the other steps consult. KeepUnknownFiles
    // must come after the steps that mark files, or it would keep those files a second time.
    // WriteResourceNames follows it so that its own file name avoids one the sweep has just kept.
    // WriteDiscIni needs the flags set on the way and looks at which files have reached the
    // source.
    void Run() {
        ReadCatalogue();
        // The bar's length is the number of rows, so it can be created only once the catalogue has
        // been read.
        if (FShowProgress) FProgress.emplace(QStringLiteral("extract"), int(FRows.size()));
        Step(QStringLiteral("writing the catalogue"));
        WriteCatalogue();
        Step(QStringLiteral("copying the pictures"));
        ExtractPictures();
        Step(QStringLiteral("converting the pages"));
        ExtractPages();
        Step(QStringLiteral("copying the texts and music"));
        ExtractTexts();
        ExtractMusic();
        ExtractColour();
        KeepUnknownFiles();
        WriteResourceNames();
        WriteDiscIni();
        if (FProgress) FProgress->End();
        CheckCatalogueSource();
    }

private:
    void Note(const QString& text) { FReport.Notes.append(text); }
    void Step(const QString& what) {
        if (FProgress) FProgress->Begin(what);
    }
    // Scales a step's own count to the bar's length: with 400 rows, file 50 of 200 shows as 100.
    // The product is taken in 64 bits to keep it from overflowing, and a step with nothing to do
    // is skipped, which avoids dividing by zero.
    void Done(qint64 done, qint64 of) {
        if (FProgress && of > 0) FProgress->Update(int(done * qint64(FRows.size()) / of));
    }
    QString DiscFile(const QString& name) const { return AppFile(FDisc, name); }
    bool OnDisc(const QString& name) const { return QFileInfo(DiscFile(name)).isFile(); }
    // The disc's path of a file, relative to the disc, as the disc spells it.
    QString Relative(const QString& path) const { return QDir(FDisc).relativeFilePath(path); }
    // Stored as an absolute path, the same form in which KeepUnknownFiles looks it up.
    void Accounted(const QString& path) { FAccounted.insert(QFileInfo(path).absoluteFilePath()); }
    // Whether `path` is a file of the disc to read: a pipe or a device in a file's place, a link that
    // leads outside the disc, or a file larger than the kit reads is said and left out.
    bool Regular(const QString& path, bool sized = true) {
        // With `sized` false the limit is the largest qint64, so size rules nothing out. The
        // database and the picture libraries are tested that way.
        const QString problem =
            FileProblem(FDisc, path, sized ? KMaxFileBytes : std::numeric_limits<qint64>::max());
        if (problem.isEmpty()) return true;
        Note(QStringLiteral("%1 is left out: %2").arg(Relative(path), problem));
        // A refused file counts as dealt with, otherwise the closing sweep would test it again and
        // report it twice.
        Accounted(path);
        return false;
    }
    // The bytes of a file of the disc; never a byte from outside it.
    QByteArray Read(const QString& path) const { return ReadFileIn(FDisc, path); }

    // Keeps a file of the disc, as it is, under extra/ at its own relative path.
    QString KeepAside(const QString& path) {
        // The returned path is relative to the source folder, ready for a note. Many callers call
        // this inside the arguments of Note, so removing such a note also removes the copy.
        const QString rel = Relative(path);
        CopyFileIn(FDisc, path, FOut + "/extra/" + rel);
        Accounted(path);
        return QStringLiteral("extra/") + rel;
    }
    // A library's resource under extra/, its file name mapped back to the resource in the end.
    QString KeepResource(const QString& rel, const QString& resource, const QByteArray& bytes) {
        // `rel` starts with the library's path on the disc. The pair is recorded for each resource
        // kept, but the flag is set only when the file name differs from the resource name:
        // "lib/A12.jpg" for A12 leaves it alone, "lib/A%2F1.jpg" for "A/1" sets it. The flag
        // decides whether the table of names is written at all.
        const QString kept = KeepAside(rel, bytes);
        FResourceFiles.append({kept, resource});
        if (!rel.endsWith(u'/' + resource + QLatin1String(".jpg")) && !rel.endsWith(u'/' + resource))
            FNamesChanged = true;
        return kept;
    }
    // For bytes already in hand. Unlike the overload above it marks nothing as accounted for; that
    // stays with the caller.
    QString KeepAside(const QString& rel, const QByteArray& bytes) {
        WriteWholeFile(FOut + "/extra/" + rel, bytes);
        return QStringLiteral("extra/") + rel;
    }

    // Every row of the catalogue, through the program's own data access, in id order.
    void ReadCatalogue() {
        // A database that is missing or cannot be read leaves FRows empty and adds a note. The
        // extraction then goes on, so the other files are still carried over.
        const QString db = DiscFile("db.mdb");
        if (!QFileInfo::exists(db)) {
            Note(QStringLiteral("db.mdb is missing: the catalogue is left empty"));
            return;
        }
        if (!Regular(db, false)) {
            Note(QStringLiteral("db.mdb cannot be read: the catalogue is left empty"));
            return;
        }
        // Marked before it is opened, since its rows go into the CSV and the file itself is kept
        // only when something is lost on the way.
        Accounted(db);
        TDataMod dm;
        // A failed connection shows in Connected() and not as an exception here; the returned text
        // is used only for the note.
        const QString box = ConnectDiscCatalogue(dm, FDisc);
        if (!dm.ADOConn->Connected()) {
            Note(
                QStringLiteral("db.mdb cannot be opened as a database (the program shows \"%1\"); kept as %2")
                    .arg(box, KeepAside(db)));
            return;
        }
        // With the ids when the table has them, otherwise the program's own query, numbered.
        TADOQuery withIds;
        // `first` is the index of the column dl: 1 when the query starts with id, 0 for the
        // fallback query. The loop below reads both layouts through that offset.
        withIds.SetConnection(dm.ADOConn);
        withIds.SetSQL(QStringLiteral("select id,dl,xl,ym,bh,ld,wm,tm from 中药库 order by id"));
        TADOQuery* q = &withIds;
        int first = 1;
        try {
            withIds.Open();
        } catch (const Exception&) {
            // Failing to open is taken to mean that the table has no id column. If the fallback
            // query fails too, the catalogue stays empty and the database is kept.
            q = dm.qryYM;
            first = 0;
            try {
                q->Open();
            } catch (const Exception& e) {
                Note(QStringLiteral("db.mdb: the catalogue cannot be read (%1); kept as %2")
                         .arg(e.Message(), KeepAside(db)));
                return;
            }
        }
        for (q->First(); !q->Eof(); q->Next()) {
            TRow r;
            // Without an id column the rows count up from 1: FRows still lacks this row, so its
            // size plus one is the row's number.
            r.Id = first ? q->Fields(0) : QString::number(FRows.size() + 1);
            r.Dl = q->Fields(first + 0);
            r.Xl = q->Fields(first + 1);
            r.Ym = q->Fields(first + 2);
            r.Bh = q->Fields(first + 3);
            r.Ld = q->Fields(first + 4);
            r.Wm = q->Fields(first + 5);
            r.Tm = q->Fields(first + 6);
            FRows.append(r);
        }
        // The source needs whole, distinct ids; the program never shows them, so numbering the
        // rows in the order it reads them changes nothing it shows.
        QSet<QString> seen;
        // An id passes if it reads back as exactly the same text: "7" does, "007" and "-1" do not.
        // At most nine digits keeps the value within an int. One bad or repeated id makes the
        // whole set fail.
        bool whole = true;
        for (const TRow& r : FRows) {
            int value = 0;
            whole = whole && !r.Id.isEmpty() && r.Id.size() <= 9 && TryStrToInt(r.Id, value) && value >= 0 &&
                    QString::number(value) == r.Id && !seen.contains(r.Id);
            seen.insert(r.Id);
        }
        // All rows are renumbered, not just the bad ones, because a new number could otherwise
        // collide with an id that was kept. The old ids are lost from the CSV, which is why the
        // database is kept beside it.
        if (!first || !whole) {
            for (int i = 0; i < FRows.size(); ++i)
                FRows[i].Id = QString::number(i + 1);
            Note(QStringLiteral("db.mdb: %1; the rows are numbered 1 to %2 in the program's order, and the "
                                "database is kept as %3")
                     .arg(first ? QStringLiteral("the ids are not distinct whole numbers")
                                : QStringLiteral("the table has no id column"))
                     .arg(FRows.size())
                     .arg(KeepAside(db)));
        }
        FReport.Records = int(FRows.size());
    }

    void WriteCatalogue() {
        // The header is written even when there are no rows, so the source has a catalogue.csv in
        // any case. The order of the columns must match the order of the fields below.
        QString csv = QStringLiteral("id,dl,xl,ym,bh,ld,wm,tm\n");
        for (const TRow& r : FRows) {
            csv += QStringList{CsvField(r.Id), CsvField(r.Dl), CsvField(r.Xl), CsvField(r.Ym),
                               CsvField(r.Bh), CsvField(r.Ld), CsvField(r.Wm), CsvField(r.Tm)}
                       .join(u',');
            csv += u'\n';
            // Remembered for WriteDiscIni, which then writes CountStrokes=no so that the empty
            // counts stay empty.
            if (r.Bh.isEmpty()) FEmptyStrokes = true;
        }
        WriteWholeFile(FOut + "/catalogue.csv", csv.toUtf8());
    }

    // What the catalogue holds that a new one would not: each is allowed by its key in disc.ini.
    TCatalogueAllowances Allowances() const {
        // Worked out from the rows on each call. CheckCatalogueSource and WriteDiscIni both use
        // it, so the trial reading runs under the same allowances that disc.ini grants.
        TCatalogueAllowances a;
        QList<TCatalogueRow> rows;
        for (const TRow& r : FRows) {
            a.EmptyPictureKeys = a.EmptyPictureKeys || r.Tm.isEmpty();
            a.EmptyNames = a.EmptyNames || r.Ym.isEmpty();
            a.EmptyPageStems = a.EmptyPageStems || r.Wm.isEmpty();
            // Only the two category fields are filled in; the row serves the split check below and
            // nothing else.
            TCatalogueRow row;
            row.Dl = r.Dl;
            row.Xl = r.Xl;
            rows.append(row);
        }
        a.SplitCategories = SplitCategoryRow(rows) >= 0;
        return a;
    }

    // Whether the source lacks what the program needs to run (see BuildDisc): the disc did without.
    bool LacksWhatTheProgramNeeds() const {
        // Looks into the source folder and not the disc, so a file that was on the disc but went
        // to extra/ counts as lacking. It therefore has to run after the extraction steps.
        if (FRows.isEmpty()) return true;
        for (const QString& name : art::FixedPictureNames())
            if (!QFileInfo::exists(FindContentPath(FOut, "pictures/" + name + ".jpg"))) return true;
        QStringList files{"sx.htm", "xz.htm"};
        files += DiscTextFiles();
        for (const QString& music : DiscMusicFiles())
            files += "music/" + music;
        for (const QString& file : files)
            if (!QFileInfo::exists(FindContentPath(FOut, file))) return true;
        return false;
    }

    // The build reads the source back: what it would refuse is said now, while the disc is at hand.
    void CheckCatalogueSource() {
        // The rows read back are thrown away; what counts is whether reading throws. The error
        // becomes a note, so the extraction still succeeds and leaves a source that can be mended.
        try {
            (void)ReadCatalogueCsv(FOut + "/catalogue.csv", Allowances());
        } catch (const Exception& e) {
            Note(QStringLiteral("%1: the build refuses the catalogue until that is mended").arg(e.Message()));
        }
    }

    // Works in two passes for each library: first the wanted names are resolved to resources, then
    // the JPEG resources are walked. A wanted and sound one goes to pictures/, the others to
    // extra/ with a note that gives the reason.
    void ExtractPictures() {
        // The names the program looks for in each library: the screens' pictures and each record's
        // photograph, routed as the program routes them.
        std::array<QStringList, 4> wanted;
        // The screens' pictures are looked for in library 1, which is index 0 here. They come
        // before the records' names, so they win when both load the same resource.
        for (const QString& name : art::FixedPictureNames())
            wanted[0].append(name);
        for (const TRow& r : FRows) {
            try {
                // Libraries are numbered from 1 to 4 and the array from 0, hence the minus one.
                wanted[size_t(PictureLibraryIndex("A" + r.Tm) - 1)].append("A" + r.Tm);
            } catch (const Exception&) {
                // A key that cannot be routed reaches no picture; `check` reports the record.
            }
        }
        for (int i = 1; i <= 4; ++i) {
            const QString file = DiscFile(PictureLibraryFileName(i));
            if (!QFileInfo::exists(file) || !Regular(file, false)) continue;
            const auto module = TResourceModule::Load(file);
            if (!module) {
                Note(QStringLiteral("%1 is not a resource module; kept as %2")
                         .arg(PictureLibraryFileName(i), KeepAside(file)));
                continue;
            }
            Accounted(file);
            // Which resource each wanted name loads, by where its bytes lie.
            QHash<const char*, QString> used;
            // Keyed by the address of the bytes inside the loaded module, so it does not matter
            // how the library spells the name. When two wanted names load one resource, the first
            // is kept.
            for (const QString& name : wanted[size_t(i - 1)]) {
                const auto bytes = module->FindResource(u"jpeg", name);
                if (bytes && !used.contains(bytes->data())) used.insert(bytes->data(), name);
            }
            const QString library = PictureLibraryFileName(i);
            const QString extra = Relative(file) + "/";
            const QList<TResourceInfo> pictures = module->Resources(u"jpeg");
            qint64 k = 0;
            for (const TResourceInfo& r : pictures) {
                // Each library takes a quarter of the bar, whatever its size: halfway through
                // library 2 is 1500 of 4000.
                Done((i - 1) * 1000 + ++k * 1000 / pictures.size(), 4000);
                const QByteArray bytes = r.Data.toByteArray();
                const QString kept = extra + FileNameFor(r.Name, QStringLiteral(".jpg"));
                // Looks up the address in r.Data, because `bytes` is a copy that lies elsewhere in
                // memory and would not be found.
                const auto it = used.find(r.Data.data());
                if (it == used.end()) {
                    // Chooses between the two notes. A name the router sends to this library is
                    // merely unused; one it sends elsewhere could not be found here. A name it
                    // cannot route counts as belonging to library 1, where the screens' pictures
                    // are sought.
                    const bool routed = [&] {
                        try {
                            return PictureLibraryIndex(r.Name) == i;
                        } catch (const Exception&) {
                            return i == 1;
                        }
                    }();
                    Note(routed
                             ? QStringLiteral("%1: the picture %2 is used by no record; kept as %3")
                                   .arg(library, r.Name, KeepResource(kept, r.Name, bytes))
                             : QStringLiteral("%1: the picture %2 lies in a library the program never looks "
                                              "in for that name; kept as %3")
                                   .arg(library, r.Name, KeepResource(kept, r.Name, bytes)));
                    continue;
                }
                // A damaged picture is kept aside even though a record wants it, so pictures/
                // receives only images that pass this check.
                const QString problem = JpegProblem(bytes);
                if (!problem.isEmpty()) {
                    Note(QStringLiteral("%1: the picture %2 is not a sound JPEG image (%3); kept as %4")
                             .arg(library, r.Name, problem, KeepResource(kept, r.Name, bytes)));
                    continue;
                }
                // Under its own name when the build routes that name back to this library, else
                // under the name the program looks for (the library keeps names upper-cased).
                QString name = r.Name;
                try {
                    if (PictureLibraryIndex(name) != i) name = *it;
                } catch (const Exception&) {
                    name = *it;
                }
                const QString file = name + QLatin1String(".jpg");
                // FileNameFor's escapes are no help here, since the build looks for the picture
                // under its real name. A name that does not fit goes to extra/, where escaping is
                // allowed.
                if (!TakenAsFileName(name, QStringLiteral(".jpg"))) {
                    Note(QStringLiteral(
                             "%1: the picture %2 cannot be a file of pictures/ under its name; kept "
                             "as %3")
                             .arg(library, r.Name, KeepResource(kept, r.Name, bytes)));
                    continue;
                }
                const QString target = FOut + "/pictures/" + file;
                // The target folder was new, so an existing file was written by this same loop.
                // The first picture keeps the name and the later one goes to extra/ instead of
                // overwriting it.
                if (QFileInfo::exists(target)) {
                    Note(QStringLiteral("%1: the picture %2 has the name of another; kept as %3")
                             .arg(library, r.Name, KeepResource(kept, r.Name, bytes)));
                    continue;
                }
                WriteWholeFile(target, bytes);
                ++FReport.Pictures;
            }
            // Resources of other types go to a subfolder named after the type. Both parts are
            // escaped, so a '/' in a type or a name adds no further folder.
            for (const QString& type : module->Types()) {
                if (type.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0) continue;
                for (const TResourceInfo& r : module->Resources(type))
                    Note(QStringLiteral("%1: a resource of type %2, %3, is no picture; kept as %4")
                             .arg(library, type, r.Name,
                                  KeepResource(extra + FileNameFor(type) + "/" + FileNameFor(r.Name), r.Name,
                                               r.Data.toByteArray())));
            }
        }
    }

    // A page as UTF-8 source, checked to come back from the build as the same text; else kept aside.
    bool ConvertPage(const QString& path, const QString& sourceName) {
        if (!Regular(path)) return false;
        Accounted(path);
        const QByteArray bytes = Read(path);
        // Kept in the spelling the page uses, because disc.ini later hands it to the build to be
        // declared again.
        const QString declared = DeclaredCharsetAsWritten(bytes);
        const QString shown = declared.isEmpty() ? QStringLiteral("GBK (declared none)") : declared;
        const std::optional<QString> text = DecodePage(bytes, declared);
        if (!text) {
            Note(QStringLiteral("%1 cannot be read as %2; kept as %3")
                     .arg(Relative(path), shown, KeepAside(path)));
            return false;
        }
        // A page with no declaration stays without one, so the build can leave it undeclared too.
        // Otherwise the declaration is changed to utf-8 to match the bytes written.
        const QByteArray source = (declared.isEmpty() ? *text : WithDeclaredCharset(*text, "utf-8")).toUtf8();
        try {
            // A trial of the build's work: the new source is put back into the declared charset
            // and decoded again, and the result must equal the first decoding. It compares text
            // and not bytes. A mismatch is thrown so that it shares the handling of a failed
            // encoding.
            const std::optional<QString> again =
                DecodePage(PageInCharset(source, declared, sourceName), declared);
            if (again != text) throw Exception(QStringLiteral("its declarations differ"));
        } catch (const Exception& e) {
            Note(QStringLiteral("%1 cannot be written in %2 again (%3); kept as %4")
                     .arg(Relative(path), shown, e.Message(), KeepAside(path)));
            return false;
        }
        WriteWholeFile(FOut + "/" + sourceName, source);
        // Recorded only after the trial succeeds, so pages sent to extra/ have no say in the
        // default charset and get no line in disc.ini.
        FPageCharsets.append({sourceName, declared});
        ++FReport.Pages;
        return true;
    }

    void ExtractPages() {
        // The pages the program opens: each record's two (or the fallback), and the fallbacks.
        QSet<QString> named;
        // Absolute paths again, the form in which the loop below looks the files up. A set
        // suffices, since several records may lead to the same page.
        for (const TRow& r : FRows) {
            named.insert(QFileInfo(AnnotationPagePath(FDisc, r.Wm)).absoluteFilePath());
            named.insert(QFileInfo(KeyPointsPagePath(FDisc, r.Wm)).absoluteFilePath());
        }
        qint64 done = 0;
        // Both folders are listed before a page is converted, because the progress display needs
        // the total first.
        QList<QPair<QString, QStringList>> folders;
        qint64 total = 0;
        for (const QString& folder : {QStringLiteral("Property"), QStringLiteral("cy")}) {
            const QString dir = DiscFile(folder);
            QStringList files;
            // Tested before the folder is walked, so nothing is listed through a link that leaves
            // the disc.
            const QString outside = LeadsOutside(FDisc, dir);
            if (!outside.isEmpty()) {
                Note(QStringLiteral("%1 is left out: it leads outside the disc (to %2)")
                         .arg(Relative(dir), outside));
            } else if (QFileInfo(dir).isDir()) {
                // The folder itself is marked because it may be a link to another place within the
                // disc; the closing sweep would otherwise report it as a link that was not
                // followed.
                Accounted(dir);
                QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
                while (it.hasNext())
                    files.append(it.next());
            }
            // The iterator promises no order. Sorting gives the notes the same order on each run.
            std::sort(files.begin(), files.end());
            total += files.size();
            folders.append({folder, files});
        }
        for (const auto& [folder, files] : folders) {
            const QString dir = DiscFile(folder);
            for (const QString& path : files) {
                Done(++done, total);
                const QString rel = QDir(dir).relativeFilePath(path);
                const QString sourceName = folder + "/" + rel;
                if (!Regular(path)) {
                    // Regular has already written the note and marked the file.
                    continue;
                } else if (!IsPage(path)) {
                    // Pictures and style sheets the pages use: the build copies them as they are.
                    Accounted(path);
                    WriteWholeFile(FOut + "/" + sourceName, Read(path));
                } else if (!named.contains(QFileInfo(path).absoluteFilePath())) {
                    Note(QStringLiteral("%1 is a page no record names; kept as %2")
                             .arg(Relative(path), KeepAside(path)));
                } else {
                    ConvertPage(path, sourceName);
                }
            }
        }
        // These two are converted whether or not a record leads to them.
        for (const QString& name : {QStringLiteral("sx.htm"), QStringLiteral("xz.htm")})
            if (OnDisc(name)) ConvertPage(DiscFile(name), name);
        // The charset most pages declare becomes the default; the others are named one by one.
        QHash<QString, int> counts;
        for (const auto& [name, charset] : FPageCharsets)
            ++counts[charset];
        int best = -1;
        // QHash has no fixed order, so a tie goes to the name that sorts first: with three pages
        // each in gb2312 and utf-8 the default is gb2312. Pages that declare nothing count under
        // the empty name, which sorts before the others.
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.value() > best || (it.value() == best && it.key() < FDefaultCharset)) {
                best = it.value();
                FDefaultCharset = it.key();
            }
        for (const auto& [name, charset] : FPageCharsets) {
            if (charset == FDefaultCharset) continue;
            // A different charset of the same family gets only its line in disc.ini. A page from
            // another family also has its original kept.
            if (CharsetFamily(charset) != CharsetFamily(FDefaultCharset)) {
                // ConvertPage has already marked this file, so its bytes are read again and passed
                // to the overload that only writes.
                const QString original = DiscFile(name);
                Note(QStringLiteral(
                         "%1 is in %2, the other pages in %3: converted, and written in %2 again by the "
                         "build; the original kept as %4")
                         .arg(Relative(original), charset.isEmpty() ? QStringLiteral("GBK") : charset,
                              FDefaultCharset.isEmpty() ? QStringLiteral("GBK") : FDefaultCharset,
                              KeepAside(Relative(original), Read(original))));
            }
        }
    }

    // A text file is carried over only if the build could make the same lines from it; otherwise
    // the original goes to extra/ and the source goes without it.
    void ExtractTexts() {
        for (const QString& name : DiscTextFiles()) {
            if (!OnDisc(name)) continue;
            const QString path = DiscFile(name);
            if (!Regular(path)) continue;
            Accounted(path);
            const QByteArray bytes = Read(path);
            // As the program reads it, and as the build would write it back.
            const QString text = QStringDecoder("GB18030").decode(bytes);
            // CRLF is folded to LF before LF is widened to CRLF. Done in one step, an existing
            // CRLF would turn into CR CR LF.
            QString rebuilt = text;
            rebuilt.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            rebuilt.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            QString problem;
            try {
                // A separate test, because GB18030 also takes four-byte sequences that GBK does
                // not have, so decoding alone would not show them.
                if (!IsValidGbk(bytes, &problem))
                    throw Exception(QStringLiteral("not valid GBK, ") + problem);
                // Compares what StringsFromBytes makes of both, not the raw bytes, so a file with
                // mixed line endings is not refused for its endings alone.
                if (StringsFromBytes(EncodeGbk(rebuilt, name)) != StringsFromBytes(bytes))
                    throw Exception(QStringLiteral("its lines would change"));
            } catch (const Exception& e) {
                Note(QStringLiteral("%1 cannot be carried over (%2); kept as %3")
                         .arg(name, e.Message(), KeepAside(path)));
                continue;
            }
            QString source = text;
            // The source holds LF line ends; a CR standing alone stays as it is.
            source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            WriteWholeFile(FOut + "/" + name, source.toUtf8());
        }
    }

    void ExtractMusic() {
        for (const QString& name : DiscMusicFiles()) {
            if (!OnDisc(name)) continue;
            const QString path = DiscFile(name);
            if (!Regular(path)) continue;
            const QByteArray bytes = Read(path);
            // A standard MIDI file begins with the chunk name "MThd". The extension is not relied
            // on.
            if (!bytes.startsWith("MThd")) {
                Note(QStringLiteral("%1 is not a MIDI file; kept as %2").arg(name, KeepAside(path)));
                continue;
            }
            Accounted(path);
            WriteWholeFile(FOut + "/music/" + name, bytes);
        }
        // Each way out that leaves the source without a chime sets FNoChime, and WriteDiscIni
        // turns that into KitChime=no.
        if (!OnDisc("chimes.wav")) {
            FNoChime = true;
            return;
        }
        const QString path = DiscFile("chimes.wav");
        if (!Regular(path)) {
            FNoChime = true;
            return;
        }
        const QByteArray bytes = Read(path);
        // A WAV file has "RIFF" in bytes 0 to 3, a size in 4 to 7 and "WAVE" in 8 to 11. A shorter
        // file yields fewer bytes from mid and fails the comparison.
        if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
            FNoChime = true;
            Note(QStringLiteral("chimes.wav is not a WAV file; kept as %1").arg(KeepAside(path)));
            return;
        }
        Accounted(path);
        WriteWholeFile(FOut + "/music/chimes.wav", bytes);
    }

    void ExtractColour() {
        if (!OnDisc("Color.ini")) return;
        const QString path = DiscFile("Color.ini");
        if (!Regular(path)) return;
        const TIniFile ini(path);
        for (const QString& key : {QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")}) {
            // A missing or empty value passes. A value that is present must be a whole number in
            // range: "255" is accepted, "256", "-1" and "red" are not, and a single bad one sends
            // the whole file to extra/.
            const QString v = ini.ReadString("HTML BackgroundColor", key, QString());
            int value = 0;
            if (!v.isEmpty() && (!TryStrToInt(v, value) || value < 0 || value > 255)) {
                Note(QStringLiteral(
                         "Color.ini: %1=%2 is no colour value 0 to 255, which the build refuses; kept as %3")
                         .arg(key, v, KeepAside(path)));
                return;
            }
        }
        Accounted(path);
        // Copied byte for byte, so whatever else the file holds survives.
        WriteWholeFile(FOut + "/Color.ini", Read(path));
    }

    // Sweeps up what no earlier step marked. System entries are included so that broken links and
    // special files are listed as well and reach the test in Regular.
    void KeepUnknownFiles() {
        // Links to folders are not followed: each is said, and what it holds is left out.
        QDirIterator it(FDisc, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext()) {
            // isDir looks through a link, so a link to a folder lands in the second branch and not
            // among the files.
            const QFileInfo info(it.next());
            if (!info.isDir())
                files.append(info.filePath());
            else if (info.isSymLink() && !FAccounted.contains(info.absoluteFilePath()))
                Note(QStringLiteral("%1 is left out: it is a link to the folder %2, which is not followed")
                         .arg(Relative(info.filePath()), info.symLinkTarget()));
        }
        std::sort(files.begin(), files.end());
        for (const QString& path : files) {
            // The lookup comes first, so that Regular does not repeat its note for a file an
            // earlier step already refused.
            if (FAccounted.contains(QFileInfo(path).absoluteFilePath()) || !Regular(path)) continue;
            Note(QStringLiteral("%1 is no part of a disc the kit builds; kept as %2")
                     .arg(Relative(path), KeepAside(path)));
        }
    }

    // Most keys are written only when the disc calls for them, each under a comment with the
    // reason, so a plain disc gives a short file. DrawMissingPictures=no is written regardless, so
    // a picture the disc lacked is not drawn in.
    void WriteDiscIni() {
        QString ini =
            QStringLiteral("; Written by kestrova-disc extract: `kestrova-disc build` makes the disc again.\n"
                           "[Build]\nDrawMissingPictures=no\n");
        if (FEmptyStrokes) ini += QStringLiteral("; empty stroke counts stay empty\nCountStrokes=no\n");
        if (FNoChime) ini += QStringLiteral("; the disc had no chime of its own\nKitChime=no\n");
        const TCatalogueAllowances allow = Allowances();
        if (allow.EmptyPictureKeys)
            ini += QStringLiteral("; a record has no picture key (tm)\nEmptyPictureKeys=yes\n");
        if (allow.EmptyNames) ini += QStringLiteral("; a record has no name (ym)\nEmptyNames=yes\n");
        if (allow.EmptyPageStems)
            ini += QStringLiteral("; a record has no page stem (wm)\nEmptyPageStems=yes\n");
        if (allow.SplitCategories)
            ini += QStringLiteral("; a category comes back after others (the tree shows it twice)\n"
                                  "SplitCategories=yes\n");
        // Tests the same "A" + tm keys that ExtractPictures passed over in silence when they could
        // not be routed.
        if (std::any_of(FRows.begin(), FRows.end(), [](const TRow& r) { return Unrouted(r.Tm); }))
            ini += QStringLiteral("; a record's picture key names no library\nUnroutedPictureKeys=yes\n");
        if (LacksWhatTheProgramNeeds())
            ini += QStringLiteral("; the disc lacks what the program needs (kestrova-disc check says what)\n"
                                  "AllowMissing=yes\n");
        if (!FPageCharsets.isEmpty()) {
            ini += QStringLiteral(
                "\n; each page's charset, declared again as it was (none: GBK, undeclared)\n[Pages]\n");
            // An undeclared charset is the empty string inside the program and is spelled "none"
            // in the file, for the default and for single pages alike.
            auto value = [](const QString& c) { return c.isEmpty() ? QStringLiteral("none") : c; };
            ini += QStringLiteral("Charset=%1\n").arg(value(FDefaultCharset));
            for (const auto& [name, charset] : FPageCharsets)
                if (charset != FDefaultCharset) ini += QStringLiteral("%1=%2\n").arg(name, value(charset));
        }
        // The text starts with the UTF-8 byte order mark, as page names in it may go beyond ASCII.
        WriteWholeFile(FOut + "/disc.ini", "\xEF\xBB\xBF" + ini.toUtf8());
    }

    // Resource names that could not be file names as they are: each file under extra/ with its name.
    void WriteResourceNames() {
        // Once a single name had to be changed, the table lists all the resources kept, including
        // those whose names were not.
        if (!FNamesChanged) return;
        // The disc may have held a file of this name that now lies under extra/, so the first free
        // name is taken, counting on from 2.
        QString name = QStringLiteral("extra/resource-names.csv");
        for (int n = 2; QFileInfo::exists(FOut + "/" + name); ++n)
            name = QStringLiteral("extra/resource-names-%1.csv").arg(n);
        QString csv = QStringLiteral("file,resource\n");
        for (const auto& [file, resource] : FResourceFiles)
            csv += CsvField(file) + u',' + CsvField(resource) + u'\n';
        WriteWholeFile(FOut + "/" + name, csv.toUtf8());
        Note(QStringLiteral("some resource names cannot be file names as they are: %1 gives each file kept "
                            "under extra/ its resource's name")
                 .arg(name));
    }

    QString FDisc, FOut;
    TExtractReport& FReport;
    bool FShowProgress;
    // Empty when no progress is wanted, and until the catalogue has been read; the helpers test
    // for that.
    std::optional<TProgress> FProgress;
    QList<TRow> FRows;
    // Absolute paths of the disc's files, and of the two page folders, that need no further
    // attention from KeepUnknownFiles.
    QSet<QString> FAccounted;
    QList<QPair<QString, QString>> FResourceFiles; // under extra/, with the resource's name
    bool FNamesChanged = false;
    QList<QPair<QString, QString>> FPageCharsets; // source name, charset as declared
    QString FDefaultCharset;
    // FEmptyStrokes is set by WriteCatalogue and FNoChime by ExtractMusic; WriteDiscIni reads
    // both, so it has to run after them.
    bool FEmptyStrokes = false, FNoChime = false;
};

} // namespace

// Throws when a folder is unsuitable or the result cannot be put in place. Until the final step
// the work is done in a folder of its own, so a failure on the way leaves the target as it was.
TExtractReport ExtractDisc(const QString& discDir, const QString& sourceDir, bool showProgress) {
    const QFileInfo discInfo(discDir);
    if (!discInfo.isDir()) throw Exception(QStringLiteral("%1 is not a folder").arg(discDir));
    // Links are resolved here so that the comparison with the target below sees the real place.
    // The target may not exist yet and would then have no canonical path, so it is only made
    // absolute.
    const QString disc = QDir::cleanPath(discInfo.canonicalFilePath());
    const QString out = QDir::cleanPath(QFileInfo(sourceDir).absoluteFilePath());
    const QFileInfo outInfo(out);
    if (outInfo.exists()) {
        if (!outInfo.isDir()) throw Exception(QStringLiteral("%1 exists and is not a folder").arg(sourceDir));
        if (!QDir(out).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            throw Exception(QStringLiteral("%1 is not empty; extract writes only into a new or empty folder")
                                .arg(sourceDir));
    }
    const QString outReal = outInfo.exists() ? QDir::cleanPath(outInfo.canonicalFilePath()) : out;
    // The added "/" keeps a neighbour apart from a subfolder: "/a/disc2" does not lie inside
    // "/a/disc". Both directions are refused, since the source would otherwise be written into the
    // disc or wrap around it.
    if (outReal == disc || outReal.startsWith(disc + "/") || disc.startsWith(outReal + "/"))
        throw Exception(QStringLiteral("the source folder must lie outside the disc"));
    const QString parent = QFileInfo(out).absolutePath();
    if (!QDir().mkpath(parent)) throw Exception(QStringLiteral("cannot create %1").arg(parent));
    // It stands beside the target so that a rename can move it there without copying. The process
    // id keeps two runs apart, and a leftover with the same name is removed first.
    const QString work = out + ".extracting-" + QString::number(QCoreApplication::applicationPid());
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work)) throw Exception(QStringLiteral("cannot create %1").arg(work));
    TExtractReport report;
    try {
        // The extractor is a temporary and is gone after this line, so whatever it holds is
        // released before the folder is renamed.
        TExtractor(disc, work, report, showProgress).Run();
    } catch (...) {
        QDir(work).removeRecursively();
        throw;
    }
    // An existing target must go first, because QDir::rename does not replace a folder. rmdir
    // removes only an empty one, so files put there in the meantime stop the move instead of being
    // lost.
    if ((outInfo.exists() && !QDir().rmdir(out)) || !QDir().rename(work, out)) {
        QDir(work).removeRecursively();
        throw Exception(QStringLiteral("cannot put the source in place of %1").arg(sourceDir));
    }
    return report;
}

// Failures leave as exceptions for the caller to report. Notes do not change the exit code: an
// extraction that had to keep files aside still returns 0.
int ExtractCommand(const QStringList& args) {
    if (args.size() != 2) throw Exception(QStringLiteral("usage: kestrova-disc extract DISC SOURCE"));
    const TExtractReport r = ExtractDisc(args[0], args[1], true);
    // Notes go to stderr and the summary to stdout, so the two can be redirected separately.
    for (const QString& n : r.Notes)
        std::fprintf(stderr, "kestrova-disc: note: %s\n", TerminalBytes(n).constData());
    std::printf("%s: %d records, %d pictures, %d pages\n", TerminalBytes(args[1]).constData(), r.Records,
                r.Pictures, r.Pages);
    return 0;
}
