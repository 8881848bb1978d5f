/*
 * Builds a disc folder from a source folder. BuildDisc reads the source, refuses folders that
 * overlap, and has a builder fill a work folder beside the target; the finished work is then
 * renamed into place, so a build that fails on the way leaves the old disc standing. The builder
 * goes from catalogue to pictures, pages, texts, music and colours, and its steps share one report
 * of counts and warnings. Source files are first vetted, where a refusal is a warning and the file
 * is left out, and then read; content that is wrong throws and ends the build.
 */
#include "disc/build.h"

#include "art/scenes.h"
#include "common/files.h"
#include "common/progress.h"
#include "common/terminal.h"
#include "data/pictures.h"
#include "data/textpages.h"
#include "disc/drawn.h"
#include "disc/gbk.h"
#include "disc/jpegcheck.h"
#include "disc/source.h"
#include "disc/unihan.h"
#include "jpeg/jpegencoder.h"
#include "kestrova-disc/command.h"
#include "mdbwriter/mdbwriter.h"
#include "midi/chime.h"
#include "midi/musicscore.h"
#include "midi/wavewriter.h"
#include "pewriter/picturelibraries.h"
#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"
#include "platform/graphics/jpegimage.h"
#include "platform/ini/inifile.h"
#include "platform/ini/strtoint.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <optional>

// The spelling used on the disc: a source file is found without regard to case and written under
// the name given here. The part before .mid also names the score that can stand in for the file,
// as main.score for main.mid.
QStringList DiscMusicFiles() {
    return {"first.mid", "Splash.mid", "main.mid", "end.mid"};
}
QStringList DiscTextFiles() {
    return {"face.txt", "author.txt"};
}

namespace {

// Used where the kit encodes a picture itself, converted or drawn. A JPEG from the source keeps
// its own bytes.
const int KJpegQuality = 90;

// An existing path under `dir` for `name`, found without regard to case; empty when there is none.
QString Existing(const QString& dir, const QString& name) {
    // The existence test follows links, so a link that leads to nothing counts as no file.
    const QString p = FindContentPath(dir, name);
    return QFileInfo::exists(p) ? p : QString();
}

// OUT may be replaced only when it is nothing yet, an empty folder, or a disc built before.
void CheckReplaceable(const QString& out) {
    // Runs before anything is written, because the folder that passes here is later moved aside
    // and deleted.
    const QFileInfo info(out);
    if (!info.exists()) return;
    if (!info.isDir()) throw Exception(QStringLiteral("%1 exists and is not a folder").arg(out));
    const QDir dir(out);
    // Hidden and System make dot files, pipes and broken links count as content: a folder that
    // holds just one dot file is not empty.
    if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) return;
    // Either file is enough, in whatever case, so a disc that lacks one of them can still be
    // replaced.
    if (!Existing(out, "db.mdb").isEmpty() || !Existing(out, "Part1.DLL").isEmpty()) return;
    throw Exception(
        QStringLiteral("%1 exists and holds something that is not a disc; not replacing it").arg(out));
}

// One build into a folder that already exists. The source and the report are held by reference and
// must outlive the builder; the progress may be null.
class TBuilder {
public:
    TBuilder(const TDiscSource& source, const QString& dir, TBuildReport& report, TProgress* progress)
        : FSource(source), FDir(dir), FReport(report), FProgress(progress) {}

    void Run() {
        // Comes first so that a hopeless source fails before any work is done. With AllowMissing
        // the later steps warn of missing pictures, fallback pages, texts and music instead, and
        // go on.
        if (!FSource.AllowMissing) CheckRunnable();
        Step(QStringLiteral("writing the catalogue"));
        WriteCatalogue();
        Step(QStringLiteral("writing the pictures"));
        WritePictures();
        Step(QStringLiteral("converting the pages"));
        WritePages();
        // Texts, music and colours share this step and report no counts of their own; End fills
        // the bar when they are through.
        Step(QStringLiteral("writing the texts and music"));
        WriteTexts();
        WriteMusic();
        WriteColour();
        if (FProgress) FProgress->End();
    }

private:
    void Warn(const QString& text) { FReport.Warnings.append(text); }

