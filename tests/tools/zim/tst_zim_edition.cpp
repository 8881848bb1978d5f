// The web edition a disc becomes: zimcheck finds nothing wrong with it, and read back with libzim it
// holds the catalogue, each drug's photograph as the disc holds it, both pages in the page colour,
// the metadata and the icon; a page's links to the disc lead into the edition, and what leads out,
// runs a script or needs a plug-in is left out and said.
#include "data/pictures.h"
#include "disc/build.h"
#include "discfixture.h"
#include "platform/errors/exception.h"
#include "zim/zimedition.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
// libzim names a namespace `unix`, which GNU C++ predefines as a macro.
#undef unix
#include <zim/archive.h>
#include <zim/item.h>

namespace {
const QString kSource = QStringLiteral(KESTROVA_SOURCE_DIR "/content");

// zimcheck's every check; its complaints when it finds any.
QString ZimCheck(const QString& file) {
    // An empty result means that zimcheck ended normally with code 0. A zimcheck that cannot be
    // started fails the wait as well, and so is reported like one that runs past two minutes.
    QProcess p;
    p.start("zimcheck", {"-A", file});
    if (!p.waitForFinished(120000)) return QStringLiteral("zimcheck did not finish");
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The true makes getItem follow a redirect to the entry behind it. A path the archive does not
// hold throws, which fails the calling test. The blob carries no closing NUL, so its size goes
// along.
QString Html(const zim::Archive& archive, const std::string& path) {
    const zim::Blob data = archive.getEntryByPath(path).getItem(true).getData();
    return QString::fromUtf8(data.data(), qsizetype(data.size()));
}
// Undecoded, so that pictures can be compared byte for byte.
QByteArray Bytes(const zim::Archive& archive, const std::string& path) {
    const zim::Blob data = archive.getEntryByPath(path).getItem(true).getData();
    return QByteArray(data.data(), qsizetype(data.size()));
}
} // namespace

// The tests share one work folder, deleted with the object, and keep apart by using different
// names in it; none needs what another has written.
class TestZimEdition : public QObject {
    Q_OBJECT
    QTemporaryDir FWork;

private Q_SLOTS:
    void sampleDisc() {
        QString disc = QStringLiteral(KESTROVA_BINARY_DIR "/disc");
        // A disc already in the build folder is used as it is; db.mdb is taken as the sign that it
        // is there. Otherwise one is built in the work folder.
        if (!QFile::exists(disc + "/db.mdb")) {
            disc = FWork.filePath("sample");
            BuildDisc(kSource, disc);
        }
        const QString file = FWork.filePath("sample.zim");
        const TZimReport report = WriteZimEdition(disc, file);
        // The sample disc must convert without a single note, so a new broken link or a script in
        // its content fails here.
        QCOMPARE(report.Notes, QStringList());
        QVERIFY(report.Records > 50);
        QCOMPARE(ZimCheck(file), QString());

        const zim::Archive archive(file.toStdString());
        QCOMPARE(archive.getMetadata("Language"), std::string("zho"));
        for (const char* name : {"Title", "Description", "Creator", "Publisher", "Date", "Name", "Tags"})
            QVERIFY2(!archive.getMetadata(name).empty(), name);
        QVERIFY(archive.hasFulltextIndex() && archive.hasTitleIndex());
        QImage icon;
        QVERIFY(
            icon.loadFromData(QByteArray::fromStdString(archive.getIllustrationItem(48).getData()), "PNG"));
        QCOMPARE(icon.size(), QSize(48, 48));
        // The main entry may be a redirect, so it is followed to the page itself.
        QCOMPARE(archive.getMainEntry().getItem(true).getPath(), std::string("index"));

        // Every drug on the main page, in catalogue order, each its own article with the disc's
        // photograph, unchanged, and both pages in the disc's colour (Color.ini: 246, 238, 220).
        const QString index = Html(archive, "index");
        // Must come before FindPictureResource below, which looks the photograph up in these
        // libraries.
        QVERIFY(OpenPictureLibraries(disc));
        qsizetype at = 0;
        // The articles are numbered from 1 to the number of records without a gap; a missing
        // number throws in Html.
        for (int i = 1; i <= report.Records; ++i) {
            const std::string path = QStringLiteral("drug/%1").arg(i).toStdString();
            const QString article = Html(archive, path);
            const QString name = article.section("<h1>", 1).section("</h1>", 0, 0);
            // Searching on from the previous hit is what tests the order: a drug listed too early
            // is not found, and -1 fails the check below just as a missing one does.
            const qsizetype listed =
                index.indexOf(QStringLiteral("<a href=\"drug/%1\">%2</a>").arg(i).arg(name), at);
            QVERIFY2(listed > at, qPrintable(name));
            at = listed;
            // f6eedc is 246, 238, 220 in hexadecimal. It must occur twice, once for each of the
            // drug's two pages.
            QCOMPARE(article.count(QStringLiteral("class=\"page\" style=\"background-color:#f6eedc\"")), 2);
            // An article lies one level down, at drug/1 for example, so its links start with
            // "../"; what follows is the picture's path in the archive and can be looked up as it
            // stands.
            const QString photo = article.section("<img src=\"../", 1).section('"', 0, 0);
            QVERIFY2(!photo.isEmpty(), qPrintable(name));
            QCOMPARE(archive.getEntryByPath(path).getTitle(), name.toStdString());
            if (i == 1) {
                QCOMPARE(name, QStringLiteral("人参"));
                QVERIFY(article.contains("Ginseng Radix et Rhizoma"));
                // Compared with the bytes in the disc's own picture library, so a photograph that
                // was scaled or compressed again would fail.
                QCOMPARE(Bytes(archive, photo.toStdString()), FindPictureResource("A0007T")->toByteArray());
                QVERIFY(article.contains("<a href=\"../drug/2\" rel=\"next\">"));
            }
        }
        const QString preface = Html(archive, "preface");
        QVERIFY(preface.contains("intro/firsttop.jpg") && preface.contains("<section id=\"author\">\n<p>"));
    }

