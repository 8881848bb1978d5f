// The query data set over rows in memory: the cursor at the ends of the set, Locate, the filter
// language and its application, and the errors of a closed query.
#include "platform/errors/exception.h"
#include "platform/jet/ado.h"

#include <QTest>

namespace {
// Drives the query object with rows handed to it by OpenRows and checks cursor, Locate, filter and
// field access. The cursor test replays short scripts on one query and compares the drug name and
// both end flags after every step; the filter test gives each expression a fresh query and
// compares the names that pass, or checks that a rejection changed nothing. The expectations rest
// on the values and the order of the rows in CatalogueRows, so a changed row means changed tables.
// Column 2, ym, is the field that tells the records apart.
const QStringList kColumns = {"dl", "xl", "ym", "bh", "ld", "wm", "tm"};

std::vector<QStringList> CatalogueRows() {
    // Only ym, bh and ld differ between rows. A null ld becomes a null QString, which stands for a
    // NULL field.
    const auto row = [](const char* ym, const char* bh, const char* ld) {
        return QStringList{QString::fromUtf8("根茎类"),
                           QString::fromUtf8("根类"),
                           QString::fromUtf8(ym),
                           QString::fromUtf8(bh),
                           ld ? QString::fromUtf8(ld) : QString(),
                           "wm",
                           "0001"};
    };
    // The values are picked to collide: 人参 begins 人参叶, two rows have bh 3, and three names hold a
    // quote, a percent sign or an asterisk, which the filter tests must treat as text.
    return {row("人参", "2", "Radix Ginseng"),  row("党参", "10", "Radix Codonopsis"),
            row("O'Neil", "6", "Herba O'Neil"), row("100%纯", "3", "Centum"),
            row("Aloe", "8", "Aloe Vera"),      row("人参叶", "3", nullptr),
            row("a*b", "12", "Asterisk")};
}

// "OP[:ARG]" steps, each followed by the state it must leave: the current drug name ("-" when
// none), Bof, Eof. OP: F L N P first/last/next/prior, l:NAME Locate, f:EXPR Filter, on / off Filtered.
struct TStep {
    // The word open is a further step, which the cursor test handles itself because it needs the
    // rows; Run does not know it.
    QString Op;
    QString Ym;
    bool Bof, Eof;
};

// Applies one step and checks no result; what Locate returns is dropped, since the state compared
// afterwards shows whether it moved. mid(2) cuts off the two-character mark, so f: alone sets the
// empty filter text.
void Run(TADOQuery& q, const TStep& s) {
    if (s.Op == u"F")
        q.First();
    else if (s.Op == u"L")
        q.Last();
    else if (s.Op == u"N")
        q.Next();
    else if (s.Op == u"P")
        q.Prior();
    else if (s.Op.startsWith(u"l:"))
        q.Locate(QStringLiteral("ym"), s.Op.mid(2));
    else if (s.Op.startsWith(u"f:"))
        q.SetFilter(s.Op.mid(2));
    else if (s.Op == u"on")
        q.SetFiltered(true);
    else if (s.Op == u"off")
        q.SetFiltered(false);
    else
        QFAIL(qPrintable("bad step " + s.Op));
}

// Walks the current set from its first record and leaves the cursor at the end with Eof set, so
// the earlier position is lost.
QStringList Names(TADOQuery& q) {
    QStringList names;
    for (q.First(); !q.Eof(); q.Next())
        names << q.Fields(2);
    return names;
}
} // namespace

// QFETCH and addColumn keep values by meta type, so the step list has to be declared as one, and
// the macro must stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<TStep>)

