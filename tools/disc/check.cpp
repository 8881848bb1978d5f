/*
 * Examines a disc folder and collects what is wrong with it as a list of findings, reading the
 * catalogue through the program's own data module and choosing pages by the program's own path
 * functions. One checker object runs the checks in a fixed order: the catalogue records come first
 * because later checks walk them, and the picture libraries are opened before a picture is looked
 * up. Problems on the disc become findings and the run goes on to the next check. The command
 * prints the findings, can write a proof sheet from the same result, and turns the outcome into an
 * exit status.
 */
#include "disc/check.h"

#include "art/scenes.h"
#include "common/files.h"
#include "common/progress.h"
#include "common/terminal.h"
#include "data/datamod.h"
#include "data/pictures.h"
#include "data/textpages.h"
#include "disc/build.h"
#include "disc/gbk.h"
#include "disc/jpegcheck.h"
#include "disc/proofsheet.h"
#include "disc/unihan.h"
#include "kestrova-disc/command.h"
#include "platform/errors/boxes.h"
#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"
#include "platform/ini/inifile.h"
#include "platform/ini/strtoint.h"
#include "platform/jet/ado.h"
#include "platform/pe/resourcemodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

namespace {

using TRecord = TCheckedRecord;

// Holds everything one run gathers: the result, the open libraries and what is already known about
// their pictures. Run() adds to this state and does not reset it, so each check needs a new
// object.
class TChecker {
public:
    TChecker(const QString& dir, bool showProgress)
        : FDir(QDir(dir).absolutePath()), FShowProgress(showProgress) {}

    TCheckResult Run() {
        if (!QFileInfo(FDir).isDir()) {
            Find(QStringLiteral("%1 is not a folder").arg(FDir));
            return FResult;
        }
        // The record count sizes the progress display, so the catalogue must be read before the
        // display is made. If reading fails, the records may be none or only the first ones, and
        // the checks that follow work with those.
        ReadCatalogue();
        std::optional<TProgress> progress;
        if (FShowProgress) progress.emplace(QStringLiteral("check"), int(FResult.Records.size()));
        if (progress) progress->Begin(QStringLiteral("checking the catalogue"));
        CheckCategories();
        CheckStrokes();
        OpenLibraries();
        CheckFixedPictures();
        if (progress) progress->Begin(QStringLiteral("checking pictures and pages"));
        CheckRecords(progress ? &*progress : nullptr);
        CheckFallbackPages();
        CheckTexts();
        CheckMusic();
        CheckColour();
        return FResult;
    }

private:
    // A finding belongs to the record or fixed picture being checked, if any.
    void Find(const QString& text) { FResult.Findings.append({FAt, FAtPicture, text}); }
    QString File(const QString& name) const { return AppFile(FDir, name); }
    // Whether there is anything by that name (a link that leads nowhere is nothing).
    bool Present(const QString& name) const { return QFileInfo::exists(File(name)); }
    // Whether the disc's file `name` is there to read. One that is no regular file, leads outside the
    // disc or is larger than the kit reads is a finding of its own (`what` names it, else its name):
    // the program takes it for missing.
    bool Readable(const QString& name, const QString& what = {}, bool sized = true) {
        // A file that is not there returns false without a finding, so callers that care about
        // absence test Present() first and word that finding themselves.
        const QString path = File(name);
        if (!QFileInfo::exists(path)) return false;
        // With `sized` false the limit is the largest qint64, so size cannot be the problem. The
        // database and the picture libraries are checked this way.
        const QString problem =
            FileProblem(FDir, path, sized ? KMaxFileBytes : std::numeric_limits<qint64>::max());
        if (problem.isEmpty()) return true;
        Find((what.isEmpty() ? name : what + u' ' + name) + QStringLiteral(" cannot be read: ") + problem +
             QStringLiteral(" (the program takes it for missing)"));
        return false;
    }
    // A failed read gives empty bytes and no finding of its own. Callers ask Readable() first, and
    // then judge the empty content like any other: an empty music file, for instance, lacks its
    // MThd mark.
    QByteArray Read(const QString& name) const {
        try {
            return ReadFileIn(FDir, File(name));
        } catch (const Exception&) {
            return {};
        }
    }

