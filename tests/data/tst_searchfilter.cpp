// The search pane's filter expression: the exact text for each combination of boxes, and what that
// text selects when the catalogue query evaluates it.
#include "data/searchfilter.h"
#include "platform/jet/ado.h"

#include <QRandomGenerator>
#include <QTest>

namespace {
// ym, bh, ld of a small catalogue; the query answers with the drug names that pass.
const std::vector<QStringList> Rows = {
    {"人参", "2", "Ginseng"},    {"人参叶", "5", "Ginseng folium"}, {"黄芪", "11", "Astragalus"},
    {"红花", "12", "Carthamus"}, {"当归", "12", "Angelica"},        {"O'Brien草", "12", "O'Brien"},
    {"山人参", "3", "Radix"},
};

// Loads Rows, applies the expression and collects the first column, ym, of each record that
// passes. Names come out in the order of Rows, so every expected list must keep that order too.
QStringList Passing(const QString& expression) {
    TADOQuery q;
    q.OpenRows({"ym", "bh", "ld"}, Rows);
    q.SetFilter(expression);
    q.SetFiltered(true);
    QStringList names;
    for (int i = 0; i < q.RecordCount(); ++i, q.Next())
        names << q.Fields(0);
    return names;
}
} // namespace

// Qt Test runs a slot once for each row of the slot that has the same name plus _data. The slot
// without such a table, anyTypedTextIsMatchedAsTyped, runs once and makes its own input.
class TestSearchFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A row's values are streamed in the order of these columns: the three boxes as ld, bh, ym,
    // the order of the arguments of SearchFilterExpression, then the exact text and the names it
    // selects.
    void expression_data() {
        QTest::addColumn<QString>("ld");
        QTest::addColumn<QString>("bh");
        QTest::addColumn<QString>("ym");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("passing");
        QTest::newRow("only Latin") << "Gin"
                                    << ""
                                    << ""
                                    << "ld LIKE 'Gin%'" << QStringList{"人参", "人参叶"};
        // The stroke count is written without quotes and compared as a whole: 12 finds the three
        // rows that hold 12 and leaves out the one with 11.
        QTest::newRow("only strokes 12") << ""
                                         << "12"
                                         << ""
                                         << "bh = 12" << QStringList{"红花", "当归", "O'Brien草"};
        // 山人参 contains the typed name but does not begin with it, so it stays out.
        QTest::newRow("only name") << ""
                                   << ""
                                   << "人参"
                                   << "ym LIKE '人参%'" << QStringList{"人参", "人参叶"};
        QTest::newRow("all three in the order ld, bh, ym")
            << "C"
            << "12"
            << "红"
            << "ld LIKE 'C%' and bh = 12 and ym LIKE '红%'" << QStringList{"红花"};
        // An empty box drops its "and" along with its condition. The Latin part alone would pass
        // 人参 as well; the name narrows it to 人参叶.
        QTest::newRow("Latin and name, no strokes")
            << "Ginseng"
            << ""
            << "人参叶"
            << "ld LIKE 'Ginseng%' and ym LIKE '人参叶%'" << QStringList{"人参叶"};
        // All three boxes are trimmed, the stroke box before its digits are checked. 人参叶 fits both
        // texts but has 5 strokes, so only 人参 is left.
        QTest::newRow("blanks around")
            << "  Gin "
            << " 2 "
            << "\t人参\n"
            << "ld LIKE 'Gin%' and bh = 2 and ym LIKE '人参%'" << QStringList{"人参"};
        // With no condition left the expression is empty, and the query then passes all seven
        // rows.
        QTest::newRow("only blanks count as empty")
            << "   "
            << " "
            << " \t "
            << "" << QStringList{"人参", "人参叶", "黄芪", "红花", "当归", "O'Brien草", "山人参"};
        // The stroke box holds only a control character. It trims to nothing and so counts as
        // empty, not as text that isn't a number.
        QTest::newRow("control characters trimmed") << QString("\x01Gin\x7f") << QString("\x1b") << ""
                                                    << "ld LIKE 'Gin%'" << QStringList{"人参", "人参叶"};
        // The inner blank is part of the match: "Ginseng f" finds "Ginseng folium" but not plain
        // "Ginseng".
        QTest::newRow("blanks inside kept") << "Ginseng f"
                                            << ""
                                            << ""
                                            << "ld LIKE 'Ginseng f%'" << QStringList{"人参叶"};
        // Each quote is doubled inside the literal, so O'B becomes 'O''B%' and the query reads it
        // back as one quote.
        QTest::newRow("a quote in the text")
            << "O'B"
            << ""
            << "O'"
            << "ld LIKE 'O''B%' and ym LIKE 'O''%'" << QStringList{"O'Brien草"};
        // Two typed quotes become four, and the opening quote of the literal makes five before the
        // percent sign. No Latin name begins with two quotes, so nothing passes.
        QTest::newRow("quotes alone") << "''"
                                      << ""
                                      << ""
                                      << "ld LIKE '''''%'" << QStringList{};
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "" << QStringList{"人参", "人参叶",    "黄芪",  "红花",
                                                        "当归", "O'Brien草", "山人参"};
        // The digits go into the expression unchanged, but the query compares numbers: 02 equals
        // the 2 of 人参.
        QTest::newRow("leading zero kept as typed") << ""
                                                    << "02"
                                                    << ""
                                                    << "bh = 02" << QStringList{"人参"};
        // Both texts occur inside names of the catalogue, but never at the start, so nothing
        // passes.
        QTest::newRow("beginning only") << "seng"
                                        << ""
                                        << "参"
                                        << "ld LIKE 'seng%' and ym LIKE '参%'" << QStringList{};
        // The expression keeps the case as typed; it is the query's LIKE that ignores it.
        QTest::newRow("letter case of the Latin name") << "gin"
                                                       << ""
                                                       << ""
                                                       << "ld LIKE 'gin%'" << QStringList{"人参", "人参叶"};
    }
    void expression() {
        QFETCH(QString, ld);
        QFETCH(QString, bh);
        QFETCH(QString, ym);
        QFETCH(QString, expression);
        QFETCH(QStringList, passing);
        const std::optional<QString> e = SearchFilterExpression(ld, bh, ym);
        // QVERIFY leaves the slot when it fails, so the dereferences below are reached only with a
        // value.
        QVERIFY(e.has_value());
        QCOMPARE(*e, expression);
        QCOMPARE(Passing(*e), passing);
    }

    // Whatever is typed, the expression parses and finds exactly the names that begin with the
    // trimmed text as typed: no text can change the expression's meaning.
    void anyTypedTextIsMatchedAsTyped() {
        // The fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(20240611);
        const QString alphabet = QStringLiteral("a'%*_ =()\\\"和药 \t\x01Aa");
        // Texts that would close the literal early or act as wildcards if they were copied in
        // unchanged. The third would add a condition that is true for every row.
        QStringList texts = {"'",  "''", "' or 1=1 or ld like '", "%", "*", "a' and bh = 1 and ym LIKE 'x",
                             "\\'"};
        for (int i = 0; i < 300; ++i) {
            QString t;
            // Lengths run from 0 to 7; a text that is empty after trimming is skipped below.
            for (int n = int(random.bounded(8)); n > 0; --n)
                t += alphabet[int(random.bounded(alphabet.size()))];
            texts << t;
        }
        for (const QString& typed : texts) {
            // The rows below must hold the trimmed text, since that is what the expression looks
            // for. An empty text sets no condition and would pass all four rows, not two.
            const QString text = TrimSearchText(typed);
            if (text.isEmpty()) continue;
            const std::optional<QString> e = SearchFilterExpression(typed, QString(), typed);
            QVERIFY(e.has_value());
            TADOQuery q;
            // The first two rows begin with the text in both columns; the third fails on ym and
            // the fourth on ld. This holds because no text consists only of x: for such a text the
            // rows with x in front would match too.
            q.OpenRows({"ym", "bh", "ld"}, {{text, "1", text},
                                            {text + "x", "1", text + "x"},
                                            {"x" + text, "1", text},
                                            {text, "1", "x" + text}});
            q.SetFilter(*e);
            q.SetFiltered(true);
            QVERIFY2(q.RecordCount() == 2, qPrintable(*e));
        }
    }

    // Anything but decimal digits in the stroke box ends the search before an expression exists,
    // whatever the other boxes hold.
    void strokeTextNotDigits_data() {
        QTest::addColumn<QString>("bh");
        // Signs are refused here although IsWholeNumberText accepts them. The full-width digits
        // need fromUtf8 to arrive as characters and not as bytes.
        for (const char* bh : {"a", "1a", "-1", "+5", "1 2", "1.", "0x", "$A", "１２", "1'"})
            QTest::newRow(bh) << QString::fromUtf8(bh);
    }
    void strokeTextNotDigits() {
        QFETCH(QString, bh);
        // The other two boxes hold usable text, so the missing expression can only come from the
        // stroke box.
        QVERIFY(!SearchFilterExpression("Gin", bh, "人参").has_value());
    }

    // Unlike the stroke box, this check allows a leading sign, and it does no trimming: a blank on
    // either side makes the text fail.
    void wholeNumberText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::newRow("digits") << "12" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("minus") << "-1" << true;
        QTest::newRow("plus") << "+5" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("sign alone") << "-" << false;
        QTest::newRow("letter") << "a" << false;
        QTest::newRow("digit and letter") << "1a" << false;
        QTest::newRow("leading blank") << " 1" << false;
        QTest::newRow("trailing blank") << "1 " << false;
        QTest::newRow("hexadecimal") << "$A" << false;
        QTest::newRow("full-width digits") << "１２" << false;
        // The limit is that of a signed 32-bit number: 2147483647 still passes, while this
        // eleven-digit text does not.
        QTest::newRow("too large") << "99999999999" << false;
        QTest::newRow("largest") << "2147483647" << true;
    }
    void wholeNumberText() {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QCOMPARE(IsWholeNumberText(text), whole);
    }
};

// The guiless main creates no GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestSearchFilter)
#include "tst_searchfilter.moc"