class TestDataset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cursor_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<std::vector<TStep>>("steps");
        // Eof comes from trying to pass the last record, not from reaching it: the second N
        // arrives at O'Neil with Eof false, the third stays there and sets it. P then goes to 党参,
        // the record before, and Bof works the same way at the front. L and F set their flag at
        // once.
        QTest::newRow("three records")
            << 3 << std::vector<TStep>{{"open", "人参", 1, 0}, {"N", "党参", 0, 0},   {"N", "O'Neil", 0, 0},
                                       {"N", "O'Neil", 0, 1},  {"N", "O'Neil", 0, 1}, {"P", "党参", 0, 0},
                                       {"P", "人参", 0, 0},    {"P", "人参", 1, 0},   {"P", "人参", 1, 0},
                                       {"L", "O'Neil", 0, 1},  {"F", "人参", 1, 0}};
        // Both ends are the same record here, so only the last move decides which flag is set.
        QTest::newRow("one record") << 1 << std::vector<TStep>{{"open", "人参", 1, 0}, {"F", "人参", 1, 0},
                                                               {"N", "人参", 0, 1},    {"P", "人参", 1, 0},
                                                               {"L", "人参", 0, 1},    {"N", "人参", 0, 1},
                                                               {"P", "人参", 1, 0}};
        // An empty set keeps both flags through every move, and no move or Locate throws.
        QTest::newRow("empty") << 0 << std::vector<TStep>{{"open", "-", 1, 1}, {"N", "-", 1, 1},
                                                          {"P", "-", 1, 1},    {"F", "-", 1, 1},
                                                          {"L", "-", 1, 1},    {"l:人参", "-", 1, 1}};
        // Locate compares the whole value without regard to case and searches from the top: Alo
        // finds nothing and stays on Aloe, while 人参 goes back from 人参叶. A hit clears both flags
        // even on the last record, so after A*B it takes an N to set Eof again.
        QTest::newRow("locate") << 7
                                << std::vector<TStep>{{"open", "人参", 1, 0},   {"l:aloe", "Aloe", 0, 0},
                                                      {"l:Alo", "Aloe", 0, 0},  {"l:人参叶", "人参叶", 0, 0},
                                                      {"l:人参", "人参", 0, 0}, {"l:nothing", "人参", 0, 0},
                                                      {"L", "a*b", 0, 1},       {"l:A*B", "a*b", 0, 0},
                                                      {"N", "a*b", 0, 1}};
        // Text and switch are separate. Applying a filter, or changing its text while it is on,
        // goes to the first record that passes; repeating the same text or switching on again must
        // not move the cursor or clear Eof. Locate sees only the records that pass, so 人参 is not
        // found among 100%纯 and 人参叶.
        QTest::newRow("filter off then on")
            << 7
            << std::vector<TStep>{{"open", "人参", 1, 0},
                                  {"N", "党参", 0, 0},
                                  {"f:ld like 'radix%'", "党参", 0, 0}, // stored, not applied
                                  {"on", "人参", 1, 0},
                                  {"N", "党参", 0, 0},
                                  {"N", "党参", 0, 1},
                                  {"f:ld like 'radix%'", "党参", 0, 1}, // the same text: nothing moves
                                  {"on", "党参", 0, 1},                 // already on: nothing
                                  {"f:bh = 3", "100%纯", 1, 0},
                                  {"N", "人参叶", 0, 0},
                                  {"N", "人参叶", 0, 1},
                                  {"l:人参", "人参叶", 0, 1}, // not in the current set
                                  {"f:", "人参", 1, 0},
                                  {"L", "a*b", 0, 1}};
        // A filter that passes nothing leaves the query open and empty with both flags set; a new
        // text that passes a record brings the cursor back to it.
        QTest::newRow("filter passing nothing")
            << 7
            << std::vector<TStep>{
                   {"f:bh = 99", "人参", 1, 0}, {"on", "-", 1, 1},         {"N", "-", 1, 1}, {"L", "-", 1, 1},
                   {"l:人参", "-", 1, 1},       {"f:bh = 2", "人参", 1, 0}};
        // Switching off goes to the first record of the full set and does not stay on a*b.
        QTest::newRow("filter switched off")
            << 7
            << std::vector<TStep>{{"f:bh = 12", "人参", 1, 0}, {"on", "a*b", 1, 0}, {"off", "人参", 1, 0}};
    }
    void cursor() {
        QFETCH(int, rows);
        QFETCH(std::vector<TStep>, steps);
        TADOQuery q;
        std::vector<QStringList> all = CatalogueRows();
        // Keeps the first records, so 3 gives 人参, 党参 and O'Neil. The number must not exceed seven,
        // or resize would add rows without fields.
        all.resize(rows);
        q.OpenRows(kColumns, all);
        for (const TStep& s : steps) {
            // The query is already open before the loop, since two of the scripts begin with a
            // filter step.
            if (s.Op == u"open")
                q.OpenRows(kColumns, all);
            else
                Run(q, s);
            // With no current record Fields gives the empty text, which compares equal to a null
            // QString.
            const QString ym = s.Ym == u"-" ? QString() : s.Ym;
            QVERIFY2(q.Fields(2) == ym, qPrintable(s.Op + ": at " + q.Fields(2)));
            QVERIFY2(q.Bof() == s.Bof && q.Eof() == s.Eof, qPrintable(s.Op + ": flags"));
        }
    }

    void filterLanguage_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("names"); // {"ERROR"} for a rejected expression
        const QStringList all = {"人参", "党参", "O'Neil", "100%纯", "Aloe", "人参叶", "a*b"};
        const QStringList error = {"ERROR"};
        QTest::newRow("empty") << "" << all;
        QTest::newRow("blanks only") << "   " << all;
        QTest::newRow("prefix, case ignored") << "ld like 'radix%'" << QStringList{"人参", "党参"};
        QTest::newRow("keywords any case") << "LD LIKE 'Radix G%'" << QStringList{"人参"};
        QTest::newRow("Chinese prefix") << "ym like '人参%'" << QStringList{"人参", "人参叶"};
        QTest::newRow("whole name as prefix") << "ym like '人参叶%'" << QStringList{"人参叶"};
        QTest::newRow("number") << "bh = 3" << QStringList{"100%纯", "人参叶"};
        // A leading zero does not mean octal: 010 is ten and finds the row with bh 10.
        QTest::newRow("number with leading zero") << "bh = 010" << QStringList{"党参"};
        QTest::newRow("number matching nothing") << "bh = 99" << QStringList{};
        QTest::newRow("two clauses") << "ld like 'Radix%' and bh = 2" << QStringList{"人参"};
        QTest::newRow("three clauses, the search's order")
            << "ld like 'R%' AND bh = 10 And ym like '党%'" << QStringList{"党参"};
        QTest::newRow("doubled quote") << "ym like 'O''N%'" << QStringList{"O'Neil"};
        QTest::newRow("quote in the middle") << "ld like 'Herba O''%'" << QStringList{"O'Neil"};
        // Only the last percent is the wildcard. This pattern wants names that begin with 1%0,
        // which 100%纯 does not.
        QTest::newRow("percent only itself") << "ym like '1%0%'" << QStringList{};
        QTest::newRow("percent in text") << "ym like '100%%'" << QStringList{"100%纯"};
        QTest::newRow("asterisk only itself") << "ym like 'A*%'" << QStringList{"a*b"};
        QTest::newRow("only the percent") << "ym like '%'" << all;
        QTest::newRow("null field never begins with text") << "ld like 'A%'" << QStringList{"Aloe", "a*b"};
        // A quote inside the text must be doubled; here the pattern ends after O and the rest
        // cannot be read.
        QTest::newRow("single quote unbalanced") << "ym like 'O'N%'" << error;
        QTest::newRow("unterminated") << "ym like 'abc%" << error;
        // A pattern has to end in a percent and = takes only a bare number, so this language has
        // no exact match on text.
        QTest::newRow("no percent") << "ym like 'Aloe'" << error;
        QTest::newRow("text compared by =") << "ym = 'Aloe'" << error;
        QTest::newRow("quoted number") << "bh = '3'" << error;
        QTest::newRow("not a number") << "bh = 3x" << error;
        QTest::newRow("missing number") << "bh =" << error;
        QTest::newRow("unknown field") << "zz like 'a%'" << error;
        QTest::newRow("or") << "bh = 2 or bh = 3" << error;
        QTest::newRow("trailing and") << "bh = 2 and" << error;
        QTest::newRow("leading and") << "and bh = 2" << error;
        QTest::newRow("other operator") << "bh > 2" << error;
        QTest::newRow("wildcard at start") << "ym like '%参'" << error;
        QTest::newRow("SQL text") << "1 = 1; drop table x" << error;
        QTest::newRow("unquoted pattern") << "ym like Aloe%" << error;
    }
    void filterLanguage() {
        QFETCH(QString, expression);
        QFETCH(QStringList, names);
        TADOQuery q;
        q.OpenRows(kColumns, CatalogueRows());
        q.SetFiltered(true);
        // With an empty filter text all seven rows pass. The step to the second record gives a
        // position that a rejected expression must keep.
        q.Next();
        try {
            q.SetFilter(expression);
            // An expression listed as an error but accepted fails here, because no drug is named
            // ERROR.
            QCOMPARE(Names(q), names);
            QCOMPARE(q.Filter(), expression);
        } catch (const Exception& e) {
            QVERIFY2(names == QStringList{"ERROR"}, qPrintable(e.Message()));
            QVERIFY(!e.Message().isEmpty());
            // Nothing changed: the text, the set and the cursor.
            QCOMPARE(q.Filter(), QString());
            QCOMPARE(q.Fields(2), QString::fromUtf8("党参"));
            QCOMPARE(q.RecordCount(), 7);
        }
    }

    // Syntax is checked when the text is set, field names only when the filter is applied. A
    // switch that fails must leave filtering off and the set, the record and Eof as they were.
    void rejectedTextWhenSwitchingOn() {
        TADOQuery q;
        q.OpenRows(kColumns, CatalogueRows());
        q.Last();
        q.SetFilter("nosuchfield like 'a%'"); // well formed: stored while filtering is off
        QVERIFY_THROWS_EXCEPTION(Exception, q.SetFiltered(true));
        QVERIFY(!q.Filtered());
        QCOMPARE(q.RecordCount(), 7);
        QCOMPARE(q.Fields(2), QStringLiteral("a*b"));
        QVERIFY(q.Eof());
        QVERIFY_THROWS_EXCEPTION(Exception, q.SetFilter("bh ="));
        QCOMPARE(q.Filter(), QStringLiteral("nosuchfield like 'a%'"));
    }

    void fieldsAsText() {
        TADOQuery q;
        q.OpenRows(kColumns, CatalogueRows());
        q.Last();
        // Prior from the end lands on the sixth record, 人参叶, the one row whose ld is NULL.
        q.Prior();
        QCOMPARE(q.Fields(4), QString("")); // NULL reads as the empty text
        QCOMPARE(q.Fields(3), QStringLiteral("3"));
        QVERIFY_THROWS_EXCEPTION(Exception, q.Fields(7));
        QVERIFY_THROWS_EXCEPTION(Exception, q.Fields(-1));
        QCOMPARE(q.FieldNames(), kColumns);
        // Any selected field finds a record, its name in any case; one not selected is an error that
        // names it, and the cursor stays.
        q.First();
        // The first record with bh 3 is the fourth, 100%纯, so a hit here has to move the cursor.
        QVERIFY(q.Locate("BH", "3"));
        QCOMPARE(q.Fields(3), QStringLiteral("3"));
        try {
            q.Locate("nosuchfield", "3");
            QFAIL("no error");
        } catch (const Exception& e) {
            QVERIFY2(e.Message().endsWith("Field 'nosuchfield' not found"), qPrintable(e.Message()));
        }
        QCOMPARE(q.Fields(3), QStringLiteral("3"));
    }

    // Moving, counting, reading a field and Locate throw on a closed query, but Bof and Eof still
    // answer, both true, so a loop that tests Eof first does not run.
    void closedQuery() {
        TADOQuery q;
        q.setObjectName("qryYM");
        QVERIFY(!q.Active());
        try {
            q.First();
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("qryYM: Cannot perform this operation on a closed dataset"));
        }
        QVERIFY_THROWS_EXCEPTION(Exception, q.Next());
        QVERIFY_THROWS_EXCEPTION(Exception, q.RecordCount());
        QVERIFY_THROWS_EXCEPTION(Exception, q.Fields(0));
        QVERIFY_THROWS_EXCEPTION(Exception, q.Locate("ym", "x"));
        QVERIFY(q.Bof() && q.Eof());
        // Without a connection, Open fails with a message rather than crashing.
        q.SetSQL("select ym from t");
        QVERIFY_THROWS_EXCEPTION(Exception, q.Open());
        q.OpenRows(kColumns, CatalogueRows());
        QVERIFY(q.Active());
        q.Close();
        QVERIFY_THROWS_EXCEPTION(Exception, q.Last());
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_jet_dataset.moc"