    // Through the program's own data module, so the disc is read as the program reads it.
    void ReadCatalogue() {
        if (!Present("db.mdb")) {
            Find(QStringLiteral("db.mdb is missing: the program starts with an empty catalogue"));
            return;
        }
        // Absence was reported above, so a false here means Readable() has already added its
        // finding.
        if (!Readable("db.mdb", {}, false)) return;
        TDataMod dm;
        const QString box = ConnectDiscCatalogue(dm, FDir);
        // The connection state decides, not the box text; the text is only quoted in the finding.
        if (!dm.ADOConn->Connected()) {
            Find(QStringLiteral("db.mdb cannot be opened as a database: the program shows \"%1\"").arg(box));
            return;
        }
        try {
            dm.qryYM->Open();
            int n = 0;
            for (dm.qryYM->First(); !dm.qryYM->Eof(); dm.qryYM->Next()) {
                TRecord r;
                // Numbers follow the order in which the query returns the rows, starting at 1,
                // because 0 in a finding means that it belongs to no record.
                r.Number = ++n;
                r.Dl = dm.qryYM->Fields(CatDl);
                r.Xl = dm.qryYM->Fields(CatXl);
                r.Ym = dm.qryYM->Fields(CatYm);
                r.Bh = dm.qryYM->Fields(CatBh);
                r.Ld = dm.qryYM->Fields(CatLd);
                r.Wm = dm.qryYM->Fields(CatWm);
                r.Tm = dm.qryYM->Fields(CatTm);
                FResult.Records.append(r);
            }
        } catch (const Exception& e) {
            // Records appended before the failure stay in the result and are still checked.
            Find(QStringLiteral("db.mdb: the catalogue query fails: %1").arg(e.Message()));
            return;
        }
        if (FResult.Records.isEmpty()) Find(QStringLiteral("db.mdb: the catalogue holds no records"));
    }

    // Works on neighbouring records and reports every return of a closed category, not only the
    // first. For majors A, B, A, B, records 3 and 4 each get a finding.
    void CheckCategories() {
        QSet<QString> closedDl, closedXl;
        for (int i = 1; i < FResult.Records.size(); ++i) {
            const TRecord& prev = FResult.Records[i - 1];
            const TRecord& r = FResult.Records[i];
            const TAt at(*this, r.Number);
            if (r.Dl != prev.Dl) {
                closedDl.insert(prev.Dl);
                if (closedDl.contains(r.Dl))
                    Find(r.Label() + QStringLiteral(": major category \"") + r.Dl +
                         QStringLiteral("\" comes back after other records; the tree shows it twice"));
            }
            if (r.Dl != prev.Dl || r.Xl != prev.Xl) {
                closedXl.insert(prev.Dl + '\n' + prev.Xl);
                // A minor category is reported only while the major stays the same. When the major
                // itself has come back, the finding above covers it.
                if (r.Dl == prev.Dl && closedXl.contains(r.Dl + '\n' + r.Xl))
                    Find(r.Label() + QStringLiteral(": minor category \"") + r.Xl +
                         QStringLiteral("\" comes back after other records; the tree shows it twice"));
            }
        }
    }

    // A stroke count that is not the name's own makes the stroke search miss the drug.
    void CheckStrokes() {
        if (FResult.Records.isEmpty()) return;
        std::optional<TStrokeTable> table;
        try {
            table = TStrokeTable::Load();
        } catch (const Exception&) {
            return; // without Unihan data there is nothing to compare with
        }
        // Counts are compared as text, so a bh of "08" is a finding for a name of 8 strokes, and
        // so is an empty bh.
        for (const TRecord& r : FResult.Records) {
            const TAt at(*this, r.Number);
            int strokes = 0;
            try {
                strokes = table->NameStrokes(r.Ym);
            } catch (const Exception&) {
                continue; // a name outside Unihan: leave it to the publisher
            }
            if (r.Bh != QString::number(strokes))
                Find(QStringLiteral(
                         "%1: bh is \"%2\" but the name has %3 strokes; the stroke search will not find it")
                         .arg(r.Label(), r.Bh, QString::number(strokes)));
        }
    }

    // Library numbers run from 1 to 4 and their slots from 0 to 3. A library that is absent or
    // cannot be loaded leaves a null slot. Only the first is reported here; Picture() reports the
    // others when a picture is first routed to them, so a library that no record needs is not
    // missed.
    void OpenLibraries() {
        for (int i = 1; i <= 4; ++i)
            if (Readable(PictureLibraryFileName(i), {}, false))
                FLibraries[size_t(i - 1)] = TResourceModule::Load(File(PictureLibraryFileName(i)));
        if (!FLibraries[0])
            Find(QStringLiteral(
                "Part1.DLL is missing or not a resource module: the program shows no pictures"));
    }

