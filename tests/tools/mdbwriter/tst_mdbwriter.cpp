// The Access database writer, checked against mdbtools: every file we write must read back exactly
// through mdb-tables, mdb-schema, mdb-count and mdb-export, run as separate processes.
#include "mdbwriter/mdbwriter.h"
#include "platform/errors/exception.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Lets a list of tables be a column of the test data, passed from addColumn to QFETCH. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<TMdbTable>)

namespace {

// Code stays -1 when the tool did not run to a normal end, so comparing it with 0 is enough to
// catch that.
struct TRun {
    int Code = -1;
    QByteArray Out;
    QByteArray Err;
};

// The tool is given by its bare name and looked up on PATH, so mdbtools has to be installed where
// the tests run.
TRun Run(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    TRun r;
    // waitForFinished is also false when the tool could not be started, so a tool that is not
    // installed ends here as well, under the same "timed out" text.
    if (!p.waitForFinished(120000)) {
        // The process is killed and waited for before p goes out of scope, as a QProcess should
        // not be destroyed while its program is still running.
        p.kill();
        p.waitForFinished();
        r.Err = "timed out";
        return r;
    }
    // After a crash the exit code means nothing, so it is replaced by -1.
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

// What mdb-export prints for a table: a header of the column names, numbers bare, text in double
// quotes with quotes doubled, NULL (and the empty text, which mdbtools cannot tell from NULL) as nothing.
QByteArray ExpectedExport(const TMdbTable& t) {
    // Works from the values given to the writer, not from the file, so it is an independent
    // statement of what has to come back. Each row needs as many values as the table has columns,
    // since i indexes both.
    QStringList header;
    for (const TMdbColumn& c : t.Columns)
        header << c.Name;
    QString out = header.join(',') + '\n';
    for (const QList<QVariant>& row : t.Rows) {
        QStringList fields;
        for (int i = 0; i < row.size(); ++i) {
            // The order of the cases matters: NULL first, then numbers by the column's type, then
            // empty text. The column decides, not the value: the text "-12" in an Integer column
            // is expected as a bare -12, the number 12 in a Memo column as "12" in quotes. A text
            // say "hi" is expected as "say ""hi""".
            const QVariant& v = row[i];
            const TMdbType type = t.Columns[i].Type;
            if (v.isNull())
                fields << QString();
            else if (type == TMdbType::Long || type == TMdbType::Integer)
                fields << QString::number(v.toLongLong());
            else if (v.toString().isEmpty())
                fields << QString();
            else
                fields << '"' + v.toString().replace('"', "\"\"") + '"';
        }
        out += fields.join(',') + '\n';
    }
    return out.toUtf8();
}

// The CREATE TABLE block mdb-schema prints for a table.
QByteArray ExpectedSchema(const TMdbTable& t) {
    // The result is compared byte for byte, so tabs, the blank before each line break and the
    // closing line all count.
    QStringList cols;
    for (const TMdbColumn& c : t.Columns) {
        // Only Text shows the column's own length; the 255 after Memo/Hyperlink is fixed text that
        // does not depend on the column.
        const QString type = c.Type == TMdbType::Long      ? QStringLiteral("Long Integer")
                             : c.Type == TMdbType::Integer ? QStringLiteral("Integer")
                             : c.Type == TMdbType::Memo    ? QStringLiteral("Memo/Hyperlink (255)")
                                                           : QStringLiteral("Text (%1)").arg(c.Length);
        cols << QStringLiteral("\t[%1]\t\t\t%2").arg(c.Name, type);
    }
    // For columns id (Long) and short (Text, 10) the middle reads "\t[id]\t\t\tLong Integer,
    // \n\t[short]\t\t\tText (10)".
    return QStringLiteral("CREATE TABLE [%1]\n (\n%2\n);\n").arg(t.Name, cols.join(", \n")).toUtf8();
}

// Cuts one table's block out of the whole schema. The brackets and the line break in the searched
// head keep a table "T" from matching a longer name that begins with T.
QByteArray SchemaBlock(const QByteArray& schema, const QString& table) {
    const QByteArray head = QStringLiteral("CREATE TABLE [%1]\n").arg(table).toUtf8();
    const qsizetype from = schema.indexOf(head);
    // An empty result cannot equal an expected block, so a table absent from the schema fails the
    // comparison.
    if (from < 0) return {};
    const qsizetype to = schema.indexOf(");\n", from);
    // The 3 is the length of ");\n", which belongs to the block. The ")" of "Text (10)" is
    // followed by a comma or a line break, so it does not end the search early. Without an end, -1
    // takes all the rest.
    return schema.mid(from, to < 0 ? -1 : to + 3 - from);
}

// Puts the parts together unchecked, so errors_data can also build tables that the writer has to
// refuse.
TMdbTable Table(const QString& name, const QList<TMdbColumn>& cols, const QList<QList<QVariant>>& rows) {
    TMdbTable t;
    t.Name = name;
    t.Columns = cols;
    t.Rows = rows;
    return t;
}

// Gives the same n characters for the same seed, all from U+4E00 to U+9DFF, so no surrogates
// occur. Chinese(2) is U+4E00, U+4E07. As 7 and 0x5000 have no common factor, the sequence repeats
// only after 20480 characters, so a piece of a long memo that is lost or out of place shows up in
// the comparison.
QString Chinese(int n, int seed = 0) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(0x4E00 + (i * 7 + seed) % 0x5000); // includes U+4E00 itself
    return s;
}

// Catalogue-like rows: Chinese categories and names, Latin names, numbers.
QList<QList<QVariant>> CatalogueRows(int n) {
    QList<QList<QVariant>> rows;
    rows.reserve(n);
    // Eight values in the order of the catalogue's columns. Names run from 2 to 5 characters. The
    // last value is NULL for every eleventh row beginning with i = 0, else the number padded to
    // four digits: i = 1 gives "0001T". The test catalogue relies on that NULL in its first row.
    for (int i = 0; i < n; ++i)
        rows << QList<QVariant>{i + 1,
                                QStringLiteral("解表药"),
                                QStringLiteral("发散风寒药"),
                                Chinese(2 + i % 4, i),
                                i % 30,
                                QStringLiteral("Radix Ginseng %1").arg(i),
                                QStringLiteral("w%1").arg(i),
                                i % 11 ? QVariant(QStringLiteral("%1T").arg(i, 4, 10, QChar('0')))
                                       : QVariant()};
    return rows;
}

// Takes the array's size, so zero bytes inside the literal are kept, where a plain const char*
// would end at the first one. N - 1 drops only the terminator the compiler adds; a \0 written at
// the end of the literal stays.
template <size_t N> QByteArray Raw(const char (&s)[N]) {
    return QByteArray(s, N - 1);
}

} // namespace

