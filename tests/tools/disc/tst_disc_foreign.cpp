// A disc none of whose files the kit wrote, extracted and built again, reads the same in the
// program's own readers: picture libraries from the mingw resource compiler and linker, photographs
// from ImageMagick, pages and texts written here by hand and converted to GBK by iconv (declared
// gb2312 in the http-equiv form, or not at all), a chime from sox, and a catalogue whose rows
// mdbtools' own row writer packed (see WriteRowsWithMdbtools).
#include "disc/build.h"
#include "disc/extract.h"
#include "discfixture.h"
#include "discview.h"
#include "mdbwriter/mdbwriter.h"
#include "zim/zimedition.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <mdbtools.h>

namespace {
QByteArray Run(const QString& program, const QStringList& args, const QString& dir = {},
               const QByteArray& input = {}) {
    QProcess p;
    if (!dir.isEmpty()) p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return "FAILED";
    }
    return p.readAllStandardOutput();
}

// UTF-8 text in GBK, by iconv.
QByteArray Gbk(const QString& text) {
    return Run("iconv", {"-f", "UTF-8", "-t", "GBK"}, {}, text.toUtf8());
}

struct TRow {
    qint32 Id;
    const char* Dl;
    const char* Xl;
    const char* Ym;
    int Bh; // -1: NULL
    const char* Ld;
    const char* Wm;
    const char* Tm;
};

const QList<TRow>& Rows() {
    static const QList<TRow> rows{
        {10, "植物药材", "根及根茎类", "人参", 10, "Ginseng Radix et Rhizoma", "w001", "0007T"},
        {20, "植物药材", "根及根茎类", "三七", -1, " Notoginseng, Radix", "W002", "0317T"},
        {30, "植物药材", "皮类", "肉桂", 10, "Cinnamomi \"Cortex\"", "w003", "0617T"},
        {40, "矿物药材", "矿物类", "朱砂", 10, "Cinnabaris", "w004", "0918T"},
    };
    return rows;
}

// mdbtools writes rows but cannot create a table nor allocate a data page, and Debian has no other
// writer of Access files. So our writer lays out the table with placeholder rows of the same sizes
// (texts of characters Jet does not compress), and mdbtools packs every real row over its
// placeholder and lays out the page again (mdb_update_row): the rows as stored are its work.
bool WriteRowsWithMdbtools(const QString& path) {
    QList<QList<QVariant>> placeholders;
    for (const TRow& r : Rows()) {
        QList<QVariant> row{0};
        for (const char* t : {r.Dl, r.Xl, r.Ym})
            row << QString(QString::fromUtf8(t).size(), QChar(0x4E2D));
        row << (r.Bh < 0 ? QVariant() : QVariant(0));
        for (const char* t : {r.Ld, r.Wm, r.Tm})
            row << QString(QString::fromUtf8(t).size(), QChar(0x4E2D));
        placeholders << row;
    }
    WriteCatalogueMdb(path, placeholders);

    MdbHandle* mdb = mdb_open(path.toLocal8Bit().constData(), MDB_WRITABLE);
    if (!mdb) return false;
    mdb_read_catalog(mdb, MDB_TABLE);
    QByteArray name = QStringLiteral("中药库").toUtf8();
    MdbTableDef* table = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!table) {
        mdb_close(mdb);
        return false;
    }
    mdb_read_columns(table);
    mdb_rewind_table(table);
    static char buffers[8][MDB_BIND_SIZE];
    int lengths[8] = {};
    for (int c = 0; c < 8; ++c)
        mdb_bind_column(table, c + 1, buffers[c], &lengths[c]);
    int n = 0;
    while (n < Rows().size() && mdb_fetch_row(table)) {
        const TRow& r = Rows()[n++];
        auto text = [&](int c, const char* utf8) {
            const QString s = QString::fromUtf8(utf8);
            lengths[c] = int(s.size() * 2);
            for (qsizetype i = 0; i < s.size(); ++i) {
                buffers[c][2 * i] = char(s[i].unicode() & 0xFF);
                buffers[c][2 * i + 1] = char(s[i].unicode() >> 8);
            }
        };
        qToLittleEndian(r.Id, buffers[0]);
        lengths[0] = 4;
        text(1, r.Dl);
        text(2, r.Xl);
        text(3, r.Ym);
        qToLittleEndian(qint16(qMax(r.Bh, 0)), buffers[4]);
        lengths[4] = 2;
        text(5, r.Ld);
        text(6, r.Wm);
        text(7, r.Tm);
        mdb_update_row(table);
    }
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return n == Rows().size();
}

QString Page(const QString& title, const QString& declaration) {
    return QStringLiteral(
               "<HTML>\r\n<HEAD>\r\n%1<TITLE>%2</TITLE>\r\n</HEAD>\r\n<BODY BGCOLOR=\"#F6EEDC\">\r\n"
               "<P>%2：性味甘、微苦，微温。堃</P>\r\n</BODY>\r\n</HTML>\r\n")
        .arg(declaration, title);
}
} // namespace