    // What the program cannot run without: records, the screens' pictures, the fallback pages, the
    // preface texts and the music. A record's own photograph or page is not among them: the program
    // shows its missing-picture message or the fallback page, and the build only warns.
    void CheckRunnable() {
        // Gaps are collected and thrown as one message, a line for each, so that the user can mend
        // them in one go.
        QStringList missing;
        if (FSource.Catalogue.isEmpty())
            missing << QStringLiteral(
                "catalogue.csv holds no records: the program would show an empty catalogue");
        if (!FSource.DrawMissingPictures) {
            const auto source = SourcePictures();
            QStringList pictures;
            // The map's keys are lower case, so the name must be lowered before it is looked up.
            for (const QString& name : art::FixedPictureNames())
                if (!source.contains(name.toLower())) pictures << name;
            if (!pictures.isEmpty())
                missing << QStringLiteral("the screens' pictures %1 are missing from pictures/ (or "
                                          "DrawMissingPictures=yes in disc.ini)")
                               .arg(pictures.join(QStringLiteral(", ")));
        }
        // Src is empty for a refused file as well as for an absent one, so a pipe named sx.htm
        // counts as missing here.
        for (const QString& name : {QStringLiteral("sx.htm"), QStringLiteral("xz.htm")})
            if (Src(name).isEmpty()) missing << QStringLiteral("the fallback page %1 is missing").arg(name);
        for (const QString& name : DiscTextFiles())
            if (Src(name).isEmpty()) missing << QStringLiteral("the preface text %1 is missing").arg(name);
        const QString music = Src("music");
        for (const QString& file : DiscMusicFiles()) {
            const QString stem = QFileInfo(file).completeBaseName();
            if (music.isEmpty() ||
                (Existing(music, file).isEmpty() && Existing(music, stem + ".score").isEmpty()))
                missing << QStringLiteral("the music %1 is missing (neither music/%1 nor music/%2.score)")
                               .arg(file, stem);
        }
        if (!missing.isEmpty())
            throw Exception(
                missing.join(u'\n') +
                QStringLiteral("\nthe disc could not run, so none was written (AllowMissing=yes in "
                               "disc.ini builds it all the same)"));
    }

    void Step(const QString& what) {
        if (FProgress) FProgress->Begin(what);
    }
    void Done(qint64 done, qint64 of) {
        // The bar's total is the number of records, so a step that counts something else is scaled
        // to it: with 3000 records, file 50 of 200 shows as 750. A step with nothing to do has
        // `of` at 0 and must not divide by it.
        if (FProgress && of > 0) FProgress->Update(int(done * FSource.Catalogue.size() / of));
    }
    // A file or folder of the source, empty when there is none; one that cannot be read (a pipe, a
    // link that leads outside the source, a file larger than the kit reads) is said and left out:
    // nothing from outside the source reaches the disc.
    QString Src(const QString& name) { return Taken(Existing(FSource.Dir, name)); }
    QString Taken(const QString& path) {
        if (path.isEmpty()) return path;
        const QString rel = QDir(FSource.Dir).relativeFilePath(path);
        // Tested before the folder case below, so that a folder reached by a link out of the
        // source is refused too.
        const QString outside = LeadsOutside(FSource.Dir, path);
        if (!outside.isEmpty()) {
            Warn(QStringLiteral("%1 is left out: it leads outside the source (to %2)").arg(rel, outside));
            return {};
        }
        // A folder is not a regular file and FileProblem would refuse it, so it is passed here
        // once it is known to lie inside.
        if (QFileInfo(path).isDir()) return path;
        const QString problem = FileProblem(FSource.Dir, path);
        if (problem.isEmpty()) return path;
        Warn(QStringLiteral("%1 is left out: %2").arg(rel, problem));
        return {};
    }
    // Applies the rules for source files again at the moment of reading. A file that has changed
    // since Taken passed it ends the build with an exception instead of a warning.
    QByteArray Read(const QString& path) const { return ReadFileIn(FSource.Dir, path); }

