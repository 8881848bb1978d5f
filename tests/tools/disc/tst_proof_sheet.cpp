// The proof sheet of `check --report`, rendered by headless Chromium with every network name
// unresolvable: each record's thumbnail decodes in its own row, each planted fault shows in red in
// the row of its record, the fixed pictures have their thumbnails, and the file fetches nothing.
#include "disc/build.h"
#include "discfixture.h"
#include "pewriter/pewriter.h"
#include "platform/pe/resourcemodule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The command is run as its own process from the build folder, so its options and exit code are
// tested as well.
const QString kTool = QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-disc");

// Measures the rendered sheet and leaves the figures in the page for --dump-dom to carry out.
const char* const kProbe = R"(<script>
window.addEventListener('load', () => {
  const inside = (a, b) => a.top >= b.top - 1 && a.bottom <= b.bottom + 1 && a.left >= b.left - 1 && a.right <= b.right + 1;
  const rows = [...document.querySelectorAll('tr[id^=record-]')].map(tr => {
    const box = tr.getBoundingClientRect();
    const img = tr.querySelector('img.thumb');
    return {
      id: tr.id,
      name: tr.querySelector('.name').textContent,
      thumb: img ? img.naturalWidth : 0,
      thumbInside: img ? inside(img.getBoundingClientRect(), box) : false,
      problems: [...tr.querySelectorAll('.problem')].map(p => ({
        text: p.textContent, colour: getComputedStyle(p).color,
        inside: inside(p.getBoundingClientRect(), box),
        right: img ? p.getBoundingClientRect().left > img.getBoundingClientRect().right : true })),
    };
  });
  const fixed = [...document.querySelectorAll('.fixed')].map(d => {
    const img = d.querySelector('img.thumb');
    return { id: d.id, thumb: img ? img.naturalWidth : 0 };
  });
  const out = document.createElement('pre');
  out.id = 'probe';
  out.textContent = JSON.stringify({rows, fixed});
  document.body.appendChild(out);
});
</script>
)";

// A file that cannot be opened reads as empty, so a missing sheet fails at the first check of its
// content.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns what the browser prints to standard output. Standard error is kept apart, or its log
// lines would mix with the dumped page. The profile folder is the caller's, so the run does not
// touch the user's own. A browser that does not start or takes over two minutes gives an empty
// result.
QByteArray Chromium(const QStringList& args, const QString& profile) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start("chromium", QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                    "--host-resolver-rules=MAP * ~NOTFOUND", "--user-data-dir=" + profile} +
                            args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Waits for the killed process to end before its QProcess is destroyed.
        p.waitForFinished();
        return {};
    }
    return p.readAllStandardOutput();
}
} // namespace