    // The bytes of a picture, or a finding saying why there are none. `what` names the picture.
    std::optional<QByteArrayView> Picture(const QString& name, const QString& what) {
        int index = 0;
        try {
            index = PictureLibraryIndex(name);
        } catch (const Exception& e) {
            Find(QStringLiteral("%1: the picture name %2 cannot be routed to a library (%3)")
                     .arg(what, name, e.Message()));
            return std::nullopt;
        }
        const TResourceModule* lib = FLibraries[size_t(index - 1)].get();
        // Library 1 is passed over in silence because OpenLibraries() has already reported it.
        if (!lib) {
            // One finding for a whole missing library, not one for each of its pictures.
            if (index > 1 && !FReportedMissing.contains(index)) {
                FReportedMissing.insert(index);
                const TAt disc(*this, 0); // the whole disc's finding, not this record's
                Find(QStringLiteral(
                         "%1 is missing or not a resource module: the photographs routed to it cannot show")
                         .arg(PictureLibraryFileName(index)));
            }
            return std::nullopt;
        }
        // The bytes are a view into the loaded library, not a copy, so they are valid only while
        // FLibraries holds it.
        const auto bytes = lib->FindResource(u"jpeg", name);
        if (!bytes) {
            Find(QStringLiteral("%1: picture %2 is missing from %3")
                     .arg(what, name, PictureLibraryFileName(index)));
            return std::nullopt;
        }
        // Records may share a photograph: each picture is decoded once.
        auto known = FProblems.find(bytes->data());
        // The verdict is kept under the address of the bytes, an empty text meaning a sound image.
        // Only the decoding is shared: each record that uses a bad photograph still gets its own
        // finding.
        if (known == FProblems.end()) known = FProblems.insert(bytes->data(), JpegProblem(*bytes));
        const QString problem = *known;
        if (!problem.isEmpty()) {
            Find(QStringLiteral("%1: picture %2 in %3 is not a valid JPEG image (%4)")
                     .arg(what, name, PictureLibraryFileName(index), problem));
            return std::nullopt;
        }
        return bytes;
    }

    // Without library 1 each fixed picture would fail for the same reason, which is already
    // reported, so the check is skipped.
    void CheckFixedPictures() {
        if (!FLibraries[0]) return;
        for (const QString& name : art::FixedPictureNames()) {
            const TAt at(*this, 0, name);
            (void)Picture(name, QStringLiteral("fixed picture"));
        }
    }

    // Checks the bytes against the encoding the page declares. A page that declares none is held
    // to GBK like one that names gbk, gb2312 or gb18030; a page with some other charset is not
    // checked for encoding.
    void CheckPage(const QString& name, const QString& what) {
        if (!Readable(name, what)) return;
        const QByteArray page = Read(name);
        const QString charset = DeclaredCharset(page);
        QString where;
        // A UTF-8 page must not reach the GBK test below, which would judge its bytes by the wrong
        // encoding.
        if (charset == "utf-8" || charset == "utf8") {
            try {
                (void)DecodeUtf8(page, name);
            } catch (const Exception&) {
                Find(QStringLiteral("%1 %2 declares UTF-8 but is not valid UTF-8").arg(what, name));
            }
        } else if ((charset.isEmpty() || charset == "gbk" || charset == "gb2312" || charset == "gb18030") &&
                   !IsValidGbk(page, &where)) {
            Find(QStringLiteral("%1 %2 is not valid GBK (%3)").arg(what, name, where));
        }
    }