    void WriteCatalogue() {
        // The stroke table is loaded just when counting is on and at least one record has no bh of
        // its own.
        const bool needStrokes =
            FSource.CountStrokes && std::any_of(FSource.Catalogue.begin(), FSource.Catalogue.end(),
                                                [](const TCatalogueRow& r) { return r.Bh.isEmpty(); });
        TStrokeTable strokes;
        if (needStrokes) strokes = TStrokeTable::Load();
        QList<QList<QVariant>> rows;
        for (const TCatalogueRow& r : FSource.Catalogue) {
            // There are three cases: an empty bh without counting is stored as null, an empty bh
            // with counting gets the strokes of the name, and a given bh is stored as a number.
            QVariant bh = 0;
            if (r.Bh.isEmpty() && !FSource.CountStrokes) {
                bh = QVariant(); // stored empty, as the source has it
            } else if (r.Bh.isEmpty()) {
                try {
                    bh = strokes.NameStrokes(r.Ym);
                } catch (const Exception& e) {
                    // The table's error does not know the record, so it is thrown again with the
                    // line of catalogue.csv and the way out, which is to fill in bh by hand.
                    throw Exception(QStringLiteral("catalogue.csv, line %1: %2; give bh yourself")
                                        .arg(r.Line)
                                        .arg(e.Message()));
                }
            } else {
                bh = r.Bh.toInt();
            }
            // The values carry no column names: their order alone tells the fields apart and must
            // stay in step with what WriteCatalogueMdb expects.
            rows.append({r.Id, r.Dl, r.Xl, r.Ym, bh, r.Ld, r.Wm, r.Tm});
        }
        try {
            WriteCatalogueMdb(FDir + "/db.mdb", rows);
        } catch (const Exception& e) {
            throw Exception(QStringLiteral("db.mdb: %1").arg(e.Message()));
        }
        FReport.Records = int(rows.size());
    }

