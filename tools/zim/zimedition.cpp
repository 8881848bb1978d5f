/*
 * Builds a ZIM file from a disc: one article per catalogue record with its photo and two pages,
 * plus the files those pages link to, a contents page, a preface and metadata. WriteZimEdition
 * checks the paths, lets TEdition write to a working file and renames it into place. TEdition
 * first maps page files to records, then writes the articles; converting their pages finds further
 * files, which Reference adds at once or queues for WriteOtherPages. The order of steps in Write
 * therefore matters. A picture or page that cannot be used becomes a note in the report, and the
 * edition goes on.
 */
#include "zim/zimedition.h"

#include "common/files.h"
#include "common/progress.h"
#include "data/datamod.h"
#include "data/pictures.h"
#include "data/textpages.h"
#include "disc/check.h"
#include "disc/gbk.h"
#include "disc/jpegcheck.h"
#include "icon/programicon.h"
#include "kestrova-disc/command.h"
#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"
#include "platform/fs/textfile.h"
#include "platform/jet/ado.h"
#include "zim/pagehtml.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>
// libzim names a namespace `unix`, which GNU C++ predefines as a macro.
#undef unix
#include <zim/writer/contentProvider.h>
#include <zim/writer/creator.h>
#include <zim/writer/item.h>

namespace {

// The result is UTF-8.
std::string Std(const QString& s) {
    return s.toStdString();
}

// ReadCatalogue fills this by position, so the order of the fields must match the list there.
struct TRecord {
    QString Dl, Xl, Ym, Bh, Ld, Wm, Tm;
};

// While it lives, file descriptor 1 points at /dev/null, which silences the whole process and not
// just one library.
class TQuietStdout {
public:
    TQuietStdout() {
        // Flushed before the switch, so that output already buffered still reaches the real
        // standard output.
        std::cout.flush();
        std::fflush(stdout);
        FSaved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only when the old descriptor was saved, as it could not be put back otherwise.
        if (FSaved >= 0 && null >= 0) dup2(null, STDOUT_FILENO);
        if (null >= 0) close(null);
    }
    ~TQuietStdout() {
        // Flushed while still redirected; text left in the buffers would otherwise appear once the
        // descriptor is restored.
        std::cout.flush();
        std::fflush(stdout);
        if (FSaved >= 0) {
            dup2(FSaved, STDOUT_FILENO);
            close(FSaved);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    TQuietStdout(const TQuietStdout&) = delete;
    TQuietStdout& operator=(const TQuietStdout&) = delete;

private:
    int FSaved = -1;
};

bool IsCjk(char32_t c) {
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F);
}

// The search index takes a run of Chinese characters as one word, and so do the readers' queries: a
// run's characters, pairs and triples are added as words of their own, so that a query of one to
// three characters finds them anywhere in a text.
QString CjkWords(const QString& text) {
    // Works on code points, because the last range in IsCjk lies above U+FFFF, where a character
    // takes two QChars.
    const QList<uint> chars = text.toUcs4();
    QString out;
    qsizetype i = 0;
    while (i < chars.size()) {
        if (!IsCjk(chars[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < chars.size() && IsCjk(chars[end]))
            ++end;
        // Each position gives up to three words, cut off at the end of the run: ABC yields A, AB,
        // ABC, B, BC and C. A run of n characters, n being 2 or more, adds 3n - 3 words.
        for (qsizetype k = i; k < end; ++k)
            for (qsizetype len = 1; len <= 3 && k + len <= end; ++len) {
                const QList<uint> word = chars.mid(k, len);
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(word.constData()), word.size()) +
                       u' ';
            }
        i = end;
    }
    return out;
}

// A name and every beginning of it, each a word: a query of the name's first characters finds it.
QString NamePrefixes(const QString& name) {
    // ABC gives "A AB ABC ". The closing blank matters, since WriteArticle appends the next
    // keyword directly. An empty name gives nothing.
    const QList<uint> chars = name.trimmed().toUcs4();
    QString out;
    for (qsizetype len = 1; len <= chars.size(); ++len)
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), len) + u' ';
    return out;
}

// What the search index reads of an article: its name, its text and its keywords.
class TIndex : public zim::writer::IndexData {
public:
    TIndex(const QString& title, const QString& content, const QString& keywords)
        : FTitle(Std(title)), FContent(Std(content)), FKeywords(Std(keywords)) {
        // Words are counted by white space, so the words that CjkWords added to the content count
        // as well.
        FWords =
            uint32_t(content.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
    }
    bool hasIndexData() const override { return true; }
    std::string getTitle() const override { return FTitle; }
    std::string getContent() const override { return FContent; }
    std::string getKeywords() const override { return FKeywords; }
    uint32_t getWordCount() const override { return FWords; }
    GeoPosition getGeoPosition() const override { return {false, 0, 0}; }

private:
    std::string FTitle, FContent, FKeywords;
    uint32_t FWords = 0;
};

// An entry held in memory: a page (with what the index reads of it, or nothing to leave it out of
// the full-text index) or a file.
class TEntry : public zim::writer::Item {
public:
    TEntry(std::string path, std::string mime, std::string title, std::string content,
           std::shared_ptr<zim::writer::IndexData> index, bool front)
        : FPath(std::move(path)), FMime(std::move(mime)), FTitle(std::move(title)),
          FContent(std::move(content)), FIndex(std::move(index)), FFront(front) {}
    std::string getPath() const override { return FPath; }
    std::string getTitle() const override { return FTitle; }
    std::string getMimeType() const override { return FMime; }
    // The content is held in memory by the entry, so a large file of the disc takes its full size
    // there until the entry is released.
    std::unique_ptr<zim::writer::ContentProvider> getContentProvider() const override {
        return std::make_unique<zim::writer::StringProvider>(FContent);
    }
    std::shared_ptr<zim::writer::IndexData> getIndexData() const override { return FIndex; }
    zim::writer::Hints getHints() const override {
        // FRONT_ARTICLE marks what a reader may be offered by title; Add leaves it off unless
        // told, which keeps pictures and style sheets out of those lists.
        zim::writer::Hints hints{{zim::writer::FRONT_ARTICLE, FFront ? 1 : 0}};
        // JPEG and PNG do not shrink further; text does.
        if (FMime.rfind("text/", 0) != 0) hints[zim::writer::COMPRESS] = 0;
        return hints;
    }

private:
    std::string FPath, FMime, FTitle, FContent;
    std::shared_ptr<zim::writer::IndexData> FIndex;
    bool FFront;
};

// Written as `kestrova.css`, which Document links from every page. Its class names are spelled
// again in BannerHtml, PageSection and the page writers, so rename them together.
const char* const KCss =
    R"(body{margin:0;font-family:"Noto Sans CJK SC","WenQuanYi Zen Hei","AR PL UMing CN",sans-serif;line-height:1.6;background:#fff;color:#222}
main{max-width:52em;margin:0 auto;padding:0 1em 2em}
.banner{position:relative;max-width:800px;margin:0 auto;aspect-ratio:800/160;background-size:cover;background-position:center;background-color:#000}
.banner img{position:absolute;max-width:80%}
.banner .top{left:10%;top:8%;width:79%}
.banner .strip{right:4%;bottom:8%;width:33%}
.trail{font-size:.9em;margin:1em 0}
.trail a,.turn a,.catalogue a{color:teal}
h1{margin:.3em 0}
.photo img{max-width:100%;height:auto;display:block;margin:0 auto}
.facts th{text-align:left;padding-right:1em;font-weight:normal;color:#555}
.page{padding:1em;margin:1.5em 0;border-radius:4px}
.page>h2{margin-top:0;font-size:1.1em}
.turn{display:flex;justify-content:space-between;margin:2em 0}
.catalogue ul{columns:12em;padding-left:1.5em}
.catalogue h2{border-bottom:1px solid #ccc}
.preface p{margin:.2em 0}
)";

// Holds the state of one edition and is meant for a single call of Write. The maps remember what
// has been written or has failed, so that a shared file is stored and reported once.
class TEdition {
public:
    // `disc` must be a canonical path, since DiscFileOf compares canonical file names with it. The
    // report is kept by reference and must outlive this object.
    TEdition(const QString& disc, TZimReport& report, bool showProgress)
        : FDisc(disc), FReport(report), FShowProgress(showProgress) {}

    void Write(const QString& file) {
        ReadCatalogue();
        const THtmlBgColor c = ReadHtmlBgColor(FDisc);
        // Two hex digits for each part, padded with zero: 255, 250, 5 becomes `#fffa05`.
        FColour = QStringLiteral("#%1%2%3")
                      .arg(c.R & 0xFF, 2, 16, QChar(u'0'))
                      .arg(c.G & 0xFF, 2, 16, QChar(u'0'))
                      .arg(c.B & 0xFF, 2, 16, QChar(u'0'));
        // Comes before WriteBanner and the articles, whose pictures are looked up by name in these
        // libraries.
        OpenPictureLibraries(FDisc);
        // This pass runs before any page is converted, so that a link to a page shown by a later
        // record already finds its article.
        for (int i = 0; i < FRecords.size(); ++i) {
            const auto note = [&](QHash<QString, int>& of, const QString& path) {
                const QString key = QFileInfo(path).absoluteFilePath();
                // The first record keeps the file; later ones that show the same page do not take
                // its links over.
                if (!of.contains(key)) of.insert(key, i);
            };
            note(FAnnotationOf, AnnotationPagePath(FDisc, FRecords[i].Wm));
            note(FKeyPointsOf, KeyPointsPagePath(FDisc, FRecords[i].Wm));
        }
        if (FShowProgress) FProgress.emplace(QStringLiteral("zim"), int(FRecords.size()));

        zim::writer::Creator creator;
        // Indexing and cluster size have to be set before startZimCreation. Clusters are 2 MiB of
        // content.
        creator.configIndexing(true, "zho").configClusterSize(2 * 1024 * 1024);
        creator.startZimCreation(Std(file));
        // Add and the writers below work through this pointer, so none of them may run before this
        // line.
        FCreator = &creator;
        Add("kestrova.css", "text/css", "", KCss);
        WriteBanner();
        Step(QStringLiteral("writing the articles"));
        for (int i = 0; i < FRecords.size(); ++i) {
            WriteArticle(i);
            if (FProgress) FProgress->Update(i + 1);
        }
        // Must follow the articles, because converting their pages is what fills the queue it
        // works through.
        WriteOtherPages();
        WriteMainPage();
        WritePreface();
        WriteMetadata();
        Step(QStringLiteral("writing the index"));
        {
            // libzim says its last steps on standard output, which is the command's own report.
            const TQuietStdout quiet;
            creator.finishZimCreation();
        }
        FCreator = nullptr;
        if (FProgress) FProgress->End();
        FReport.Records = int(FRecords.size());
    }

private:
    void Note(const QString& text) { FReport.Notes.append(text); }
    void Step(const QString& what) {
        if (FProgress) FProgress->Begin(what);
    }
    QString Relative(const QString& path) const { return QDir(FDisc).relativeFilePath(path); }
    // Entries count from 1 while records count from 0: record 0 is `drug/1`. The notes use the
    // same number.
    static QString DrugPath(int i) { return QStringLiteral("drug/%1").arg(i + 1); }

    // Without an index the entry stays out of the full-text search. Paths must be unique within
    // the edition, which the callers ensure with fixed names or running numbers.
    void Add(const QString& path, const QString& mime, const QString& title, const QByteArray& content,
             std::shared_ptr<zim::writer::IndexData> index = nullptr, bool front = false) {
        FCreator->addItem(std::make_shared<TEntry>(Std(path), Std(mime), Std(title), content.toStdString(),
                                                   std::move(index), front));
    }

    // A database that cannot be found, opened or read leaves FRecords empty and adds a note; the
    // edition is still written, without articles.
    void ReadCatalogue() {
        if (!QFileInfo(AppFile(FDisc, "db.mdb")).isFile()) {
            Note(QStringLiteral("db.mdb is missing: the edition has no drugs"));
            return;
        }
        TDataMod dm;
        const QString box = ConnectDiscCatalogue(dm, FDisc);
        if (!dm.ADOConn->Connected()) {
            Note(QStringLiteral(
                     "db.mdb cannot be opened as a database (the program shows \"%1\"): the edition "
                     "has no drugs")
                     .arg(box));
            return;
        }
        try {
            TADOQuery* q = dm.qryYM;
            q->Open();
            for (q->First(); !q->Eof(); q->Next())
                FRecords.append({q->Fields(CatDl), q->Fields(CatXl), q->Fields(CatYm), q->Fields(CatBh),
                                 q->Fields(CatLd), q->Fields(CatWm), q->Fields(CatTm)});
        } catch (const Exception& e) {
            // Rows read before the failure are dropped, so the edition never holds part of a
            // catalogue.
            FRecords.clear();
            Note(QStringLiteral("db.mdb: the catalogue cannot be read (%1): the edition has no drugs")
                     .arg(e.Message()));
        }
    }

    // The picture the program loads for `name`, when it is a sound JPEG image; else says why not.
    std::optional<QByteArray> Picture(const QString& name, const QString& whose) {
        // An Exception becomes a note here, so one bad picture does not end the whole run.
        try {
            const std::optional<QByteArrayView> bytes = FindPictureResource(name);
            if (!bytes) {
                Note(QStringLiteral("%1: the picture %2 is in no library on the disc; left out")
                         .arg(whose, name));
                return std::nullopt;
            }
            const QString problem = JpegProblem(*bytes);
            if (!problem.isEmpty()) {
                Note(QStringLiteral("%1: the picture %2 is not a sound JPEG image (%3); left out")
                         .arg(whose, name, problem));
                return std::nullopt;
            }
            // A copy of its own, since the view only points at bytes held elsewhere.
            return bytes->toByteArray();
        } catch (const Exception& e) {
            Note(QStringLiteral("%1: the picture %2 cannot be loaded (%3); left out")
                     .arg(whose, name, e.Message()));
            return std::nullopt;
        }
    }

    // The intro's three pictures, drawn as the edition's banner.
    void WriteBanner() {
        for (const QString& name :
             {QStringLiteral("firstbg"), QStringLiteral("firsttop"), QStringLiteral("firstkavru")}) {
            if (const auto bytes = Picture(name, QStringLiteral("the banner"))) {
                Add("intro/" + name + ".jpg", "image/jpeg", "", *bytes);
                // BannerHtml shows only the names kept here, so a picture that was left out gives
                // no broken image.
                FBanner.insert(name);
                ++FReport.Pictures;
            }
        }
    }
    // `up` is the way from the page to the root of the edition: empty for `index` and `preface`,
    // which lie there.
    QString BannerHtml(const QString& up) const {
        if (FBanner.isEmpty()) return QString();
        QString html = QStringLiteral("<header class=\"banner\"");
        // The address stands in quotes inside a double-quoted attribute, hence `&quot;`.
        if (FBanner.contains("firstbg"))
            html +=
                QStringLiteral(" style=\"background-image:url(&quot;%1intro/firstbg.jpg&quot;)\"").arg(up);
        html += u'>';
        if (FBanner.contains("firsttop"))
            html += QStringLiteral("<img class=\"top\" src=\"%1intro/firsttop.jpg\" alt=\"\">").arg(up);
        if (FBanner.contains("firstkavru"))
            html += QStringLiteral("<img class=\"strip\" src=\"%1intro/firstkavru.jpg\" alt=\"\">").arg(up);
        return html + QStringLiteral("</header>\n");
    }

    static QString Document(const QString& title, const QString& up, const QString& head,
                            const QString& body) {
        // Only the title is escaped here; `head` and `body` must be finished HTML. All four values
        // go into one arg() call, which fills the places in a single pass, so a `%1` within a
        // page's text is left alone.
        return QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-Hans\"><head><meta charset=\"utf-8\">"
                              "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                              "<title>%1</title><link rel=\"stylesheet\" href=\"%2kestrova.css\">%3</head>\n"
                              "<body>\n%4</body></html>\n")
            .arg(HtmlEscape(title), up, head, body);
    }

    // The file of the disc a page's relative reference names, and the reference's fragment; nothing,
    // and said, for a reference off the disc or to no file. A bare fragment gives an empty file.
    std::optional<QString> DiscFileOf(const QString& ref, const QString& pagePath, QString& fragment) {
        // The page's place is taken relative to the disc, so that `..` can be followed and checked
        // without touching the file system.
        const QString page = Relative(pagePath);
        const auto offTheDisc = [&] {
            Note(
                QStringLiteral("%1: the reference %2 leads off the disc; left out").arg(page, ref.left(200)));
            return std::nullopt;
        };
        // Matches `http:` and `mailto:`, and a drive letter such as `C:` as well.
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
        if (scheme.match(ref).hasMatch() || ref.startsWith(u'/') || ref.startsWith(u'\\'))
            return offTheDisc();
        QString path = ref;
        // The fragment is cut off before the query, as it may hold a `?` itself: `a.htm?x=1#p2`
        // leaves `a.htm` with the fragment `#p2`.
        const qsizetype hash = path.indexOf(u'#');
        fragment = hash >= 0 ? path.mid(hash) : QString();
        if (hash >= 0) path.truncate(hash);
        const qsizetype query = path.indexOf(u'?');
        if (query >= 0) path.truncate(query);
        if (path.isEmpty()) return QString();
        // Decoded only after the cuts, so `a%23b.htm` names the file `a#b.htm` and is not split at
        // its `#`. Backslashes become slashes after decoding, which covers encoded ones too.
        path = QUrl::fromPercentEncoding(path.toUtf8()).replace(u'\\', u'/');
        const QString base = QFileInfo(page).path();
        // From the page `x/a.htm`, the reference `../y/b.htm` becomes `y/b.htm`. From a page in
        // the disc's root, the same reference keeps its leading `..` and is turned down below.
        const QString rel = QDir::cleanPath(base == "." ? path : base + u'/' + path);
        if (rel.isEmpty() || rel == "." || rel == ".." || rel.startsWith(QStringLiteral("../")) ||
            rel.startsWith(u'/'))
            return offTheDisc();
        const QFileInfo info(FindContentPath(FDisc, rel));
        if (!info.isFile()) {
            Note(QStringLiteral("%1: the reference %2 names no file on the disc; left out")
                     .arg(page, ref.left(200)));
            return std::nullopt;
        }
        // A link in the disc's folder to a file elsewhere leads off it as well.
        if (!info.canonicalFilePath().startsWith(FDisc + u'/')) return offTheDisc();
        // The same form of path as the keys that Write and Page use, so the maps can be searched
        // with it.
        return info.absoluteFilePath();
    }

    // The disc file a page's reference names, in the edition; nothing for a reference off the disc.
    // References are written from an entry one folder down (drug/…, page/…).
    std::optional<QString> Reference(const QString& ref, const QString& pagePath) {
        // An empty reference is dropped without a note.
        if (ref.isEmpty()) return std::nullopt;
        // Stays as it is, since the page's body stands in the same entry as the place it points
        // to.
        if (ref.startsWith(u'#')) return ref;
        QString fragment;
        const std::optional<QString> file = DiscFileOf(ref, pagePath, fragment);
        if (!file) return std::nullopt;
        // Only a query was given: its fragment is kept if there is one, otherwise nothing is left
        // to link to.
        if (file->isEmpty()) return fragment.isEmpty() ? std::nullopt : std::optional<QString>(fragment);
        const QString& key = *file;
        const QFileInfo info(key);
        // A page that a drug shows has no entry of its own, so the link goes to the article.
        // Without a fragment it lands on the section, whose id must match the ones WriteArticle
        // gives to PageSection.
        if (const auto it = FAnnotationOf.find(key); it != FAnnotationOf.end())
            return QStringLiteral("../") + DrugPath(*it) +
                   (fragment.isEmpty() ? QStringLiteral("#annotation") : fragment);
        if (const auto it = FKeyPointsOf.find(key); it != FKeyPointsOf.end())
            return QStringLiteral("../") + DrugPath(*it) +
                   (fragment.isEmpty() ? QStringLiteral("#keypoints") : fragment);
        auto it = FDiscEntries.find(key);
        if (it == FDiscEntries.end()) {
            const QString suffix = info.suffix().toLower();
            const bool isPage = suffix == "htm" || suffix == "html";
            // Pages and other files share one count, so the numbers do not repeat: `page/1`,
            // `disc/2.gif`, `page/3`.
            const QString entry = isPage ? QStringLiteral("page/%1").arg(FDiscEntries.size() + 1)
                                         : QStringLiteral("disc/%1%2")
                                               .arg(FDiscEntries.size() + 1)
                                               .arg(suffix.isEmpty() ? QString() : u'.' + suffix);
            // Recorded before the file's content is used, so a second reference finds the entry
            // and does not add it again.
            it = FDiscEntries.insert(key, entry);
            if (isPage) {
                // Pages are queued instead of converted here, since this runs in the middle of
                // converting another page. Two pages that link to each other thus cause no endless
                // recursion.
                FOtherPages.append(key);
            } else {
                // The type is judged by the file's extension alone, not by its content.
                Add(entry, QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name(), "",
                    ReadWholeFile(key));
            }
        }
        return QStringLiteral("../") + *it + fragment;
    }

    // A page of the disc, ready to stand in an entry; read once however many drugs show it.
    const TConvertedPage* Page(const QString& path) {
        const QString key = QFileInfo(path).absoluteFilePath();
        // May be null: the page was tried before and failed, and its note has been made.
        if (const auto it = FPages.find(key); it != FPages.end()) return it->second.get();
        // The empty slot is made first, so that each early return below leaves the failure on
        // record. References into a std::map stay valid when entries are added.
        std::unique_ptr<TConvertedPage>& slot = FPages[key];
        if (!QFileInfo(path).isFile()) {
            Note(QStringLiteral("%1 is missing; the drugs that show it have no such page")
                     .arg(Relative(path)));
            return nullptr;
        }
        const QByteArray bytes = ReadWholeFile(path);
        const QString declared = DeclaredCharsetAsWritten(bytes);
        // Nothing comes back when the bytes do not fit the charset; the page is then left out and
        // not shown garbled.
        const std::optional<QString> text = DecodePage(bytes, declared);
        if (!text) {
            Note(QStringLiteral("%1 cannot be read as %2; left out")
                     .arg(Relative(path),
                          declared.isEmpty() ? QStringLiteral("GBK (declared none)") : declared));
            return nullptr;
        }
        const auto resolve = [this, path](const QString& ref) { return Reference(ref, path); };
        const auto sheet = [this, path](const QString& ref) -> std::optional<QString> {
            QString fragment;
            const std::optional<QString> file = DiscFileOf(ref, path, fragment);
            if (!file || file->isEmpty()) return std::nullopt;
            const QByteArray css = ReadWholeFile(*file);
            const std::optional<QString> text = DecodePage(css, DeclaredCharsetAsWritten(css));
            // References in a sheet count from the sheet's own file, not from the page that links
            // it. A sheet that cannot be decoded as declared is read as UTF-8.
            return ResolveCssUrls(text.value_or(QString::fromUtf8(css)),
                                  [this, file](const QString& r) { return Reference(r, *file); });
        };
        slot = std::make_unique<TConvertedPage>(ConvertPageHtml(*text, resolve, sheet));
        for (const QString& what : slot->Dropped)
            Note(QStringLiteral("%1: %2, left out").arg(Relative(path), what));
        // Counts converted pages, each once, and not the articles that show them.
        ++FReport.Pages;
        return slot.get();
    }

    // A page that could not be read still gives its section with the heading, so links to
    // `#annotation` and `#keypoints` keep their target. `heading` goes in unescaped.
    QString PageSection(const QString& id, const QString& heading, const TConvertedPage* page) const {
        return QStringLiteral("<section id=\"%1\" class=\"page\" "
                              "style=\"background-color:%2\"><h2>%3</h2>\n%4\n</section>\n")
            .arg(id, FColour, heading, page ? page->Body : QString());
    }

    void WriteArticle(int i) {
        const TRecord& r = FRecords[i];
        const QString whose = QStringLiteral("%1 (record %2)").arg(r.Ym).arg(i + 1);
        // A Tm of `12` asks for the picture `A12`.
        const QString pictureName = QStringLiteral("A") + r.Tm;
        // Failures are kept too, as an empty entry, so a picture shared by several records is
        // noted only for the first of them.
        auto it = FPhotos.find(pictureName);
        if (it == FPhotos.end()) {
            QString entry;
            if (const auto bytes = Picture(pictureName, whose)) {
                // The same picture under two names is one entry.
                const QByteArray digest = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
                // Empty when these bytes have not been stored yet. The number of the new entry
                // then counts distinct pictures, not names.
                entry = FPhotoBytes.value(digest);
                if (entry.isEmpty()) {
                    entry = QStringLiteral("photo/%1.jpg").arg(FPhotoBytes.size() + 1);
                    FPhotoBytes.insert(digest, entry);
                    Add(entry, "image/jpeg", "", *bytes);
                    ++FReport.Pictures;
                }
            }
            it = FPhotos.insert(pictureName, entry);
        }
        const TConvertedPage* annotation = Page(AnnotationPagePath(FDisc, r.Wm));
        // Both pointers may be held at once: FPages owns each page on the heap, and later pages do
        // not move it.
        const TConvertedPage* keyPoints = Page(KeyPointsPagePath(FDisc, r.Wm));
        QString head;
        if (annotation) head += annotation->Styles;
        // When both paths name one file, Page returns the same pointer twice, and its styles are
        // taken once. The search text below follows the same rule.
        if (keyPoints && keyPoints != annotation) head += keyPoints->Styles;
        if (!head.trimmed().isEmpty()) head = QStringLiteral("<style>\n") + head + QStringLiteral("</style>");

        // The article lies one folder down, hence the `../` in its links.
        QString body =
            QStringLiteral("<main>\n<nav class=\"trail\"><a href=\"../index\">目录</a> › %1 › %2</nav>\n"
                           "<h1>%3</h1>\n")
                .arg(HtmlEscape(r.Dl), HtmlEscape(r.Xl), HtmlEscape(r.Ym));
        if (!it->isEmpty())
            body += QStringLiteral("<figure class=\"photo\"><img src=\"../%1\" alt=\"%2\"></figure>\n")
                        .arg(*it, HtmlEscape(r.Ym));
        body +=
            QStringLiteral("<table class=\"facts\"><tr><th>拉丁</th><td lang=\"la\">%1</td></tr>"
                           "<tr><th>笔画</th><td>%2</td></tr><tr><th>类别</th><td>%3--%4</td></tr></table>\n")
                .arg(HtmlEscape(r.Ld), HtmlEscape(r.Bh), HtmlEscape(r.Dl), HtmlEscape(r.Xl));
        body += PageSection("annotation", QStringLiteral("文字注释"), annotation);
        body += PageSection("keypoints", QStringLiteral("鉴别要点"), keyPoints);
        body += QStringLiteral("<nav class=\"turn\">");
        // The empty span holds the left place for the first record; with `space-between` in the
        // style sheet, the next link would otherwise move to the left edge.
        body += i > 0 ? QStringLiteral("<a href=\"../%1\" rel=\"prev\">上篇：%2</a>")
                            .arg(DrugPath(i - 1), HtmlEscape(FRecords[i - 1].Ym))
                      : QStringLiteral("<span></span>");
        if (i + 1 < FRecords.size())
            body += QStringLiteral("<a href=\"../%1\" rel=\"next\">下篇：%2</a>")
                        .arg(DrugPath(i + 1), HtmlEscape(FRecords[i + 1].Ym));
        body += QStringLiteral("</nav>\n</main>\n");

        // The index gets this text and then its CjkWords, so whole words in other scripts stay
        // searchable next to the Chinese pieces.
        QString text = r.Ym + u' ' + r.Ld + u' ' + r.Dl + u' ' + r.Xl;
        if (annotation) text += u' ' + annotation->Text;
        if (keyPoints && keyPoints != annotation) text += u' ' + keyPoints->Text;
        Add(DrugPath(i), "text/html", r.Ym, Document(r.Ym, "../", head, body).toUtf8(),
            std::make_shared<TIndex>(r.Ym, text + u' ' + CjkWords(text),
                                     NamePrefixes(r.Ym) + r.Ld + u' ' + r.Xl + u' ' + r.Dl),
            true);
        // The Latin name leads to the article in the title index as well.
        if (!r.Ld.trimmed().isEmpty())
            FCreator->addRedirection(Std(QStringLiteral("latin/%1").arg(i + 1)), Std(r.Ld.trimmed()),
                                     Std(DrugPath(i)), {{zim::writer::FRONT_ARTICLE, 1}});
    }

    // The pages of the disc that the drugs' pages link to and no drug shows, each on its own.
    void WriteOtherPages() {
        // The size is read again on each round, because Page can queue further pages found in this
        // one. The loop ends, as a file is queued only when it first enters FDiscEntries.
        for (int k = 0; k < FOtherPages.size(); ++k) {
            // A copy, not a reference: the list may grow and move its strings while Page runs.
            const QString key = FOtherPages[k];
            const QString entry = FDiscEntries.value(key);
            // May be null. The entry is written all the same, with an empty section, because links
            // to it are already in the articles.
            const TConvertedPage* page = Page(key);
            const QString title = QFileInfo(key).completeBaseName();
            const QString body =
                QStringLiteral("<main>\n<nav class=\"trail\"><a href=\"../index\">目录</a></nav>\n") +
                QStringLiteral(
                    "<section class=\"page\" style=\"background-color:%1\">\n%2\n</section>\n</main>\n")
                    .arg(FColour, page ? page->Body : QString());
            // Unlike an article, such a page gets no index data, so the full-text search does not
            // find it.
            const QString head = page && !page->Styles.trimmed().isEmpty()
                                     ? QStringLiteral("<style>\n") + page->Styles + QStringLiteral("</style>")
                                     : QString();
            Add(entry, "text/html", title, Document(title, "../", head, body).toUtf8());
        }
    }

    void WriteMainPage() {
        QString body = BannerHtml(QString()) + QStringLiteral("<main class=\"catalogue\">\n<h1>%1</h1>\n"
                                                              "<p><a href=\"preface\">序言</a></p>\n")
                                                   .arg(HtmlEscape(Title()));
        // Runs of records, as the tree groups them: a category or class that comes back after
        // another starts a new heading.
        QString dl, xl;
        bool open = false;
        for (int i = 0; i < FRecords.size(); ++i) {
            const TRecord& r = FRecords[i];
            // The test for the first record opens a heading and a list even if its Dl is empty and
            // so equals the starting value.
            const bool newDl = i == 0 || r.Dl != dl;
            // A change of Dl starts a new list even when Xl stays the same. Records (X,a), (X,b),
            // (Y,b), (X,a) give the headings X, a, b, Y, b, X, a.
            if (newDl || r.Xl != xl) {
                if (open) body += QStringLiteral("</ul>\n");
                if (newDl) body += QStringLiteral("<h2>%1</h2>\n").arg(HtmlEscape(r.Dl));
                body += QStringLiteral("<h3>%1</h3>\n<ul>\n").arg(HtmlEscape(r.Xl));
                open = true;
                dl = r.Dl;
                xl = r.Xl;
            }
            body += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n").arg(DrugPath(i), HtmlEscape(r.Ym));
        }
        // Closes the last list; with no records none was opened.
        if (open) body += QStringLiteral("</ul>\n");
        body += QStringLiteral("</main>\n");
        Add("index", "text/html", Title(), Document(Title(), QString(), QString(), body).toUtf8());
        // The page a reader opens first. The path must be the one given to Add above.
        FCreator->setMainPath("index");
    }

    QString TextHtml(const QString& name) {
        const QString path = AppFile(FDisc, name);
        if (!QFileInfo(path).isFile()) {
            Note(QStringLiteral("%1 is missing; the preface page goes without it").arg(name));
            return QString();
        }
        QString html;
        // Each line is a paragraph of its own. A blank one holds a no-break space, as an empty
        // paragraph would collapse and lose the gap.
        for (const QString& line : LoadTextFromFile(path).split(u'\n'))
            html += line.trimmed().isEmpty() ? QStringLiteral("<p>&nbsp;</p>\n")
                                             : QStringLiteral("<p>%1</p>\n").arg(HtmlEscape(line));
        return html;
    }

    void WritePreface() {
        // Either text may come back empty, with a note made; its section then stays on the page
        // without content.
        const QString face = TextHtml("face.txt"), author = TextHtml("author.txt");
        const QString body =
            BannerHtml(QString()) +
            QStringLiteral(
                "<main class=\"preface\">\n<nav class=\"trail\"><a href=\"index\">目录</a></nav>\n"
                "<section id=\"face\">\n%1</section>\n<hr>\n<section id=\"author\">\n%2</section>\n</main>\n")
                .arg(face, author);
        Add("preface", "text/html", QStringLiteral("序言"),
            Document(QStringLiteral("序言"), QString(), QString(), body).toUtf8());
    }

    QString Title() const { return QStringLiteral("Kestrova 中药图鉴"); }

    void WriteMetadata() {
        auto meta = [&](const char* name, const QString& value) { FCreator->addMetadata(name, Std(value)); };
        meta("Title", Title());
        // The count is the number of records read, which is 0 when the catalogue could not be
        // used.
        meta("Description", QStringLiteral("%1 味中药的照片、文字注释与鉴别要点").arg(FRecords.size()));
        meta("Language", QStringLiteral("zho"));
        meta("Creator", QStringLiteral("Kestrova"));
        meta("Publisher", QStringLiteral("Kestrova"));
        // The day of the run, so the same disc gives a different file on another day.
        meta("Date", QDate::currentDate().toString(Qt::ISODate));
        meta("Name", QStringLiteral("kestrova_zh_all"));
        // `_ftindex:yes` tells readers there is a full-text index, so it has to agree with
        // configIndexing in Write.
        meta("Tags",
             QStringLiteral("_category:other;_pictures:yes;_videos:no;_details:yes;_ftindex:yes;medicine"));
        meta("Scraper", QStringLiteral("kestrova-disc zim"));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The picture's size must equal the size given to addIllustration, here 48 in both.
        DrawProgramIcon(48).save(&buffer, "PNG");
        FCreator->addIllustration(48, png.toStdString());
    }

    // Canonical and without a closing slash; DiscFileOf appends the slash itself when it tests
    // whether a file lies inside.
    QString FDisc;
    TZimReport& FReport;
    bool FShowProgress;
    // Empty when no progress is wanted, so each use tests it first.
    std::optional<TProgress> FProgress;
    // Borrowed from Write's local creator, and null again once the file is finished.
    zim::writer::Creator* FCreator = nullptr;
    QList<TRecord> FRecords;
    QString FColour;
    QSet<QString> FBanner;
    QHash<QString, int> FAnnotationOf, FKeyPointsOf; // a page's file: the first drug that shows it
    QHash<QString, QString> FPhotos;                 // a picture name: its entry, empty when left out
    QHash<QByteArray, QString> FPhotoBytes;          // a picture's digest: its entry
    QHash<QString, QString> FDiscEntries;            // another file of the disc: its entry
    // Absolute paths in the order they were found; the list grows while WriteOtherPages goes
    // through it.
    QStringList FOtherPages;
    // Keyed by absolute path; a null value marks a page that could not be read.
    std::map<QString, std::unique_ptr<TConvertedPage>> FPages;
};

} // namespace

TZimReport WriteZimEdition(const QString& discDir, const QString& zimFile, bool showProgress) {
    const QFileInfo discInfo(discDir);
    if (!discInfo.isDir()) throw Exception(QStringLiteral("%1 is not a folder").arg(discDir));
    // Links are resolved here and for the target's folder below, so that the two can be compared
    // as text.
    const QString disc = QDir::cleanPath(discInfo.canonicalFilePath());
    const QString out = QDir::cleanPath(QFileInfo(zimFile).absoluteFilePath());
    const QString parent = QFileInfo(out).absolutePath();
    // A folder that does not exist yet has no canonical path, so its plain absolute path is
    // compared instead.
    const QString parentReal = QFileInfo(parent).exists() ? QFileInfo(parent).canonicalFilePath() : parent;
    // The slash keeps `/a/disc2` from counting as part of `/a/disc`.
    if (parentReal == disc || parentReal.startsWith(disc + "/"))
        throw Exception(QStringLiteral("the edition must lie outside the disc"));
    if (QFileInfo(out).isDir()) throw Exception(QStringLiteral("%1 is a folder").arg(zimFile));
    // Made only after the checks, so a refused call creates no folders.
    if (!QDir().mkpath(parent)) throw Exception(QStringLiteral("cannot create %1").arg(parent));
    // Lies beside the target, so the rename stays on one file system, and an earlier edition
    // remains whole until the new one is complete. The process id keeps two runs from sharing a
    // working file.
    const QString work = out + ".writing-" + QString::number(QCoreApplication::applicationPid());
    TZimReport report;
    try {
        TEdition(disc, report, showProgress).Write(work);
    } catch (const Exception&) {
        // The program's own errors pass on with their message unchanged, while those of libzim and
        // the standard library are wrapped below with the name of the file. Either way the working
        // file is removed.
        QFile::remove(work);
        throw;
    } catch (const std::exception& e) {
        QFile::remove(work);
        throw Exception(QStringLiteral("cannot write %1: %2").arg(zimFile, QString::fromUtf8(e.what())));
    }
    // std::rename replaces an existing file on POSIX systems, whereas QFile::rename refuses to.
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(out).constData()) != 0) {
        QFile::remove(work);
        throw Exception(QStringLiteral("cannot put the edition in place of %1").arg(zimFile));
    }
    return report;
}

int ZimCommand(const QStringList& args) {
    if (args.size() != 2) throw Exception(QStringLiteral("usage: kestrova-disc zim DISC OUT.zim"));
    // Failures leave as exceptions; things left out of the edition are only notes, and the command
    // still returns 0.
    const TZimReport r = WriteZimEdition(args[0], args[1], true);
    for (const QString& n : r.Notes)
        std::fprintf(stderr, "note: %s\n", n.toUtf8().constData());
    // The notes go to standard error, which leaves this one line as the output on standard output.
    std::printf("%s: %d records, %d pictures, %d pages\n", args[1].toUtf8().constData(), r.Records,
                r.Pictures, r.Pages);
    return 0;
}