    void CheckRecords(TProgress* progress) {
        for (const TRecord& r : FResult.Records) {
            if (progress) progress->Update(r.Number);
            // From here to the end of the loop body, findings carry this record's number,
            // including those made inside Picture() and CheckPage().
            const TAt at(*this, r.Number);
            if (r.Ym.isEmpty()) Find(r.Label() + QStringLiteral(": the name (ym) is empty"));
            if (r.Tm.isEmpty()) Find(r.Label() + QStringLiteral(": the picture key (tm) is empty"));
            (void)Picture("A" + r.Tm, r.Label());
            // The program's own rule decides which page it would load.
            const QString annotation = "Property/" + r.Wm + ".htm";
            // The file name is not the stem itself but what KeyPointsName makes of it, so the
            // finding names the file that was looked for.
            const QString keyPoints = "cy/" + KeyPointsName(r.Wm) + ".htm";
            // A page that leads outside the disc is missing to the program, but said as what it is.
            const auto leadsOut = [&](const QString& page) {
                return !LeadsOutside(FDir, File(page)).isEmpty();
            };
            // When the path function answers with the fallback page, the record's own page is
            // missing. The exception is a page that leads outside the disc: it goes to
            // CheckPage(), where Readable() states that reason instead of calling it missing.
            if (AnnotationPagePath(FDir, r.Wm) == File("sx.htm") && !leadsOut(annotation))
                Find(QStringLiteral("%1: the annotation page %2 is missing (the fallback page shows)")
                         .arg(r.Label(), annotation));
            else
                CheckPage(annotation, r.Label() + QStringLiteral(": the annotation page"));
            if (KeyPointsPagePath(FDir, r.Wm) == File("xz.htm") && !leadsOut(keyPoints))
                Find(QStringLiteral("%1: the key-points page %2 is missing (the fallback page shows)")
                         .arg(r.Label(), keyPoints));
            else
                CheckPage(keyPoints, r.Label() + QStringLiteral(": the key-points page"));
        }
    }

    // These two pages stand in for a record's missing pages, so they are checked once for the disc
    // and their findings belong to no record.
    void CheckFallbackPages() {
        for (const QString& name : {QStringLiteral("sx.htm"), QStringLiteral("xz.htm")}) {
            if (!Present(name))
                Find(QStringLiteral("the fallback page %1 is missing").arg(name));
            else
                CheckPage(name, QStringLiteral("the fallback page"));
        }
    }

    // Each text gets at most one finding: missing, unreadable or not valid GBK, in that order,
    // since each test makes sense only when the one before it has passed.
    void CheckTexts() {
        for (const QString& name : DiscTextFiles()) {
            if (!Present(name)) {
                Find(QStringLiteral("%1 is missing: the preface shows the file error").arg(name));
                continue;
            }
            if (!Readable(name)) continue;
            QString where;
            if (!IsValidGbk(Read(name), &where))
                Find(QStringLiteral("%1 is not valid GBK (%2)").arg(name, where));
        }
    }