class TestDiscForeign : public QObject {
    Q_OBJECT
    QTemporaryDir FWork;

private Q_SLOTS:
    void roundTrip() {
        const QString disc = FWork.filePath("foreign"), pics = FWork.filePath("pictures");
        QVERIFY(QDir().mkpath(disc) && QDir().mkpath(pics));
        QVERIFY(WriteRowsWithMdbtools(disc + "/db.mdb"));
        // mdb-export reads the rows mdbtools wrote.
        const QByteArray exported = Run("mdb-export", {disc + "/db.mdb", QStringLiteral("中药库")});
        QVERIFY2(exported.contains("\" Notoginseng, Radix\""), exported.constData());
        // The rows are mdbtools' packing: Latin text as plain UTF-16 (ours would compress it), and
        // no placeholder left.
        const QByteArray db = discview::Bytes(disc + "/db.mdb");
        const QString latin = QStringLiteral("Ginseng Radix");
        QVERIFY(db.contains(QByteArray(reinterpret_cast<const char*>(latin.utf16()), latin.size() * 2)));
        QVERIFY(!db.contains(QByteArray::fromHex("2d4e2d4e")));

        // Photographs from ImageMagick; the libraries from windres and ld, with a resource of
        // another type in the first.
        QStringList rc[4];
        int shade = 0;
        auto picture = [&](const QString& name, QSize size, int library) {
            const QString file = name + ".jpg";
            shade += 12;
            QCOMPARE(Run("convert",
                         {"-size", QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                          QStringLiteral("gradient:rgb(%1,90,60)-rgb(240,220,%1)").arg(shade), file},
                         pics),
                     QByteArray());
            rc[library - 1] << QStringLiteral("%1 JPEG \"%2\"").arg(name, file);
        };
        for (const QString& name : art::FixedPictureNames())
            picture(name, art::FixedPictureSize(name), 1);
        for (const TRow& r : Rows())
            picture(QStringLiteral("A") + r.Tm, QSize(304, 352),
                    PictureLibraryIndex(QStringLiteral("A") + r.Tm));
        fixture::Write(pics + "/notes.bin", "publisher's notes");
        rc[0] << "NOTES RCDATA \"notes.bin\"";
        for (int i = 0; i < 4; ++i) {
            const QString stem = QStringLiteral("Part%1").arg(i + 1);
            fixture::Write(pics + "/" + stem + ".rc", rc[i].join('\n').toUtf8() + '\n');
            QCOMPARE(Run("i686-w64-mingw32-windres",
                         {"--preprocessor=cpp", "-i", stem + ".rc", "-o", stem + ".o"}, pics),
                     QByteArray());
            QCOMPARE(Run("i686-w64-mingw32-ld",
                         {"--dll", "-e", "0", "-s", "-o", disc + "/" + stem + ".DLL", stem + ".o"}, pics),
                     QByteArray());
        }

        // Pages written here, converted by iconv: gb2312 declared in the old http-equiv form, one page
        // declaring nothing; names in the letter cases of an old disc.
        const QString gb2312 =
            QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">\r\n");
        for (const TRow& r : Rows()) {
            const QString wm = QString::fromUtf8(r.Wm);
            fixture::Write(disc + "/Property/" + wm.toUpper() + ".HTM",
                           Gbk(Page(QString::fromUtf8(r.Ym) + "文字注释", gb2312)));
            fixture::Write(disc + "/CY/" + KeyPointsName(wm) + ".htm",
                           Gbk(Page(QString::fromUtf8(r.Ym) + "鉴别要点", r.Id == 30 ? QString() : gb2312)));
        }
        fixture::Write(disc + "/SX.HTM", Gbk(Page("暂无文字注释", gb2312)));
        fixture::Write(disc + "/xz.htm", Gbk(Page("暂无鉴别要点", gb2312)));
        fixture::Write(disc + "/face.txt", Gbk("序言\r\n本图鉴选录常用中药材。\r\n"));
        fixture::Write(disc + "/Author.TXT", Gbk("编者的话\n出版社\n"));
        for (const char* m : {"first.mid", "Splash.mid", "main.mid", "end.mid"})
            fixture::Write(disc + "/" + m, fixture::TinyMidi());
        QCOMPARE(Run("sox",
                     {"-n", "-r", "22050", "-b", "16", disc + "/chimes.wav", "synth", "0.2", "sine", "660"}),
                 QByteArray());
        fixture::Write(disc + "/COLOR.INI", "[HTML BackgroundColor]\r\nR=246\r\nG=238\r\nB=220\r\n");

        const discview::TView original = discview::Read(disc);
        QCOMPARE(original.value("row 2"),
                 QByteArray("植物药材|根及根茎类|三七|| Notoginseng, Radix|W002|0317T"));
        QVERIFY(original.value("picture A0617T (3)").startsWith("\xFF\xD8"));
        QVERIFY(original.value("annotation of row 1").contains("人参文字注释：性味甘、微苦，微温。堃"));

        const QString source = FWork.filePath("source");
        const TExtractReport report = ExtractDisc(disc, source);
        QCOMPARE(report.Notes,
                 QStringList({"Part1.DLL: a resource of type #10, NOTES, is no picture; kept as "
                              "extra/Part1.DLL/#10/NOTES"}));
        QCOMPARE(discview::Bytes(source + "/extra/Part1.DLL/#10/NOTES"), QByteArray("publisher's notes"));
        const QString again = FWork.filePath("again");
        BuildDisc(source, again);
        discview::Compare(discview::Read(again), original);
        // Each page declares again what it declared, in its own form.
        QCOMPARE(DeclaredCharsetAsWritten(discview::Bytes(again + "/Property/W001.HTM")),
                 QStringLiteral("gb2312"));
        QVERIFY(
            discview::Bytes(again + "/Property/W001.HTM").contains("CONTENT=\"text/html; charset=gb2312\""));
        QCOMPARE(DeclaredCharsetAsWritten(discview::Bytes(again + "/CY/x003.htm")), QString());

        // Its web edition carries everything over and passes every check of zimcheck.
        const TZimReport edition = WriteZimEdition(disc, FWork.filePath("foreign.zim"));
        QCOMPARE(edition.Notes, QStringList());
        QCOMPARE(edition.Records, int(Rows().size()));
        QVERIFY(Run("zimcheck", {"-A", FWork.filePath("foreign.zim")}) != "FAILED");
    }
};

QTEST_MAIN(TestDiscForeign)
#include "tst_disc_foreign.moc"