    // The pictures of pictures/, by name without regard to case (as the libraries match them).
    QMap<QString, QPair<QString, QString>> SourcePictures() {
        QMap<QString, QPair<QString, QString>> found; // lower-case name -> (name, path)
        const QString dir = Src("pictures");
        if (dir.isEmpty()) return found;
        // System also lists pipes and broken links, which Files alone would pass over in silence;
        // Taken can then name them in a warning.
        QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::System);
        // Sorting makes the result independent of the order in which the file system lists the
        // folder, so a clash of names is reported the same way each time.
        std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return a.fileName().compare(b.fileName(), Qt::CaseSensitive) < 0;
        });
        for (const QFileInfo& f : files) {
            // Just the last extension is cut off: a.b.jpg gives a.b. A file named .jpg has nothing
            // left and is skipped.
            const QString name = f.completeBaseName();
            if (name.isEmpty() || Taken(f.filePath()).isEmpty()) continue;
            const QString key = name.toLower();
            // The extension is no part of the key, so A1.png and a1.jpg clash as well. Neither is
            // preferred; the build stops.
            if (found.contains(key))
                throw Exception(
                    QStringLiteral(
                        "pictures/%1 and pictures/%2 are the same picture (names do not heed case)")
                        .arg(QFileInfo(found[key].second).fileName(), f.fileName()));
            found.insert(key, {name, f.filePath()});
        }
        return found;
    }

    // A JPEG is checked and returned byte for byte; any other format is decoded and encoded anew.
    // Errors name the file as pictures/NAME, not by its full path.
    QByteArray PictureBytes(const QString& path) const {
        const QString file = QStringLiteral("pictures/") + QFileInfo(path).fileName();
        const QString ext = QFileInfo(path).suffix().toLower();
        QByteArray bytes = Read(path);
        if (ext == "jpg" || ext == "jpeg") {
            // JPEG pictures go in as they are, so they must be sound.
            const QString problem = JpegProblem(bytes);
            if (!problem.isEmpty())
                throw Exception(QStringLiteral("%1 is not a sound JPEG image: %2").arg(file, problem));
            return bytes;
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, QFileInfo(path).suffix().toLatin1());
        const QSize size = reader.size();
        // The size is asked for before the pixels are decoded, so a huge picture is refused
        // without the memory for it being taken. The product is made in 64 bits: 50000 x 50000 is
        // 2500000000, too much for an int. A format that reports no size goes on to the decoder.
        if (size.isValid() && qint64(size.width()) * size.height() > TJPEGImage::PixelBudget())
            throw Exception(
                QStringLiteral("%1 cannot be a picture of the disc: it has %2 x %3 pixels, more than "
                               "the program shows")
                    .arg(file, QString::number(size.width()), QString::number(size.height())));
        const QImage image = reader.read();
        if (image.isNull())
            throw Exception(
                QStringLiteral("%1 cannot be read as a picture: %2").arg(file, reader.errorString()));
        const QByteArray jpeg = EncodeJpeg(image, KJpegQuality);
        // The encoded bytes are what the disc will hold, so they are tested and not the image they
        // came from.
        const QString refusal = TJPEGImage::Refusal(jpeg);
        if (!refusal.isEmpty())
            throw Exception(QStringLiteral("%1 cannot be a picture of the disc: %2").arg(file, refusal));
        return jpeg;
    }

    void WritePictures() {
        const auto source = SourcePictures();
        QMap<QString, QByteArray> pictures;
        QSet<QString> taken; // lower-case names already placed
        // The two containers must grow together: `pictures` keeps the name as it is spelled,
        // `taken` its lower-case form, which the tests below rely on to find a name in any case.
        auto add = [&](const QString& name, const QByteArray& bytes) {
            pictures.insert(name, bytes);
            taken.insert(name.toLower());
        };
        for (auto it = source.begin(); it != source.end(); ++it)
            add(it->first, PictureBytes(it->second));
        // Every fixed picture, then every record's photograph.
        for (const QString& name : art::FixedPictureNames()) {
            if (taken.contains(name.toLower())) continue;
            if (FSource.DrawMissingPictures) {
                add(name, EncodeJpeg(art::DrawFixedPicture(name), KJpegQuality));
                ++FReport.Drawn;
            } else {
                Warn(QStringLiteral("picture \"%1\" is missing from pictures/").arg(name));
            }
        }
        qint64 done = 0;
        for (const TCatalogueRow& r : FSource.Catalogue) {
            Done(++done, FSource.Catalogue.size());
            // A record's photograph is named by its key with an A in front: the key 12 asks for
            // the picture A12.
            const QString name = "A" + r.Tm;
            // An empty key gives the bare name A. If the source has a picture of that name, the
            // record goes on like the others; otherwise there is nothing to look for or draw.
            if (r.Tm.isEmpty() && !taken.contains(name.toLower())) {
                Warn(QStringLiteral(
                         "catalogue.csv, line %1: %2 has no picture key (tm): the program shows its "
                         "missing-picture message")
                         .arg(r.Line)
                         .arg(r.Ym));
                continue;
            }
            // Called for its exception alone: it shows whether the name belongs to a library
            // before a picture is drawn for it.
            try {
                (void)PictureLibraryIndex(name);
            } catch (const Exception& e) {
                const QString problem =
                    QStringLiteral(
                        "catalogue.csv, line %1: the picture key \"%2\" cannot be routed to a library (%3)")
                        .arg(r.Line)
                        .arg(r.Tm, e.Message());
                if (!FSource.UnroutedPictureKeys)
                    throw Exception(problem +
                                    QStringLiteral("; UnroutedPictureKeys=yes in disc.ini allows it"));
                Warn(problem + QStringLiteral(": the program says so when the record is shown"));
                // No photograph is drawn for such a key, since no library could take it.
                continue;
            }
            // Records may share a key: once a photograph is drawn for the first, the next one
            // finds it here and draws nothing.
            if (taken.contains(name.toLower())) continue;
            if (FSource.DrawMissingPictures) {
                add(name, EncodeJpeg(DrawRecordPhoto(FSource, r), KJpegQuality));
                ++FReport.Drawn;
            } else {
                Warn(QStringLiteral(
                         "catalogue.csv, line %1: the photograph %2 of %3 is missing from pictures/")
                         .arg(r.Line)
                         .arg(name, r.Ym));
            }
        }
        WritePictureLibraries(FDir, pictures);
        FReport.Pictures = int(pictures.size());
    }

    // A source page on the disc: in the charset disc.ini keeps for it, else GBK.
    QByteArray Page(const QByteArray& utf8, const QString& name) const {
        // `name` is the path within the disc, such as Property/x.htm; it selects the kept charset
        // and is handed to the converter in both cases.
        if (!FSource.PageCharsets.Kept) return GbkPage(utf8, name);
        return PageInCharset(utf8, FSource.PageCharsets.For(name), name);
    }

    // Lists the usable files at every depth, as paths in the source. An absent or refused folder
    // gives an empty list, so the caller needs no case for it.
    QStringList FolderFiles(const QString& folder) {
        const QString from = Src(folder);
        QStringList files;
        if (from.isEmpty()) return files;
        // Links to folders are not followed; one that leads outside is said.
        QDirIterator it(from, QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            // Folders are in the filter just so that links to them turn up here and can be warned
            // about; they are not listed themselves, and an empty folder does not reach the disc.
            if (info.isDir()) {
                if (info.isSymLink()) (void)Taken(info.filePath());
            } else if (!Taken(info.filePath()).isEmpty()) {
                files.append(info.filePath());
            }
        }
        return files;
    }

    // `done` runs on from one folder to the next, so the bar does not start again: with 30 files
    // in Property and 10 in cy, the first of cy is 31 of 40.
    void ConvertFolder(const QString& folder, const QStringList& files, qint64& done, qint64 total) {
        const QString from = Src(folder);
        // The disc gets the caller's spelling of the folder: a source folder named property is
        // still written as Property. Names below it keep their own case.
        const QString to = FDir + "/" + folder;
        for (const QString& path : files) {
            Done(++done, total);
            const QString rel = QDir(from).relativeFilePath(path);
            const QString target = to + "/" + rel;
            if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                throw Exception(QStringLiteral("cannot create %1").arg(target));
            const QString suffix = QFileInfo(path).suffix().toLower();
            // Just pages are converted and counted; other files are copied byte for byte, since a
            // change of charset would ruin a picture.
            if (suffix == "htm" || suffix == "html") {
                WriteWholeFile(target, Page(Read(path), folder + "/" + rel));
                ++FReport.Pages;
            } else {
                WriteWholeFile(target, Read(path)); // pictures or style sheets a page uses
            }
        }
    }

    void WritePages() {
        // Both folders are listed before either is converted, because the bar needs the full total
        // from the start.
        const QStringList property = FolderFiles("Property"), cy = FolderFiles("cy");
        qint64 done = 0;
        const qint64 total = property.size() + cy.size();
        ConvertFolder("Property", property, done, total);
        ConvertFolder("cy", cy, done, total);
        for (const QString& name : {QStringLiteral("sx.htm"), QStringLiteral("xz.htm")}) {
            const QString path = Src(name);
            if (path.isEmpty()) {
                Warn(QStringLiteral("the fallback page %1 is missing").arg(name));
                continue;
            }
            WriteWholeFile(FDir + "/" + name, Page(Read(path), name));
            ++FReport.Pages;
        }
        // The pages are looked for on the disc being built, not in the source, so this must follow
        // the conversion. A page that was left out as unusable is then reported as missing too.
        for (const TCatalogueRow& r : FSource.Catalogue) {
            if (Existing(FDir, "Property/" + r.Wm + ".htm").isEmpty())
                Warn(QStringLiteral("catalogue.csv, line %1: no annotation page Property/%2.htm for %3 (the "
                                    "fallback page will show)")
                         .arg(r.Line)
                         .arg(r.Wm, r.Ym));
            // Key-points pages go by a name derived from Wm, so the warning gives the derived
            // name, which is the file the user has to supply.
            if (Existing(FDir, "cy/" + KeyPointsName(r.Wm) + ".htm").isEmpty())
                Warn(QStringLiteral("catalogue.csv, line %1: no key-points page cy/%2.htm for %3 (the "
                                    "fallback page will show)")
                         .arg(r.Line)
                         .arg(KeyPointsName(r.Wm), r.Ym));
        }
    }

    void WriteTexts() {
        for (const QString& name : DiscTextFiles()) {
            const QString path = Src(name);
            if (path.isEmpty()) {
                Warn(QStringLiteral("the preface text %1 is missing").arg(name));
                continue;
            }
            QString text = DecodeUtf8(Read(path), name);
            // Windows line ends, as the disc's texts always had.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // The step before turns \r\n into \n first; without it a line end that is already \r\n
            // would come out here as \r\r\n.
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            WriteWholeFile(FDir + "/" + name, EncodeGbk(text, name));
        }
    }

    void WriteMusic() {
        const QString music = Src("music");
        for (const QString& file : DiscMusicFiles()) {
            const QString stem = QFileInfo(file).completeBaseName();
            // A MIDI file wins over a score of the same stem. One that is refused comes back
            // empty, so the score is still used in its place.
            const QString mid = music.isEmpty() ? QString() : Taken(Existing(music, file));
            const QString score = music.isEmpty() ? QString() : Taken(Existing(music, stem + ".score"));
            if (!mid.isEmpty()) {
                const QByteArray bytes = Read(mid);
                // MThd is the tag a standard MIDI file begins with. Just the tag is checked; the
                // rest is copied as it is.
                if (!bytes.startsWith("MThd"))
                    throw Exception(QStringLiteral("music/%1 is not a MIDI file").arg(file));
                WriteWholeFile(FDir + "/" + file, bytes);
            } else if (!score.isEmpty()) {
                // The try covers decoding, parsing and saving, so an error from each of them is
                // headed with the score's name.
                try {
                    ReadScore(DecodeUtf8(Read(score), stem + ".score")).Save(FDir + "/" + file);
                } catch (const Exception& e) {
                    throw Exception(QStringLiteral("music/%1.score, %2").arg(stem, e.Message()));
                }
            } else {
                Warn(QStringLiteral("the music %1 is missing (neither music/%1 nor music/%2.score)")
                         .arg(file, stem));
            }
        }
        // The chime: the source's own, or the kit's bell.
        const QString chime = music.isEmpty() ? QString() : Taken(Existing(music, "chimes.wav"));
        if (!chime.isEmpty()) {
            const QByteArray bytes = Read(chime);
            // A WAV file has RIFF in bytes 0 to 3, a length in 4 to 7 and WAVE in 8 to 11. In a
            // file shorter than 12 bytes the piece taken is too short to match, so it is refused
            // as well.
            if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
                throw Exception(QStringLiteral("music/chimes.wav is not a WAV file"));
            WriteWholeFile(FDir + "/chimes.wav", bytes);
        } else if (FSource.KitChime) {
            // With KitChime off and no chime in the source, the disc gets no chimes.wav, and that
            // alone is not warned about.
            SaveWave16(FDir + "/chimes.wav", ChimeSound(44100), {}, 44100);
        }
    }

    void WriteColour() {
        // Color.ini is optional, and its absence gives no warning of its own. The three colour
        // values are checked, but the file itself is what reaches the disc.
        const QString path = Src("Color.ini");
        if (path.isEmpty()) return;
        const TIniFile ini(path);
        for (const QString& key : {QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")}) {
            // An absent key and an empty one both read as empty and are let through; a value that
            // is given must be a whole number from 0 to 255.
            const QString v = ini.ReadString("HTML BackgroundColor", key, QString());
            if (v.isEmpty()) continue;
            int value = 0;
            if (!TryStrToInt(v, value))
                throw Exception(QStringLiteral("Color.ini: %1=%2 is not an integer").arg(key, v));
            if (value < 0 || value > 255)
                throw Exception(QStringLiteral("Color.ini: %1=%2 is outside 0 to 255").arg(key, v));
        }
        // The bytes are copied, not written out from the parsed values, so comments and other
        // sections survive.
        WriteWholeFile(FDir + "/Color.ini", Read(path));
    }

    const TDiscSource& FSource;
    // The work folder, not the final place of the disc.
    QString FDir;
    TBuildReport& FReport;
    // Null when no progress is wanted, so it is tested before each use.
    TProgress* FProgress;
};

} // namespace