    void hostilePages() {
        const QString source = FWork.filePath("source"), disc = FWork.filePath("hostile");
        fixture::WriteSource(source);
        BuildDisc(source, disc);
        QVERIFY(QFile::remove(disc + "/Color.ini")); // the program's default colour, 224, 169, 220
        // Written after BuildDisc, over the annotation page of the first drug, so the edition
        // meets exactly this text.
        fixture::Write(
            disc + "/Property/w001.htm",
            "<html><head><meta charset=\"utf-8\"><title>t</title>\n"
            "<script>document.write(\"x\")</script><link rel=\"stylesheet\" href=\"look.css\"></head>\n"
            "<body onload=\"go()\" bgcolor=\"#ffffff\"><h1 onclick=\"f()\">人参</h1>\n"
            "<p><a href=\"http://example.com/\">web</a> <a href=\"mailto:a@b\">mail</a> <a "
            "href=\"javascript:void(0)\">js</a>\n"
            "<a href=\"../cy/x002.htm#form\">key points of 三七</a> <a href=\"w003.htm\">肉桂</a> <a "
            "href=\"more/other.HTM\">more</a>\n"
            "<a href=\"/etc/passwd\">abs</a> <a href=\"../../outside.htm\">up</a> <a "
            "href=\"missing.htm\">gone</a>\n"
            "<a href=\"#top\">top</a><img src=\"leaf.gif\" alt=\"leaf\"><img "
            "src=\"http://example.com/t.png\"></p>\n"
            "<iframe src=\"http://example.com/\"></iframe><embed src=\"x.swf\"><object "
            "data=\"y.swf\"><p>alt</p></object>\n"
            "</body></html>");
        // One reference to keep and one to drop in the same sheet, which shows that dropping the
        // second leaves the first alone.
        fixture::Write(disc + "/Property/look.css",
                       "h1 { background: url('leaf.gif') } p { background: url(http://x/y) }");
        fixture::Write(disc + "/Property/leaf.gif", "GIF89a");
        // The file is other.htm but the page links to other.HTM, and this one links back to
        // W001.HTM: names must be matched without regard to case, and relative to the folder of
        // the page that holds the link.
        fixture::Write(disc + "/Property/more/other.htm",
                       "<meta charset=\"utf-8\"><p>back to <a href=\"../W001.HTM\">人参</a></p>");
        const QString file = FWork.filePath("hostile.zim");
        const TZimReport report = WriteZimEdition(disc, file);
        QCOMPARE(
            report.Notes,
            QStringList(
                {"Property/look.css: the reference http://x/y leads off the disc; left out",
                 "Property/w001.htm: the reference http://example.com/ leads off the disc; left out",
                 "Property/w001.htm: the reference mailto:a@b leads off the disc; left out",
                 "Property/w001.htm: the reference javascript:void(0) leads off the disc; left out",
                 "Property/w001.htm: the reference /etc/passwd leads off the disc; left out",
                 "Property/w001.htm: the reference ../../outside.htm leads off the disc; left out",
                 "Property/w001.htm: the reference missing.htm names no file on the disc; left out",
                 "Property/w001.htm: the reference http://example.com/t.png leads off the disc; left out",
                 "Property/w001.htm: a script, left out", "Property/w001.htm: a frame, left out",
                 "Property/w001.htm: a plug-in object, left out"}));
        QCOMPARE(ZimCheck(file), QString());

        const zim::Archive archive(file.toStdString());
        const QString article = Html(archive, "drug/1");
        // The last of these, "http:", also catches a web address that survived in the style sheet
        // taken into the article.
        for (const char* gone : {"<script", "onclick", "onload", "example.com", "passwd", "<iframe", "<embed",
                                 "<object", "http:"})
            QVERIFY2(!article.contains(gone, Qt::CaseInsensitive), gone);
        // A link to another drug's page on the disc becomes a link to that drug's article. A page
        // in cy leads to the form part.
        QVERIFY(article.contains("<a href=\"../drug/2#form\">key points of 三七</a>"));
        // The link had no fragment; the annotation part is added because w003.htm is an annotation
        // page.
        QVERIFY(article.contains("<a href=\"../drug/3#annotation\">肉桂</a>"));
        // A link that leads out keeps its text and loses its target, while one within the page
        // stays as it was.
        QVERIFY(article.contains("<a>web</a>") && article.contains("<a href=\"#top\">top</a>"));
        // The text inside the object, meant for readers without the plug-in, outlives it.
        QVERIFY(article.contains("<p>alt</p>"));
        // e0a9dc is 224, 169, 220, the default that applies once Color.ini is gone.
        QCOMPARE(article.count(QStringLiteral("class=\"page\" style=\"background-color:#e0a9dc\"")), 2);
        // The picture and the page the annotation links to are entries of their own; the page's
        // style sheet is in the article, its picture resolved and its web picture left out.
        const QString leaf =
            QRegularExpression("<img src=\"../([^\"]+)\" alt=\"leaf\">").match(article).captured(1);
        QCOMPARE(Bytes(archive, leaf.toStdString()), QByteArray("GIF89a"));
        QVERIFY(article.contains(
            QStringLiteral("h1 { background: url(\"../%1\") } p { background: none }").arg(leaf)));
        const QString other =
            QRegularExpression("<a href=\"../([^\"]+)\">more</a>").match(article).captured(1);
        // A page that belongs to no drug gets a path of its own under page/.
        QVERIFY2(other.startsWith("page/"), qPrintable(other));
        QVERIFY(
            Html(archive, other.toStdString()).contains("back to <a href=\"../drug/1#annotation\">人参</a>"));
    }

    void badInput() {
        QVERIFY_THROWS_EXCEPTION(Exception,
                                 WriteZimEdition(FWork.filePath("none"), FWork.filePath("none.zim")));
        const QString disc = FWork.filePath("empty");
        QVERIFY(QDir().mkpath(disc));
        // The output may not lie inside the disc folder that is being read.
        QVERIFY_THROWS_EXCEPTION(Exception, WriteZimEdition(disc, disc + "/inside.zim"));
        // A disc with nothing on it still gives an edition that says so, and no file is left behind
        // when the edition cannot be written.
        const TZimReport report = WriteZimEdition(disc, FWork.filePath("empty.zim"));
        QCOMPARE(report.Records, 0);
        QVERIFY(report.Notes.first().startsWith("db.mdb is missing"));
        QCOMPARE(ZimCheck(FWork.filePath("empty.zim")), QString());
        // Nothing can be created under /proc, not even by root, so the write fails whoever runs
        // the test.
        QVERIFY_THROWS_EXCEPTION(Exception, WriteZimEdition(disc, "/proc/no/such.zim"));
    }
};

QTEST_MAIN(TestZimEdition)
#include "tst_zim_edition.moc"
