// The database reader against files it did not make and files our writer made, with mdbtools'
// own mdb-export as the oracle; the catalogue query and the kit's catalogue and filter commands over
// the same files; and a reader process that crashes, hangs or talks nonsense.
#include "data/datamod.h"
#include "mdbwriter/mdbwriter.h"
#include "platform/errors/boxes.h"
#include "platform/errors/exception.h"
#include "platform/jet/ado.h"
#include "platform/jet/readerclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <new>
#include <stdexcept>

namespace {
// Checks the reader from three sides: table contents against mdb-export, the data module and kit
// commands built on it, and false readers or hand-made streams that must be refused. initTestCase
// prepares the files the other tests use and QtTest runs it first. Rows from every source are
// turned into lists of texts in which a null QString is NULL, so they can be compared directly.
// The current folder, message box handler, reader folder and time limit belong to the whole
// process, so a test that changes one sets it again before its checks.
const char* const KNull = "\x01NULL\x01";
const QString kConnectionMessage =
    QString::fromUtf8("不能连接上《Kestrova》的数据库，请确定\"DB.MDB\"在当前目前中！");

// RFC 4180 records; an unquoted field equal to KNull is a NULL (a null QString).
std::vector<QStringList> ParseCsv(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    // wasQuoted outlives the closing quote until the field ends, because a quoted field equal to
    // the mark is text and not NULL. any tells whether a record has begun since the last line
    // feed.
    bool quoted = false, wasQuoted = false, any = false;
    const auto endField = [&] {
        row << ((!wasQuoted && field == QLatin1String(KNull)) ? QString() : field);
        field.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        any = true;
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                // Two quotes inside a quoted field mean one, and the extra step over the second
                // keeps the field open: "Misc, ""quoted""" is read as Misc, "quoted".
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = wasQuoted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\n') {
            endField();
            rows.push_back(row);
            row.clear();
            any = false;
        } else if (c != u'\r') {
            // A carriage return outside quotes is dropped, so lines can end in CR LF or LF; inside
            // quotes it is kept as text.
            field += c;
        }
    }
    // Adds a last record that has no line feed. After a closing line feed any is false, so no
    // empty record follows.
    if (any) {
        endField();
        rows.push_back(row);
    }
    return rows;
}

// Runs a program to its end and returns its standard output; exit code and error text go out
// through the optional pointers. A program that does not start, or needs more than 60 s, ends the
// whole test run, since there would be nothing to compare.
QByteArray RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr,
                   QByteArray* err = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // mdbtools takes the code page of Access 97 files from this variable. Without it, the oracle
    // would decode the Chinese text by another code page than the reader does.
    env.insert("MDB_JET3_CHARSET", "CP936");
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000)) qFatal("%s did not finish", qPrintable(program));
    if (exitCode) *exitCode = p.exitCode();
    if (err) *err = p.readAllStandardError();
    return p.readAllStandardOutput();
}

// mdb-export's rows of a table, header first.
std::vector<QStringList> MdbExport(const QString& file, const QString& table) {
    int rc = -1;
    // The option -0 sets what is printed for NULL; otherwise NULL and the empty text would look
    // the same in the output.
    const QByteArray out = RunTool("mdb-export", {"-0", QString::fromLatin1(KNull), file, table}, &rc);
    if (rc != 0) qFatal("mdb-export failed on %s", qPrintable(file));
    return ParseCsv(out);
}

QString Kit() {
    return QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-disc");
}