TBuildReport BuildDisc(const QString& sourceDir, const QString& outDir, bool showProgress) {
    const TDiscSource source = ReadDiscSource(sourceDir);
    // The path is made absolute and freed of . and .. parts, because the test below compares it as
    // text.
    const QString out = QDir::cleanPath(QFileInfo(outDir).absoluteFilePath());
    // The added slash keeps neighbours apart: /a/src2 does not lie in /a/src. Both directions
    // matter, for a source inside OUT would be moved aside and deleted along with the old disc.
    if (out == source.Dir || out.startsWith(source.Dir + "/") || source.Dir.startsWith(out + "/"))
        throw Exception(QStringLiteral("the disc folder must lie outside the source folder"));
    CheckReplaceable(out);
    const QString parent = QFileInfo(out).absolutePath();
    if (!QDir().mkpath(parent)) throw Exception(QStringLiteral("cannot create %1").arg(parent));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // The work folder stands next to OUT so that the last step can be a plain rename within one
    // parent folder. The process id keeps two builds at the same time out of each other's way.
    const QString work = out + ".building-" + pid;
    // A build that was killed may have left a folder under the same process id; its files must not
    // end up in this disc.
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work)) throw Exception(QStringLiteral("cannot create %1").arg(work));
    TBuildReport report;
    try {
        // Declared inside the try so that the bar is destroyed, and its open line ended, before an
        // error travels on to the caller.
        std::optional<TProgress> progress;
        if (showProgress) progress.emplace(QStringLiteral("build"), int(source.Catalogue.size()));
        TBuilder(source, work, report, progress ? &*progress : nullptr).Run();
    } catch (...) {
        // Removes the half-built disc and passes the error on unchanged; OUT has not been touched
        // yet.
        QDir(work).removeRecursively();
        throw;
    }
    // Put the finished disc in place of the old one.
    const QString old = out + ".old-" + pid;
    // The old disc is renamed, not deleted, so that it can be put back if the next rename fails.
    // When OUT does not exist there is nothing to move.
    if (QFileInfo::exists(out) && !QDir().rename(out, old)) {
        QDir(work).removeRecursively();
        throw Exception(QStringLiteral("cannot move the old %1 aside").arg(out));
    }
    if (!QDir().rename(work, out)) {
        // Puts the old disc back. If there was none, this rename finds nothing to move and its
        // failure does no harm.
        QDir().rename(old, out);
        QDir(work).removeRecursively();
        throw Exception(QStringLiteral("cannot put the new disc in place of %1").arg(out));
    }
    // The old disc is given up just here, when the new one already stands in its place.
    QDir(old).removeRecursively();
    return report;
}

// `args` holds the two folders without the command's own name. Errors are not caught here but left
// to the caller.
int BuildCommand(const QStringList& args) {
    if (args.size() != 2) throw Exception(QStringLiteral("usage: kestrova-disc build SOURCE OUT"));
    const TBuildReport r = BuildDisc(args[0], args[1], true);
    // Warnings quote names and fields from the source, so they go through TerminalBytes. The
    // temporary bytes live until the call ends, which keeps the pointer valid for printing.
    for (const QString& w : r.Warnings)
        std::fprintf(stderr, "kestrova-disc: warning: %s\n", TerminalBytes(w).constData());
    // The totals go to standard output, apart from the warnings and the bar on standard error, so
    // either can be redirected alone.
    std::printf("%s: %d records, %d pictures (%d drawn), %d pages\n", TerminalBytes(args[1]).constData(),
                r.Records, r.Pictures, r.Drawn, r.Pages);
    return 0;
}