    // Only the marks at the start of the files are tested, not whether the sound can be played.
    void CheckMusic() {
        for (const QString& name : DiscMusicFiles()) {
            if (!Present(name))
                Find(QStringLiteral("the music %1 is missing").arg(name));
            else if (!Readable(name, QStringLiteral("the music")))
                continue;
            else if (!Read(name).startsWith("MThd"))
                Find(QStringLiteral("the music %1 is not a MIDI file").arg(name));
        }
        if (!Present("chimes.wav")) {
            Find(QStringLiteral("chimes.wav is missing: the program plays its default sound instead"));
        } else if (Readable("chimes.wav")) {
            const QByteArray wav = Read("chimes.wav");
            // A WAV file starts with RIFF, then four bytes of size, then WAVE at offset 8. A file
            // too short to reach that offset fails the comparison and is reported too.
            if (!wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
                Find(QStringLiteral("chimes.wav is not a WAV file"));
        }
    }

    // The file is optional, so its absence is no finding, and a key that is absent or empty is
    // skipped as well.
    void CheckColour() {
        if (!Present("Color.ini") || !Readable("Color.ini")) return;
        const TIniFile ini(File("Color.ini"));
        const THtmlBgColor defaults;
        const std::array<std::pair<const char*, int>, 3> keys{
            {{"R", defaults.R}, {"G", defaults.G}, {"B", defaults.B}}};
        for (const auto& [key, fallback] : keys) {
            const QString v = ini.ReadString("HTML BackgroundColor", key, QString());
            if (v.isEmpty()) continue;
            int value = 0;
            if (!TryStrToInt(v, value))
                Find(QStringLiteral("Color.ini: %1=%2 is not an integer (the program uses %3)")
                         .arg(QLatin1String(key), v, QString::number(fallback)));
            else if (value < 0 || value > 255)
                Find(QStringLiteral("Color.ini: %1=%2 is outside 0 to 255 (the program uses %3)")
                         .arg(QLatin1String(key), v, QString::number(value & 0xFF)));
        }
    }

    // While it lives, findings belong to a record (its number) or a fixed picture.
    struct TAt {
        // The initialisers save the current owner before the body replaces it, and the destructor
        // puts it back. Scopes can therefore nest: Picture() files a finding under the whole disc
        // in the middle of a record, and the record's later findings still carry its number.
        TAt(TChecker& c, int record, const QString& picture = {})
            : C(c), Record(c.FAt), Picture(c.FAtPicture) {
            C.FAt = record;
            C.FAtPicture = picture;
        }
        ~TAt() {
            C.FAt = Record;
            C.FAtPicture = Picture;
        }
        TChecker& C;
        int Record;
        QString Picture;
    };

    QString FDir;
    bool FShowProgress;
    TCheckResult FResult;
    int FAt = 0;
    QString FAtPicture;
    // These stay loaded as long as the checker lives, which keeps the addresses used as keys in
    // FProblems valid and distinct.
    std::array<std::unique_ptr<TResourceModule>, 4> FLibraries;
    // Numbers of the libraries, from 2 up, whose absence has already been reported.
    QSet<int> FReportedMissing;
    QHash<const char*, QString> FProblems; // by where a picture's bytes lie in its library
};

} // namespace

// The handler is in place before connecting, so a message box raised on the way is answered with
// Ok at once instead of waiting for a user. If several are raised, the text of the last one is
// returned.
QString ConnectDiscCatalogue(TDataMod& dm, const QString& dir) {
    dm.AppDir = AppDirFromCurrentPath(dir);
    QString box;
    SetMessageBoxHandler([&box](const TMessageBoxCall& call) {
        box = call.Text;
        return TMsgResult::Ok;
    });
    dm.ConnectCatalogue();
    SetMessageBoxHandler({});
    return box;
}

int CheckCommand(const QStringList& args) {
    // [--report FILE] DIR, as main() hands them on. Whatever keeps the disc from being checked is
    // exit status 2, apart from the findings' 1.
    const bool withReport = args.size() == 3 && args[0] == QLatin1String("--report");
    // The option counts only with all three arguments present. Two arguments are a usage error,
    // and a lone --report is taken as the name of the folder.
    if (args.size() != (withReport ? 3 : 1))
        throw ECommandError(2, QStringLiteral("usage: kestrova-disc check [--report FILE] DIR"));
    const QString& dir = args.last();
    const QString report = withReport ? args[1] : QString();
    const QFileInfo info(dir);
    if (!info.exists()) throw ECommandError(2, QStringLiteral("%1 does not exist").arg(dir));
    if (!info.isDir()) throw ECommandError(2, QStringLiteral("%1 is not a folder").arg(dir));
    // Execute permission on a folder is what lets files inside it be opened, so read permission
    // alone is not enough.
    if (!info.isReadable() || !info.isExecutable() || !QDir(dir).isReadable())
        throw ECommandError(2, QStringLiteral("%1 cannot be read").arg(dir));
    try {
        const TCheckResult result = CheckDiscInDetail(dir, true);
        for (const TCheckFinding& f : result.Findings)
            std::printf("%s\n", TerminalBytes(f.Text).constData());
        // Output from printf is buffered, so a failed write, such as to a full disk, may show only
        // when the buffer is flushed. Without this test a cut-off list could end with an ordinary
        // status.
        if (std::fflush(stdout) != 0) throw Exception(QStringLiteral("cannot write to standard output"));
        // The proof sheet is written whether or not there are findings, and after they are
        // printed. If writing it throws, the status is 2 even though the list has already gone
        // out.
        if (!report.isEmpty()) WriteProofSheet(dir, result, report, true);
        return result.Findings.isEmpty() ? 0 : 1;
    } catch (const ECommandError&) {
        // An ECommandError already carries its own status and passes unchanged; this handler has
        // to stand before the general one, which turns other failures into status 2.
        throw;
    } catch (const Exception& e) {
        throw ECommandError(2, e.Message());
    }
}

// The checker is a temporary, so its libraries are released when the call ends; the result is
// returned by value and does not depend on them.
TCheckResult CheckDiscInDetail(const QString& dir, bool showProgress) {
    return TChecker(dir, showProgress).Run();
}

QStringList CheckDisc(const QString& dir) {
    QStringList out;
    // The loop's reference to Findings keeps the whole temporary result alive until the loop ends.
    for (const TCheckFinding& f : CheckDiscInDetail(dir).Findings)
        out.append(f.Text);
    return out;
}