// The catalogue rows for the writer, in column order id, dl, xl, ym, bh, ld, wm, tm.
QList<QList<QVariant>> CatalogueRows(int count) {
    QList<QList<QVariant>> rows;
    // The third class holds a comma and quotes, so CSV output has to quote the field and double
    // the quotes.
    const QStringList dl = {QString::fromUtf8("根及根茎类"), QString::fromUtf8("果实种子类"),
                            "Misc, \"quoted\""};
    for (int i = 0; i < count; ++i) {
        // 7919 is prime, so the remainders run through every value once unless count is a multiple
        // of it. For 3000 rows the ids begin 1, 1920, 839.
        const int id = (i * 7919) % count + 1; // every id once, in scrambled order
        QList<QVariant> r;
        // The class index splits the ids into equal thirds: with 3000 rows, ids 1 to 1000 give 0,
        // 1001 to 2000 give 1 and the rest 2. Every fifth id has a NULL bh, every seventh a NULL
        // ld, and the apostrophe in ld must be doubled in a filter.
        r << id << dl[(id - 1) * 3 / count] << QString::fromUtf8("小类%1").arg((id - 1) / 10)
          << QString::fromUtf8("药%1号").arg(id) << (id % 5 == 0 ? QVariant() : QVariant(id % 30))
          << (id % 7 == 0 ? QVariant() : QVariant(QStringLiteral("Radix No'%1").arg(id)))
          << QStringLiteral("w%1").arg(id) << QStringLiteral("%1T").arg(id, 4, 10, QChar(u'0'));
        rows << r;
    }
    // These three changes go by position in the list, so at least three rows are needed. Row 0 has
    // id 1, which is why 一枝黄花 comes first once the catalogue is sorted.
    rows[0][3] = QString::fromUtf8("一枝黄花"); // U+4E00 holds a zero byte: stored uncompressed
    rows[1][5] = QString();                     // NULL
    rows[2][5] = QString("");                   // the empty text, which Access readers report as NULL
    return rows;
}

// Writer rows sorted by id and cut to the seven selected columns, as text (NULL as a null QString).
std::vector<QStringList> ExpectedCatalogue(QList<QList<QVariant>> rows) {
    // The rows were passed by value, so sorting them leaves the caller's list in the order it was
    // written.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a[0].toInt() < b[0].toInt(); });
    std::vector<QStringList> out;
    for (const auto& r : rows) {
        QStringList s;
        // Column 0 is the id, used for the order and then left out.
        for (int c = 1; c < 8; ++c)
            s << (r[c].isNull() ? QString() : r[c].toString());
        out.push_back(s);
    }
    return out;
}

// The reader's rows as lists of texts, NULL as a null QString.
std::vector<QStringList> Lists(const TRowSet& set) {
    std::vector<QStringList> rows;
    for (int r = 0; r < set.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < set.ColumnCount(); ++c)
            row << (set.IsNull(r, c) ? QString() : set.Text(r, c));
        rows.push_back(row);
    }
    return rows;
}

// Brings an expected value into the form that Fields gives, where NULL reads as the empty text.
QString NullAsEmpty(const QString& s) {
    return s.isNull() ? QString("") : s;
}

// Puts a shell script under the reader's file name into a folder; once KESTROVA_LIBEXEC_DIR names
// that folder, the script runs in the reader's place. The execute permission is added because a
// newly written file lacks it.
void WriteScript(const QString& dir, const QByteArray& body) {
    QDir().mkpath(dir);
    QFile f(dir + "/kestrova-mdb-reader");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
}
} // namespace