// The work folder is a member, so source, disc, sheet and browser profile last as long as the test
// object and go with it.
class TestProofSheet : public QObject {
    Q_OBJECT
    QTemporaryDir FWork;

private Q_SLOTS:
    // Builds a sound disc, damages two records, runs the check, then measures the sheet as the
    // browser lays it out. Records 1 and 4 stay whole and show that a fault is not reported on its
    // neighbours.
    void faultsShowOnTheirRecords() {
        const QString src = FWork.filePath("src"), disc = FWork.filePath("disc");
        fixture::WriteSource(src);
        BuildDisc(src, disc);
        // Record 2 loses its key-points page; record 3's photograph is no JPEG image.
        QVERIFY(QFile::remove(disc + "/cy/x002.htm"));
        {
            // The module is written anew as a whole, so every JPEG in it is collected first and
            // only A0617T gets other bytes.
            QList<QPair<QString, QByteArray>> pictures;
            {
                // The inner block ends the life of the loaded module before its file is removed
                // and replaced.
                const auto m = TResourceModule::Load(disc + "/Part3.DLL");
                QVERIFY(m);
                for (const TResourceInfo& r : m->Resources(u"jpeg"))
                    pictures.append({r.Name, r.Name == "A0617T" ? QByteArray("GIF89a not a photograph")
                                                                : r.Data.toByteArray()});
            }
            QFile::remove(disc + "/Part3.DLL");
            WriteResourceModule(disc + "/Part3.DLL", pictures);
        }
        const QString sheet = FWork.filePath("sheet.html");
        QProcess check;
        check.start(kTool, {"check", "--report", sheet, disc});
        QVERIFY(check.waitForFinished(120000));
        // Faults found give exit code 1, and the report is written all the same.
        QCOMPARE(check.exitCode(), 1);
        const QByteArray html = Read(sheet);
        QVERIFY(html.startsWith("<!DOCTYPE html>"));
        // One file: every picture inline, nothing to fetch.
        static const QRegularExpression src_(QStringLiteral("src=\"(?!data:image/jpeg;base64,)"));
        // The pattern matches a src that does not go on with an inline JPEG, so one match means a
        // picture the file does not carry itself.
        QVERIFY(!QString::fromUtf8(html).contains(src_));
        QVERIFY(!html.contains("http://") && !html.contains("https://"));

        const QString probe = FWork.filePath("probe.html");
        // The probe goes into a copy, so the sheet that is photographed below stays as the tool
        // wrote it.
        fixture::Write(probe, QByteArray(html).replace("</body>", QByteArray(kProbe) + "</body>"));
        // The virtual time budget lets the page load and the probe's load handler run before the
        // page is dumped.
        const QByteArray dom =
            Chromium({"--virtual-time-budget=10000", "--dump-dom", QUrl::fromLocalFile(probe).toString()},
                     FWork.filePath("profile"));
        // Only the element made by the script matches: its source is in the dump too, but never
        // spells out this tag.
        const qsizetype at = dom.indexOf("<pre id=\"probe\">");
        QVERIFY2(at >= 0, dom.left(400).constData());
        const qsizetype from = at + int(strlen("<pre id=\"probe\">"));
        QByteArray json = dom.mid(from, dom.indexOf("</pre>", from) - from);
        // Undoes the escapes of the dumped HTML. The ampersand comes last: "&amp;lt;" must become
        // "&lt;", whereas the other order would turn it into "<" and change the text.
        json.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
        const QJsonObject result = QJsonDocument::fromJson(json).object();
        const QJsonArray rows = result["rows"].toArray();
        QCOMPARE(rows.size(), fixture::Records().size());
        // i counts from 0 and record ids from 1, so i == 1 is the record without its page and i ==
        // 2 the one with the bad photograph.
        for (int i = 0; i < rows.size(); ++i) {
            const QJsonObject row = rows[i].toObject();
            QCOMPARE(row["id"].toString(), QStringLiteral("record-%1").arg(i + 1));
            QCOMPARE(row["name"].toString(), QString::fromUtf8(fixture::Records()[i].Ym));
            const QJsonArray problems = row["problems"].toArray();
            if (i == 2) {
                // No thumbnail for what is not a JPEG image, and the reason in red in its row.
                QCOMPARE(row["thumb"].toInt(), 0);
                QCOMPARE(problems.size(), 1);
                QVERIFY(problems[0].toObject()["text"].toString().contains(
                    "A0617T in Part3.DLL is not a valid JPEG"));
            } else {
                // The probe reports the natural width, which is 0 for a missing picture and for
                // one that did not decode.
                QVERIFY2(row["thumb"].toInt() > 0, qPrintable(row["id"].toString()));
                QVERIFY(row["thumbInside"].toBool());
                if (i == 1) {
                    QCOMPARE(problems.size(), 1);
                    QVERIFY(problems[0].toObject()["text"].toString().contains(
                        "the key-points page cy/x002.htm is missing"));
                } else {
                    QCOMPARE(problems.size(), 0);
                }
            }
            // Colour and place are measured, not read from the markup. The probe allows one pixel
            // of rounding at the row's edges, and for a row without a thumbnail it reports "right"
            // as true, since there is nothing to stand beside.
            for (const auto& p : problems) {
                QCOMPARE(p.toObject()["colour"].toString(), QStringLiteral("rgb(204, 0, 0)"));
                QVERIFY(p.toObject()["inside"].toBool());
                QVERIFY(p.toObject()["right"].toBool());
            }
        }
        const QJsonArray fixed = result["fixed"].toArray();
        QCOMPARE(fixed.size(), 15);
        for (const auto& f : fixed)
            QVERIFY2(f.toObject()["thumb"].toInt() > 0, qPrintable(f.toObject()["id"].toString()));

        // A picture for a person to look at.
        const QString shot = QStringLiteral(KESTROVA_BINARY_DIR "/proof-sheet.png");
        // An old screenshot is removed first, or the size check would pass on a picture from an
        // earlier run.
        QFile::remove(shot);
        Chromium({"--window-size=1200,900", "--screenshot=" + shot, QUrl::fromLocalFile(sheet).toString()},
                 FWork.filePath("profile"));
        QVERIFY(QFileInfo(shot).size() > 0);
        qInfo("screenshot: %s", qPrintable(shot));
    }
};

QTEST_MAIN(TestProofSheet)
#include "tst_proof_sheet.moc"