// All tests write into one temporary folder, each under its own file names. CheckWithMdbTools is
// outside the slots, so QtTest does not run it as a test by itself.
class TestMdbWriter : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    // The file reads back exactly through each of mdbtools' tools.
    void CheckWithMdbTools(const QString& path, const QList<TMdbTable>& tables) {
        // A failed QCOMPARE returns from this function only, not from the test that called it, so
        // callers keep the call as their last step.
        QStringList names;
        for (const TMdbTable& t : tables)
            names << t.Name;
        // With -1 the tool prints one name a line. The lists are compared in order, so the tables
        // must be listed as they were given, with no system table among them.
        TRun r = Run("mdb-tables", {"-1", path});
        QCOMPARE(r.Code, 0);
        QCOMPARE(QString::fromUtf8(r.Out).split('\n', Qt::SkipEmptyParts), names);
        const TRun schema = Run("mdb-schema", {path, "access"});
        QCOMPARE(schema.Code, 0);
        // The schema is read once for all tables; the count and the rows are asked for table by
        // table.
        for (const TMdbTable& t : tables) {
            QCOMPARE(SchemaBlock(schema.Out, t.Name), ExpectedSchema(t));
            r = Run("mdb-count", {path, t.Name});
            QCOMPARE(r.Code, 0);
            // The number comes with a line break, which trimmed removes.
            QCOMPARE(r.Out.trimmed(), QByteArray::number(t.Rows.size()));
            r = Run("mdb-export", {path, t.Name});
            QCOMPARE(r.Code, 0);
            // The tool can complain and still exit with 0, so anything on standard error counts as
            // a failure.
            QVERIFY2(r.Err.isEmpty(), r.Err.constData());
            QCOMPARE(r.Out, ExpectedExport(t));
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(Dir.isValid()); }

    void readsBack_data() {
        QTest::addColumn<QList<TMdbTable>>("tables");
        // One column of each type, plus a second, shorter Text column; fixed and variable columns
        // alternate.
        const QList<TMdbColumn> all = {{"id", TMdbType::Long},
                                       {"名称", TMdbType::Text, 255},
                                       {"n", TMdbType::Integer},
                                       {"note", TMdbType::Memo},
                                       {"short", TMdbType::Text, 10}};
        // The values sit at the edges of each type: 2147483647 and -2147483648 for Long, 32767 and
        // -32768 for Integer, 255 characters for the long Text and 10 for the short one. The
        // lowest Long is written as a subtraction because 2147483648 does not fit an int. In the
        // last row each value has to be converted to its column's type: 9.0 is stored as 9, "-12"
        // as -12, and 12 as a text.
        const QList<QList<QVariant>> values = {
            {1, QStringLiteral("人参"), 3, QStringLiteral("大补元气"), "ab"},
            {2, QStringLiteral("一"), -1, QStringLiteral("一二三"), QStringLiteral("Ā")}, // zero low bytes
            {3, QStringLiteral("　全角空格"), 0, QStringLiteral("Radix 人参 Ginseng"), QStringLiteral("é")},
            {4, QStringLiteral("Radix Ginseng"), 32767, QStringLiteral("x"), QStringLiteral("A一B")},
            {-2147483647 - 1, QString(), -32768, QString(), QString()}, // empty texts
            {2147483647, QVariant(), QVariant(), QVariant(), QVariant()},
            {QVariant(), QStringLiteral("say \"hi\", then\nnew line\r\n\ttab"), QVariant(), "'quoted'", ","},
            {7, Chinese(255), 7, Chinese(64), QString(10, 'z')},
            {8, QString(255, 'a'), 8, QString(32, 'b'), QStringLiteral("混合mixed")},
            {9.0, QStringLiteral("12"), QStringLiteral("-12"), 12, QStringLiteral("ÿ")}, // converted values
        };
        QTest::newRow("every type, Chinese, NULLs") << QList<TMdbTable>{Table("测试", all, values)};
        // The rows go through every mix of value and NULL in two columns, down to a row with
        // nothing in it.
        QTest::newRow("fixed columns only")
            << QList<TMdbTable>{Table("numbers", {{"a", TMdbType::Long}, {"b", TMdbType::Integer}},
                                      {{1, 2}, {QVariant(), 3}, {4, QVariant()}, {QVariant(), QVariant()}})};
        // The length 1 is the shortest a Text column may have. The empty memo is exported like a
        // NULL.
        QTest::newRow("text columns only")
            << QList<TMdbTable>{Table("texts", {{"a", TMdbType::Text, 1}, {"b", TMdbType::Memo}},
                                      {{"x", QVariant()}, {QVariant(), "y"}, {QStringLiteral("药"), ""}})};

        // At 255 rows a page, 1000 rows need four pages, so the step from a full page to the next
        // is taken several times.
        QList<QList<QVariant>> tiny;
        for (int i = 0; i < 1000; ++i)
            tiny << QList<QVariant>{i % 300};
        QTest::newRow("255 rows a page") << QList<TMdbTable>{Table("tiny", {{"n", TMdbType::Integer}}, tiny)};

        // The lengths come in close neighbours, such as 30 to 33 and 2036 to 2038, to fall on both
        // sides of a change in how a memo is stored. Each is written once as ASCII and once as
        // Chinese, which takes twice the bytes in UCS-2. The 99000 is left out for Chinese: at
        // three bytes a character in UTF-8 that would be 297,000 bytes, more than mdb-export
        // shows.
        QList<QList<QVariant>> memos;
        int id = 0;
        for (int n : {0, 30, 31, 32, 33, 64, 500, 1024, 1025, 2036, 2037, 2038, 4072, 5000, 50000, 99000})
            for (bool ascii : {true, false})
                if (ascii || n <= 50000) // mdb-export shows 200,000 bytes at most
                    memos << QList<QVariant>{++id, ascii ? QString(n, QChar('a' + n % 26)) : Chinese(n, n)};
        // Lengths of 500 to 799 characters are 1000 to 1598 bytes each, so more than one fits a
        // page of 4096 and the pages have to be shared.
        for (int i = 0; i < 300; ++i)
            memos << QList<QVariant>{++id, Chinese(500 + i, i)}; // fill long-value pages
        QTest::newRow("memos inline, in one record, chained")
            << QList<TMdbTable>{Table("memo", {{"id", TMdbType::Long}, {"m", TMdbType::Memo}}, memos)};

        // Includes a table without rows, which must still count 0 and export its header, and a row
        // whose text is the system table's name, which is allowed as a value though not as a table
        // name.
        QTest::newRow("several tables") << QList<TMdbTable>{
            CatalogueTable(CatalogueRows(300)), Table("空表", {{"x", TMdbType::Text, 5}}, {}),
            Table("B", {{"k", TMdbType::Long}, {"v", TMdbType::Memo}}, {{1, Chinese(3000)}}),
            Table("c", {{"Name", TMdbType::Text, 64}}, {{"MSysObjects"}})};
    }
    void readsBack() {
        QFETCH(QList<TMdbTable>, tables);
        // Named after the data row, so each row has its own file.
        const QString path = Dir.filePath(QStringLiteral("%1.mdb").arg(QTest::currentDataTag()));
        WriteMdb(path, tables);
        // The file is made of pages of 4096 bytes and may not end within one.
        QCOMPARE(QFileInfo(path).size() % 4096, 0);
        CheckWithMdbTools(path, tables);
    }

    // 100,000 rows over thousands of pages: the table's page map needs the form that points to
    // map pages, and a table placed after it starts its inline map far into the file.
    void manyPages() {
        const QList<TMdbTable> tables = {CatalogueTable(CatalogueRows(100000)),
                                         Table("after", {{"n", TMdbType::Long}}, {{1}, {2}})};
        const QString path = Dir.filePath("big.mdb");
        WriteMdb(path, tables);
        // 600 pages are 2,457,600 bytes. The bound makes sure that the file really has the size
        // this test is about before its content is looked at.
        QVERIFY(QFileInfo(path).size() > 600 * 4096);
        CheckWithMdbTools(path, tables);
    }

    // mdb-export shows long values cut to about 200,000 bytes; what it shows must be the value's start.
    void hugeMemo() {
        // 200000 characters are 400,000 bytes in UCS-2 and 600,000 in the UTF-8 of the export, far
        // beyond what the tool shows. The second row proves that reading goes on properly after
        // the cut value.
        const QString memo = Chinese(200000);
        const TMdbTable t =
            Table("huge", {{"id", TMdbType::Long}, {"m", TMdbType::Memo}}, {{1, memo}, {2, "end"}});
        const QString path = Dir.filePath("huge.mdb");
        WriteMdb(path, {t});
        const TRun r = Run("mdb-export", {"-H", path, "huge"});
        QCOMPARE(r.Code, 0);
        // The memo holds no line break, so each row is one line; -H has left out the header.
        const QStringList lines = QString::fromUtf8(r.Out).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("1,\"") && lines[0].endsWith('"'));
        const QString shown = lines[0].mid(3, lines[0].size() - 4);
        // Without a lower bound, an empty or very short piece would pass the next check, as every
        // text starts with the empty one.
        QVERIFY2(shown.size() > 60000, qPrintable(QString::number(shown.size())));
        QVERIFY(memo.startsWith(shown));
        QCOMPARE(lines[1], QStringLiteral("2,\"end\""));
    }

    // Text is stored with Unicode compression where Access would compress it, and as plain UCS-2
    // when it holds a character with a zero low byte or compression would not make it shorter.
    void textStorage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("stored");
        // Compressed text begins with the bytes FF FE and then takes one byte a character.
        QTest::newRow("ASCII") << "Radix Ginseng" << Raw("\xFF\xFERadix Ginseng");
        // The literal is split because \x takes all hex digits that follow: joined, the c, a and f
        // of "caf" would be read as part of the number.
        QTest::newRow("Latin-1") << QStringLiteral("café au lait")
                                 << Raw("\xFF\xFE"
                                        "caf\xE9 au lait");
        // A zero byte switches between one and two bytes a character. 人 is U+4EBA and stored low
        // byte first, as BA 4E. With the mark and both switches this takes 22 bytes, against 32
        // for the 16 characters in UCS-2.
        QTest::newRow("mixed") << QStringLiteral("Radix 人参 Ginseng")
                               << Raw("\xFF\xFERadix \0\xBA\x4E\xC2\x53\0 Ginseng");
        // Four bytes as they are; the mark alone would make it longer.
        QTest::newRow("Chinese") << QStringLiteral("人参") << Raw("\xBA\x4E\xC2\x53");
        // 一 is U+4E00, whose low byte 00 would read as a switch. The whole text is then stored
        // plain, so each Latin letter is followed by a zero byte.
        QTest::newRow("zero low byte")
            << QStringLiteral("Radix 一 Ginseng") << Raw("R\0a\0d\0i\0x\0 \0\0\x4E \0G\0i\0n\0s\0e\0n\0g\0");
    }
    void textStorage() {
        QFETCH(QString, text);
        QFETCH(QByteArray, stored);
        const QString path = Dir.filePath("storage.mdb");
        WriteMdb(path, {Table("t", {{"a", TMdbType::Text, 50}, {"b", TMdbType::Memo}}, {{text, text}})});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The raw bytes are searched because mdb-export gives the same text for either form; the
        // export below then shows that the form can be read.
        QCOMPARE(bytes.count(stored), 2); // the text column and the inline memo
        const TRun r = Run("mdb-export", {"-H", path, "t"});
        QCOMPARE(QString::fromUtf8(r.Out), QStringLiteral("\"%1\",\"%1\"\n").arg(text));
    }

    // The database object's properties mark the file as Access 2000, and system tables stay hidden.
    void catalogue() {
        const QString path = Dir.filePath("catalogue.mdb");
        WriteCatalogueMdb(path, CatalogueRows(3));
        TRun r = Run("mdb-prop", {path, "MSysDb"});
        QCOMPARE(r.Code, 0);
        QVERIFY2(r.Out.contains("AccessVersion: 08.50"), r.Out.constData());
        r = Run("mdb-ver", {path});
        QCOMPARE(r.Out.trimmed(), QByteArray("JET4"));
        // -S adds the system tables to the list. MSysObjects appears only here, while
        // CheckWithMdbTools, which asks without -S, must not see it.
        r = Run("mdb-tables", {"-S", "-1", path});
        QCOMPARE(QString::fromUtf8(r.Out).split('\n', Qt::SkipEmptyParts),
                 QStringList({"MSysObjects", QStringLiteral("中药库")}));
        const TRun q = Run("mdb-export", {"-H", path, QStringLiteral("中药库")});
        // Only the first row is compared. It ends with a comma because its last value is NULL.
        QCOMPARE(QString::fromUtf8(q.Out).section('\n', 0, 0),
                 QStringLiteral("1,\"解表药\",\"发散风寒药\",\"%1\",0,\"Radix Ginseng 0\",\"w0\",")
                     .arg(Chinese(2)));
        // Equal input gives an equal file.
        const QString again = Dir.filePath("again.mdb");
        // Comparing whole files means that nothing which differs from run to run, such as the time
        // of writing, may get into one.
        WriteCatalogueMdb(again, CatalogueRows(3));
        QFile a(path), b(again);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    }

    // A catalogue from another source may hold longer texts: the column widens, a memo beyond 255.
    void catalogueColumnsFitTheirTexts() {
        const QString path = Dir.filePath("long.mdb");
        // 80 characters still fit a Text column once it is widened, while 300 are beyond its limit
        // of 255.
        const QString name = QString(80, QChar(0x4EBA)), latin = QString(300, QLatin1Char('r'));
        WriteCatalogueMdb(path, {{1, "a", "b", name, 2, latin, "w1", "0001T"}});
        const TRun schema = Run("mdb-schema", {path});
        QVERIFY2(schema.Out.contains("[ym]\t\t\tText (80)"), schema.Out.constData());
        QVERIFY2(schema.Out.contains("[ld]\t\t\tMemo/Hyperlink"), schema.Out.constData());
        // The values are compared in full, to show that neither was cut to the usual width of its
        // column.
        const TRun q = Run("mdb-export", {"-H", path, QStringLiteral("中药库")});
        QCOMPARE(QString::fromUtf8(q.Out),
                 QStringLiteral("1,\"a\",\"b\",\"%1\",2,\"%2\",\"w1\",\"0001T\"\n").arg(name, latin));
    }

    // What cannot be stored is refused with a clear error, and the file already there is kept.
    void errors_data() {
        QTest::addColumn<QList<TMdbTable>>("tables");
        QTest::addColumn<QString>("message");
        const QList<TMdbColumn> cols = {
            {"id", TMdbType::Long}, {"n", TMdbType::Integer}, {"t", TMdbType::Text, 5}};
        // Puts a good row before the bad one, so messages have to say "row 2": rows are counted
        // from 1, and the good row must not be blamed.
        auto one = [&](const QList<QVariant>& row) {
            return QList<TMdbTable>{Table("T", cols, {{1, 1, "a"}, row})};
        };
        // This row spells out table, row and column; most others give only the part of the message
        // that is their own.
        QTest::newRow("not a number")
            << one({"abc", 1, "a"}) << "Table T, row 2, column id: 'abc' is not a Long Integer value";
        // A fraction is refused rather than rounded, whereas 9.0 in readsBack_data is accepted as
        // 9.
        QTest::newRow("fraction") << one({1.5, 1, "a"}) << "'1.5' is not a Long Integer value";
        // One more than the largest Long, written as a double because it does not fit an int.
        QTest::newRow("Long overflow") << one({2147483648.0, 1, "a"}) << "is not a Long Integer value";
        QTest::newRow("Integer overflow")
            << one({1, 32768, "a"}) << "column n: '32768' is not an Integer value";
        QTest::newRow("text too long")
            << one({1, 1, "abcdef"}) << "column t: 6 characters exceed the column's 5";
        QTest::newRow("value count") << one({1, 1}) << "Table T, row 2: 2 values for 3 columns";
        QTest::newRow("not text") << one({1, 1, QVariantList{1, 2}}) << "column t: the value is not text";
        // 一 rules out compression, so the text would be stored plain, and U+FEFF in UCS-2 is the
        // bytes FF FE, the very mark of compressed text. A reader would take the rest for
        // compressed.
        QTest::newRow("U+FEFF first, uncompressible")
            << one({1, 1, QStringLiteral("\uFEFF一")}) << "text beginning with U+FEFF cannot be stored";
        // Nine columns of 255 Chinese characters take 9 * 510 = 4590 bytes, more than a page of
        // 4096, although each value fits its column.
        QList<TMdbColumn> wide;
        QList<QVariant> wideRow;
        for (int i = 0; i < 9; ++i) {
            wide << TMdbColumn{QStringLiteral("c%1").arg(i), TMdbType::Text, 255};
            wideRow << Chinese(255);
        }
        // Such a character takes two units in a QString. With the x that makes 3, within the
        // column's 5, so the length cannot be the reason for refusing it.
        QTest::newRow("beyond UCS-2") << one({1, 1, QString::fromUtf8("x\xF0\x9F\x98\x80")})
                                      << "column t: the text holds U+1F600, a character outside UCS-2";
        // Built from a QChar, since a NUL in a plain literal would end the text there.
        QTest::newRow("NUL") << one({1, 1, QString(QChar(0)) + "a"})
                             << "column t: the text holds a NUL character";
        QTest::newRow("name with a dot") << QList<TMdbTable>{Table("a.b", cols, {})}
                                         << "A table name 'a.b' holds a character Access does not allow";
        QTest::newRow("name with a bracket")
            << QList<TMdbTable>{Table("T", {{"x]", TMdbType::Long}}, {})} << "name 'x]' holds a character";
        QTest::newRow("name with a leading blank")
            << QList<TMdbTable>{Table(" T", cols, {})} << "A table name ' T' begins with a blank";
        QTest::newRow("row too long")
            << QList<TMdbTable>{Table("W", wide, {wideRow})} << "Table W, row 1: the row takes 4";
        // 0 and 256 lie just outside the allowed range. The tables have no rows, so the error has
        // to come from the column itself.
        QTest::newRow("text length 0") << QList<TMdbTable>{Table("T", {{"t", TMdbType::Text, 0}}, {})}
                                       << "column t has length 0 (1 to 255 allowed)";
        QTest::newRow("text length 256")
            << QList<TMdbTable>{Table("T", {{"t", TMdbType::Text, 256}}, {})} << "column t has length 256";
        // Names that differ only in case count as the same, for tables here and for columns below.
        QTest::newRow("same table twice")
            << QList<TMdbTable>{Table("T", cols, {}), Table("t", cols, {})} << "Table name 't' is used twice";
        // The file has its own MSysObjects, so the name is taken even when no other table is
        // given.
        QTest::newRow("system table name")
            << QList<TMdbTable>{Table("MSysObjects", cols, {})} << "Table name 'MSysObjects' is used twice";
        QTest::newRow("same column twice")
            << QList<TMdbTable>{Table("T", {{"a", TMdbType::Long}, {"A", TMdbType::Long}}, {})}
            << "column name 'A' is used twice";
        QTest::newRow("no columns") << QList<TMdbTable>{Table("T", {}, {})} << "Table T has no columns";
        // A name of blanks only is reported as missing, not as one that begins with a blank.
        QTest::newRow("no table name") << QList<TMdbTable>{Table(" ", cols, {})} << "A table has no name";
        QTest::newRow("name too long")
            << QList<TMdbTable>{Table(QString(65, 'x'), cols, {})} << "is longer than 64 characters";
    }
    void errors() {
        QFETCH(QList<TMdbTable>, tables);
        QFETCH(QString, message);
        const QString path = Dir.filePath("kept.mdb");
        {
            // The inner block closes the file, so that "old" is on disk before WriteMdb runs.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        try {
            WriteMdb(path, tables);
            // Reached only if WriteMdb did not throw; QFAIL then marks the test as failed and
            // returns.
            QFAIL("no error");
        } catch (const Exception& e) {
            QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        }
        // The old bytes have to be there still, so WriteMdb may not empty or replace the file
        // before it has found the tables to be storable.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }

    // The rows are empty, so the folder that does not exist is what stops the write. Only the
    // start of the message is fixed.
    void unwritablePath() {
        try {
            WriteCatalogueMdb(Dir.filePath("no/such/dir/db.mdb"), {});
            QFAIL("no error");
        } catch (const Exception& e) {
            QVERIFY2(e.Message().startsWith("Cannot write "), qPrintable(e.Message()));
        }
    }
};

// Runs with a QCoreApplication only, so these tests need no display.
QTEST_GUILESS_MAIN(TestMdbWriter)
#include "tst_mdbwriter.moc"