class TestReader : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Set once in initTestCase and only read or copied afterwards. The data functions use the
    // paths too, so they cannot be filled in later.
    QString debianJet3, debianJet4, catalogueDir;
    QList<QList<QVariant>> catalogueRows;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        // Debian's own Access files: fp-units-db ships an Access 97 file, mrtg-contrib an Access 2000 one.
        debianJet3 = tmp.filePath("testodbc.mdb");
        int rc = -1;
        const QByteArray jet3 =
            RunTool("gzip", {"-dc", "/usr/share/doc/fp-units-db/3.2.2/examples/odbc/testodbc.mdb.gz"}, &rc);
        // A missing archive shows up here as a failing status, before its empty output could look
        // like a reader error.
        QCOMPARE(rc, 0);
        QFile f(debianJet3);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(jet3);
        f.close();
        debianJet4 = "/usr/share/doc/mrtg-contrib/examples/contrib/monitor/Monitor.mdb";
        QVERIFY(QFile::exists(debianJet4));

        catalogueDir = tmp.filePath("disc");
        QDir().mkpath(catalogueDir);
        catalogueRows = CatalogueRows(3000); // well over one data page
        WriteCatalogueMdb(catalogueDir + "/db.mdb", catalogueRows);
        // Answers each message box at once, so no test waits for a click. Tests that collect the
        // boxes install their own handler and then set this one again.
        SetMessageBoxHandler([](const TMessageBoxCall&) { return TMsgResult::Ok; });
    }

    // Every table of files our writer did not make reads exactly as mdb-export reads it.
    void foreignFilesMatchMdbExport_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::newRow("Access 97") << debianJet3 << "FPdev";
        QTest::newRow("Access 2000") << debianJet4 << "Monitor_Authenticate";
    }
    void foreignFilesMatchMdbExport() {
        QFETCH(QString, file);
        QFETCH(QString, table);
        std::vector<QStringList> oracle = MdbExport(file, table);
        // There must be a record besides the header, or the comparisons below would hold for an
        // empty table.
        QVERIFY(oracle.size() > 1);
        const QStringList header = oracle.front();
        oracle.erase(oracle.begin());
        CheckDatabase(file);
        const TReaderTable t = ReadTable(file, table.toLower(), header); // names without regard to case
        const std::vector<QStringList> rows = Lists(t.Rows);
        QCOMPARE(t.Columns, header);
        QCOMPARE(rows, oracle);

        // The query orders by id numerically and keeps the columns asked for, in that order.
        TADOConnection c;
        c.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file +
                              ";Persist Security Info=true");
        c.Open();
        TADOQuery q;
        q.SetConnection(&c);
        // The columns are asked for in reverse and without the first, so a result in table order
        // would be noticed and the query has to sort by a column it does not return.
        QStringList columns = header.mid(1);
        std::reverse(columns.begin(), columns.end());
        q.SetSQL("SELECT " + columns.join(", ") + " FROM [" + table + "] ORDER BY " + header[0]);
        q.Open();
        // The ids are compared as numbers, since as text 10 would come before 2; equal ids keep
        // their table order.
        std::stable_sort(oracle.begin(), oracle.end(), [](const QStringList& a, const QStringList& b) {
            return a[0].toLongLong() < b[0].toLongLong();
        });
        QCOMPARE(q.RecordCount(), int(oracle.size()));
        for (const QStringList& expected : oracle) {
            // The oracle's rows still have the table's column order, so each value is found
            // through the position of its name in the header.
            for (int i = 0; i < columns.size(); ++i)
                QCOMPARE(q.Fields(i), NullAsEmpty(expected[header.indexOf(columns[i])]));
            // After the last record this step sets Eof, which the check below the loop expects.
            q.Next();
        }
        QVERIFY(q.Eof());
    }

    // An Access 97 file is read as code page 936 although its header names 1252.
    void accessOldFileIsGbk() {
        QFile in(debianJet3);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const QByteArray gbk = QByteArray("\xD6\xD0\xD2\xA9\xC8\xCB\xB2\xCE"); // 中药人参, 8 bytes
        // Old and new text are both 8 bytes long, so no length or offset in the file changes.
        bytes.replace(QByteArray("Michael "), gbk);
        const QString file = tmp.filePath("gbk.mdb");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        const std::vector<QStringList> rows = Lists(ReadTable(file, "FPdev", {"id", "UserName"}).Rows);
        QCOMPARE(rows.front(), QStringList({"1", QString::fromUtf8("中药人参Van Canneyt")}));
        std::vector<QStringList> oracle = MdbExport(file, "FPdev"); // told the code page
        // The oracle still has its header, so its record 1 is the reader's row 0.
        QCOMPARE(oracle[1][1], rows.front()[1]);
    }

    // The writer's catalogue read back exactly: by our reader against the input and against
    // mdb-export, and by the kit's catalogue command, in id order.
    void writerCatalogue() {
        const QString file = catalogueDir + "/db.mdb";
        const QStringList columns = {"id", "dl", "xl", "ym", "bh", "ld", "wm", "tm"};
        std::vector<QStringList> oracle = MdbExport(file, QString::fromUtf8("中药库"));
        QCOMPARE(oracle.front(), columns);
        oracle.erase(oracle.begin());
        const std::vector<QStringList> rows =
            Lists(ReadTable(file, QString::fromUtf8("中药库"), columns).Rows);
        QCOMPARE(rows, oracle);
        // Row 2 is the writer's own row 2, because ReadTable keeps the stored order; sorting is
        // left to the query.
        QCOMPARE(rows[2][5], QString()); // the empty text comes back as NULL, as Access readers give it

        int rc = -1;
        QByteArray err;
        const QByteArray csv = RunTool(Kit(), {"catalogue", catalogueDir}, &rc, &err);
        QVERIFY2(rc == 0, err.constData());
        std::vector<QStringList> got = ParseCsv(csv);
        QCOMPARE(got.front(), QStringList({"dl", "xl", "ym", "bh", "ld", "wm", "tm"}));
        got.erase(got.begin());
        std::vector<QStringList> expected = ExpectedCatalogue(catalogueRows);
        for (QStringList& r : expected)
            for (QString& f : r)
                f = NullAsEmpty(f);
        // The sizes are compared first because the loop below uses one index for both lists.
        QCOMPARE(int(got.size()), int(expected.size()));
        for (size_t i = 0; i < got.size(); ++i)
            QCOMPARE(got[i], expected[i]);
    }

    void filterCommand_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("rows");
        // A row count of -1 means that the number is not fixed here, only that it is above zero.
        // Id 11 is one that passes: its ld is Radix No'11 and its bh is 11 % 30 = 11.
        QTest::newRow("prefix and number") << "ld like 'radix no''1%' and bh = 11" << 0 << -1;
        QTest::newRow("Chinese prefix") << QString::fromUtf8("ym like '药12%'") << 0 << -1;
        // bh is an id modulo 30, so it never reaches 1000.
        QTest::newRow("nothing passes") << "bh = 1000" << 0 << 0;
        QTest::newRow("empty passes all") << "" << 0 << 3000;
        // The pattern has no closing percent, so the command must fail with status 1.
        QTest::newRow("rejected") << "ym like 'x'" << 1 << 0;
    }
    void filterCommand() {
        QFETCH(QString, expression);
        QFETCH(int, exitCode);
        QFETCH(int, rows);
        int rc = -1;
        QByteArray err;
        const std::vector<QStringList> got =
            ParseCsv(RunTool(Kit(), {"filter", catalogueDir, expression}, &rc, &err));
        QCOMPARE(rc, exitCode);
        if (exitCode != 0) {
            QVERIFY(err.contains("Invalid filter expression"));
            return;
        }
        // The same rows as the query filtered in the program's own process.
        TADOQuery q;
        std::vector<QStringList> all = ExpectedCatalogue(catalogueRows);
        q.OpenRows({"dl", "xl", "ym", "bh", "ld", "wm", "tm"}, all);
        q.SetFilter(expression);
        q.SetFiltered(true);
        if (rows >= 0) QCOMPARE(q.RecordCount(), rows);
        QVERIFY(q.RecordCount() > 0 || rows == 0);
        // The command prints a header line even when nothing passes, so it has one record more
        // than the query and the loop starts at 1.
        QCOMPARE(int(got.size()) - 1, q.RecordCount());
        // Switching the filter on has put the query on its first passing record, so both sides go
        // forward together.
        for (size_t i = 1; i < got.size(); ++i, q.Next())
            QCOMPARE(got[i][2], q.Fields(2));
    }

    // A memo of a million characters comes back whole (mdb-export stops at about 200,000 bytes).
    void hugeMemo() {
        QString huge;
        // The number makes each line different, so a lost, repeated or swapped piece of the memo
        // shows up in the comparison.
        for (int i = 0; huge.size() < 1000000; ++i)
            huge += QString::fromUtf8("第%1段：人参 Radix Ginseng。\n").arg(i);
        TMdbTable t;
        t.Name = "notes";
        t.Columns = {{"id", TMdbType::Long, 0}, {"body", TMdbType::Memo, 0}};
        // The ids are out of order on purpose of the checks below: rows come back as stored, so
        // the huge memo is row 0 and the NULL is row 2.
        t.Rows = {
            {2, huge}, {1, QString::fromUtf8("短的备注")}, {3, QVariant()}, {4, QString("x").repeated(5000)}};
        const QString file = tmp.filePath("memo.mdb");
        WriteMdb(file, {t});
        const std::vector<QStringList> r = Lists(ReadTable(file, "notes", {"id", "body"}).Rows);
        QCOMPARE(int(r.size()), 4);
        QCOMPARE(r[0][1].size(), huge.size());
        QVERIFY(r[0][1] == huge);
        QCOMPARE(r[1][1], QString::fromUtf8("短的备注"));
        QVERIFY(r[2][1].isNull());
        QCOMPARE(r[3][1], QString("x").repeated(5000));
        // The header shifts the oracle by one, so its records 2 and 4 are the reader's rows 1 and
        // 3. Record 1, the huge memo, is left out of this comparison.
        const std::vector<QStringList> oracle = MdbExport(file, "notes");
        QCOMPARE(oracle[2][1], r[1][1]);
        QCOMPARE(oracle[4][1], r[3][1]);
    }

    void missingTableOrColumn_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("table")
            << QString::fromUtf8("select dl from 中药 order by id")
            << QString::fromUtf8("The Microsoft Jet database engine cannot find the input table or query "
                                 "'中药'. Make sure it exists and that its name is spelled correctly.");
        QTest::newRow("column") << QString::fromUtf8("select dl,xl,ymm from 中药库 order by id")
                                << QString::fromUtf8(
                                       "The column 'ymm' does not exist in the table '中药库'.");
        // The column in the order clause has to exist as well, although it is not selected.
        QTest::newRow("order column")
            << QString::fromUtf8("select dl from 中药库 order by no")
            << QString::fromUtf8("The column 'no' does not exist in the table '中药库'.");
        QTest::newRow("not a query") << QString::fromUtf8("delete from 中药库")
                                     << QString::fromUtf8(
                                            "Syntax error in query \"delete from 中药库\": select expected");
    }
    // A wrong name is found when the query opens, not on connecting. The whole message must match,
    // and the failure leaves the query closed but the connection up, so other queries can still
    // use it.
    void missingTableOrColumn() {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        TADOConnection c;
        c.SetConnectionString(CatalogueConnectionString(catalogueDir + "/db.mdb"));
        c.Open(); // the connection itself succeeds
        TADOQuery q;
        q.SetConnection(&c);
        q.SetSQL(sql);
        try {
            q.Open();
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), message);
        }
        QVERIFY(!q.Active());
        QVERIFY(c.Connected());
    }

    // The data module: the connection string, the message when it fails, and the query left closed.
    void dataModule_data() {
        // Each row works in its own folder, so a file made for one cannot serve another. fileName
        // is either the name to copy the catalogue under or one of the words empty, text and
        // crash, which choose how a bad db.mdb is made.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fileName"); // "" for none
        QTest::addColumn<bool>("connects");
        QTest::newRow("db.mdb") << "plain"
                                << "db.mdb" << true;
        QTest::newRow("DB.MDB as copied from the disc") << "upper"
                                                        << "DB.MDB" << true;
        // A bare semicolon would end the Data Source value, so this path gets through only if the
        // connection string quotes it.
        QTest::newRow("folder with ; and quote") << "a;b'c"
                                                 << "db.mdb" << true;
        QTest::newRow("missing") << "none"
                                 << "" << false;
        QTest::newRow("empty file") << "empty"
                                    << "empty" << false;
        QTest::newRow("not a database") << "text"
                                        << "text" << false;
        QTest::newRow("a database that crashes libmdb") << "crash"
                                                        << "crash" << false;
    }
    void dataModule() {
        QFETCH(QString, folder);
        QFETCH(QString, fileName);
        QFETCH(bool, connects);
        const QString dir = tmp.filePath("dm/" + folder);
        QDir().mkpath(dir);
        if (fileName == u"empty") {
            QFile f(dir + "/db.mdb");
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (fileName == u"text") {
            QFile f(dir + "/db.mdb");
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The text begins with words from a Jet file's header, which a real file has four
            // bytes in, and at 16000 bytes it is longer than several pages.
            f.write(QByteArray("Standard Jet DB, or so it says.\n").repeated(500));
        } else if (fileName == u"crash") {
            QFile in(catalogueDir + "/db.mdb");
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            // The zeros take up exactly the second page, so everything else keeps its place. The
            // reader process dies on this file, and the data module has to report it like any
            // other failure.
            bytes.replace(4096, 4096, QByteArray(4096, '\0')); // the global usage map
            QFile f(dir + "/db.mdb");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else if (!fileName.isEmpty()) {
            QVERIFY(QFile::copy(catalogueDir + "/db.mdb", dir + "/" + fileName));
        }
        QList<TMessageBoxCall> boxes;
        // The handler refers to the local list, so it must be replaced before the function is
        // left; that is done right after the module is created and before any check can return.
        SetMessageBoxHandler([&](const TMessageBoxCall& c) {
            boxes << c;
            return TMsgResult::Ok;
        });
        const QString saved = QDir::currentPath();
        // DataModuleCreate takes its folder from the current path, so the change has to come
        // first.
        QDir::setCurrent(dir);
        TDataMod dm;
        dm.DataModuleCreate();
        QDir::setCurrent(saved);
        SetMessageBoxHandler([](const TMessageBoxCall&) { return TMsgResult::Ok; });
        // The folder has no picture libraries either; that message is not the database's.
        boxes.removeIf([](const TMessageBoxCall& c) { return c.Text.contains(u"Part*.dll"); });

        QCOMPARE(dm.AppDir, QDir(dir).absolutePath());
        // Creating the module opens the connection but leaves the query closed, whether or not
        // connecting worked.
        QVERIFY(!dm.qryYM->Active());
        QCOMPARE(dm.ADOConn->Connected(), connects);
        QCOMPARE(dm.ADOConn->LoginPrompt(), false);
        if (connects) {
            QVERIFY(boxes.isEmpty());
            dm.qryYM->Open();
            QCOMPARE(dm.qryYM->RecordCount(), 3000);
            QCOMPARE(dm.qryYM->Fields(2), QString::fromUtf8("一枝黄花")); // id 1 first
        } else {
            // A missing, empty, foreign or crashing file gives one box with the same text; the
            // cause is not shown in it.
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].Kind, TMsgKind::Information);
            QCOMPARE(boxes[0].Caption, QStringLiteral("Kestrova"));
            QCOMPARE(boxes[0].Text, kConnectionMessage);
            // The query then fails with the data-access error, and keeps failing.
            QVERIFY_THROWS_EXCEPTION(Exception, dm.qryYM->Open());
            QVERIFY_THROWS_EXCEPTION(Exception, dm.qryYM->First());
        }
    }

    void connectionString() {
        QCOMPARE(CatalogueConnectionString("/db.mdb"),
                 QStringLiteral(
                     "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/db.mdb;Persist Security Info=true"));
        // The root gives the empty text, so adding /db.mdb makes /db.mdb and not a path with two
        // slashes.
        QCOMPARE(AppDirFromCurrentPath("/"), QString(""));
        QCOMPARE(AppDirFromCurrentPath("/data"), QStringLiteral("/data"));
        QCOMPARE(
            CatalogueConnectionString("/x;y/db.mdb"),
            QStringLiteral(
                "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/x;y/db.mdb\";Persist Security Info=true"));
        TADOConnection c;
        // The file itself can be read, so only the provider can cause this refusal; the next
        // string has the right provider but names no file.
        c.SetConnectionString("Provider=SQLOLEDB;Data Source=" + catalogueDir + "/db.mdb");
        QVERIFY_THROWS_EXCEPTION(Exception, c.Open());
        c.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0");
        QVERIFY_THROWS_EXCEPTION(Exception, c.Open());
        QVERIFY(!c.Connected());
    }

    // A reader that crashes, hangs, floods or talks nonsense is a failed connection or query, in
    // good time, with a message; the program goes on.
    // Any error on connecting gives the connection message, and creation goes on to the pictures.
    void dataModuleOnAnyError_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("allocation failure") << 0;
        QTest::newRow("standard exception") << 1;
        QTest::newRow("the program's own error") << 2;
    }
    void dataModuleOnAnyError() {
        QFETCH(int, kind);
        // Throws a different type from Open for each Kind: 0 bad_alloc, 1 runtime_error, anything
        // else the program's own Exception. DataModuleCreate therefore has to catch more than
        // Exception.
        struct TFailingConnection : TADOConnection {
            int Kind = 0;
            using TADOConnection::TADOConnection;
            void Open() override {
                if (Kind == 0) throw std::bad_alloc();
                if (Kind == 1) throw std::runtime_error("out of handles");
                throw Exception(QStringLiteral("no provider"));
            }
        };
        QList<TMessageBoxCall> boxes;
        SetMessageBoxHandler([&](const TMessageBoxCall& c) {
            boxes << c;
            return TMsgResult::Ok;
        });
        const QString saved = QDir::currentPath();
        QDir::setCurrent(catalogueDir);
        TDataMod dm;
        // From here until SetConnection below, the query and the module still refer to the deleted
        // connection, so both must be given the new one before DataModuleCreate runs.
        delete dm.ADOConn;
        auto* failing = new TFailingConnection(&dm);
        failing->Kind = kind;
        dm.ADOConn = failing;
        dm.qryYM->SetConnection(failing);
        dm.DataModuleCreate();
        QDir::setCurrent(saved);
        SetMessageBoxHandler([](const TMessageBoxCall&) { return TMsgResult::Ok; });
        QVERIFY(boxes.size() >= 2);
        QCOMPARE(boxes[0].Text, kConnectionMessage);
        // Then the picture libraries are loaded: this folder has none.
        QVERIFY(boxes[1].Text.contains(u"Part*.dll"));
        QVERIFY(!dm.ADOConn->Connected());
    }

    void misbehavingReader_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("because");
        QTest::newRow("crash") << QByteArray("kill -SEGV $$") << "its reader stopped unexpectedly";
        // exec puts sleep in the shell's place, so stopping the process stops the sleep too and
        // leaves no child holding the output open.
        QTest::newRow("hang") << QByteArray("exec sleep 30")
                              << "its reader did not finish within the time limit of 1 s";
        QTest::newRow("garbage") << QByteArray("head -c 5000 /dev/urandom")
                                 << "its reader sent malformed data";
        // The output begins with the right mark and never ends. It must be refused for its amount,
        // before its content is judged malformed and well before the time limit.
        QTest::newRow("flood") << QByteArray("exec yes KMR1")
                               << "its reader sent far more data than the file holds";
        // The output is also cut short, but the exit status is what gets reported.
        QTest::newRow("failure status")
            << QByteArray("printf KMR1; exit 3") << "its reader failed (exit status 3)";
        QTest::newRow("nothing") << QByteArray("exit 0") << "its reader sent malformed data";
        QTest::newRow("cut short") << QByteArray("printf 'KMR1I\\001\\000\\000\\000'")
                                   << "its reader sent malformed data";
        // The header announces no columns, then the end record claims five rows where none were
        // sent.
        QTest::newRow("wrong row count")
            << QByteArray("printf 'KMR1H\\000\\000\\000\\000Z\\005\\000\\000\\000'")
            << "its reader sent malformed data";
        // An error record with code 4 and a message of two bytes, 377 and 376 in octal, which
        // cannot occur in UTF-8.
        QTest::newRow("invalid UTF-8")
            << QByteArray("printf 'KMR1E\\004\\000\\000\\000\\002\\000\\000\\000\\377\\376'")
            << "its reader sent malformed data";
    }
    void misbehavingReader() {
        QFETCH(QByteArray, script);
        QFETCH(QString, because);
        const QString dir = tmp.filePath("fake/" + QString(QTest::currentDataTag()).replace(' ', '_'));
        WriteScript(dir, script);
        const QByteArray saved = qgetenv("KESTROVA_LIBEXEC_DIR");
        // Both this variable and the time limit are set again before the checks, because a failed
        // check leaves the function at once and later tests need the real reader.
        qputenv("KESTROVA_LIBEXEC_DIR", dir.toUtf8());
        SetReaderTimeLimit(1000);
        const QString file = catalogueDir + "/db.mdb";
        QElapsedTimer clock;
        clock.start();
        // Stays empty if nothing is thrown, and the comparison below then fails.
        QString message;
        try {
            CheckDatabase(file);
        } catch (const Exception& e) {
            message = e.Message();
        }
        qputenv("KESTROVA_LIBEXEC_DIR", saved);
        SetReaderTimeLimit(5000);
        QCOMPARE(message, QStringLiteral("The database '%1' cannot be read: %2.").arg(file, because));
        // The hanging script sleeps for 30 s, so an end within 5 s shows that it was stopped and
        // not waited for.
        QVERIFY(clock.elapsed() < 5000);
    }

    // The checks on the reader's stream, one fault at a time.
    void stream_data() {
        // Writes a number with its low byte first, as the stream has it: 2 becomes 02 00 00 00.
        const auto u32 = [](quint32 v) {
            QByteArray b(4, '\0');
            for (int i = 0; i < 4; ++i)
                b[i] = char(v >> (8 * i));
            return b;
        };
        const auto name = [&](const char* n) { return u32(quint32(qstrlen(n))) + n; };
        // Values are UTF-16 and their length counts bytes, so 人参 has length 4. Names and messages,
        // built above, are counted in bytes of UTF-8.
        const auto value = [&](const QString& t) {
            return u32(quint32(t.size() * 2)) +
                   QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
        };
        // The header gives the number of columns and their names, which must be the ones the
        // caller asks for, a and b.
        const QByteArray head = "KMR1H" + u32(2) + name("a") + name("b");
        // A row is an R followed by one value for each column, with the length 0xFFFFFFFF for
        // NULL. This one holds 人参 and a NULL.
        const QByteArray row = "R" + value(QString::fromUtf8("人参")) + u32(0xFFFFFFFF);
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::newRow("good") << head + row + row + "Z" + u32(2) << "";
        QTest::newRow("no rows") << head + "Z" + u32(0) << "";
        QTest::newRow("row count wrong") << head + row + "Z" + u32(2) << "malformed";
        QTest::newRow("bytes after the end") << head + row + "Z" + u32(1) + "x"
                                             << "malformed";
        QTest::newRow("no end") << head + row << "malformed";
        // Five bytes are the R and the length 4, so the text that the length promises is missing.
        QTest::newRow("cut inside a value") << head + row.left(5) << "malformed";
        // Three bytes cannot be whole UTF-16 units. The rest of the stream is right, so only the
        // odd length can cause the refusal.
        QTest::newRow("odd length") << head + "R" + u32(3) + "abc" + u32(0xFFFFFFFF) + "Z" + u32(1)
                                    << "malformed";
        QTest::newRow("lone surrogate")
            << head + "R" + u32(2) + "\x00\xD8" + u32(0xFFFFFFFF) + "Z" + u32(1) << "malformed";
        // The length claims nearly 2 GiB where two bytes follow, so it has to be checked against
        // the bytes left before it is used.
        QTest::newRow("length past the end") << head + "R" + u32(0x7FFFFFFF) + "ab"
                                             << "malformed";
        QTest::newRow("other columns")
            << "KMR1H" + u32(2) + name("a") + name("c") + "Z" + u32(0) << "malformed";
        QTest::newRow("column count") << "KMR1H" + u32(1) + name("a") + "Z" + u32(0) << "malformed";
        QTest::newRow("unknown record") << head + "Q"
                                        << "malformed";
        QTest::newRow("bad magic") << "KMR2" + head.mid(4) + "Z" + u32(0) << "malformed";
        // An error can come after rows have been sent; the rows are then dropped and the call
        // throws. Code 4 gives the wording for damage, with the reader's own text in brackets.
        QTest::newRow("error after rows") << head + row + "E" + u32(4) + name("memo chain loops")
                                          << "is damaged and cannot be read (memo chain loops)";
        // A code that is not known counts as a fault of the stream, and its text is not passed on
        // as an error from the reader.
        QTest::newRow("unknown error code") << head + "E" + u32(99) + name("x") << "malformed";
    }
    void stream() {
        QFETCH(QByteArray, stream);
        QFETCH(QString, error);
        try {
            const TReaderTable t = ParseTableStream(stream, "f.mdb", "t", {"a", "b"});
            QVERIFY2(error.isEmpty(), "accepted");
            const std::vector<QStringList> rows = Lists(t.Rows);
            // Every accepted stream is made of the same row, so one expected list serves them all;
            // with no rows the loop does nothing.
            for (const QStringList& r : rows)
                QCOMPARE(r, QStringList({QString::fromUtf8("人参"), QString()}));
        } catch (const Exception& e) {
            QVERIFY2(!error.isEmpty() && e.Message().contains(error), qPrintable(e.Message()));
        }
    }

    // Runs after the tests with false readers, so it also shows that their folder is no longer
    // used.
    void readerFoundBesideTests() {
        QCOMPARE(ReaderProgram(), QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-mdb-reader"));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared after the application object and so destroyed before it; the temporary folder with
    // all the test files goes with it.
    TestReader t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_jet_reader.moc"
