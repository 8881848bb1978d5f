/*
 * Renders the findings of a disc check as one HTML page with inline thumbnails. WriteProofSheet
 * opens the picture libraries, sorts the findings by record, by picture or to the disc as a whole,
 * then appends the catalogue table and the screens' pictures to a single string. The libraries
 * must be open before any thumbnail is made, and the thumbnail cache relies on their bytes staying
 * where they are. The file is written only at the very end, so a failure on the way leaves no
 * partial sheet.
 */
#include "disc/proofsheet.h"

#include "art/scenes.h"
#include "common/atomicwrite.h"
#include "common/progress.h"
#include "data/pictures.h"
#include "data/textpages.h"
#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QUrl>
#include <optional>

namespace {

// Side in pixels of the square a thumbnail must fit; the td.thumb cell in KStyle is sized to hold
// it.
const int KThumbSize = 96;

// Double quotes are escaped as well as angle brackets and ampersands, so the result can be used in
// the double-quoted attributes below as well as in text.
QString Html(const QString& text) {
    return text.toHtmlEscaped();
}

// "<img ... alt="@ALT@" ...>" for JPEG bytes (base64 has no @); empty when they do not decode.
QString EncodedThumbnail(QByteArrayView bytes) {
    QImage image;
    // Naming the format keeps Qt from accepting data of another image type.
    if (!image.loadFromData(QByteArray(bytes.data(), bytes.size()), "JPEG")) return {};
    // The proportions are kept: 400 by 300 becomes 96 by 72. Smaller pictures are enlarged to the
    // same box.
    const QImage thumb = image.scaled(KThumbSize, KThumbSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    thumb.save(&buffer, "JPEG", 75);
    return QStringLiteral("<img class=\"thumb\" alt=\"@ALT@\" width=\"%1\" height=\"%2\" "
                          "src=\"data:image/jpeg;base64,%3\">")
        .arg(thumb.width())
        .arg(thumb.height())
        .arg(QString::fromLatin1(jpeg.toBase64()));
}

// The picture's thumbnail as an inline image, or empty when the program could not show it.
// Records that share a photograph share its thumbnail's encoding, kept by where its bytes lie.
using TThumbnails = QHash<const char*, QString>;
// Looks the picture up, encodes it if its bytes are new to `made`, and fills in the alt text for
// this caller. A failed lookup, a missing picture and an undecodable one all give an empty string,
// which callers show as "no picture".
QString Thumbnail(const QString& name, const QString& alt, TThumbnails& made) {
    std::optional<QByteArrayView> bytes;
    try {
        bytes = FindPictureResource(name);
    } catch (const Exception&) {
        return {};
    }
    if (!bytes) return {};
    auto it = made.find(bytes->data());
    // An empty result is stored too, so a picture that does not decode is tried only once.
    if (it == made.end()) it = made.insert(bytes->data(), EncodedThumbnail(*bytes));
    if (it->isEmpty()) return {};
    // The replacement is made on a copy, because the cached string must keep its @ALT@ for the
    // next record with the same photograph.
    return QString(*it).replace(QStringLiteral("@ALT@"), Html(alt));
}

QString Problems(const QStringList& problems) {
    QString out;
    for (const QString& p : problems)
        out += QStringLiteral("<p class=\"problem\">%1</p>").arg(Html(p));
    return out;
}

// A link to the page the program would open, from the disc itself.
QString PageLink(const QString& path, const QString& label, const QString& fallback) {
    // The path functions return the page that would be opened, so a file name equal to the
    // fallback's shows that the record has no page of its own.
    const bool own = QFileInfo(path).fileName().compare(fallback, Qt::CaseInsensitive) != 0;
    // All three values go into one arg() call, which does not look for markers inside inserted
    // text. In chained calls, the %20 of an encoded URL could be taken for a marker.
    return QStringLiteral("<a href=\"%1\"%2>%3</a>")
        .arg(Html(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)),
             own ? QString() : QStringLiteral(" class=\"fallback\""),
             Html(own ? label : label + QStringLiteral(" (fallback)")));
}

const char* const KStyle = R"(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; } h2 { font-size: 1.2em; margin-top: 2em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 4px 8px; vertical-align: top; text-align: left; }
th { background: #eee; }
td.thumb { width: 100px; height: 100px; text-align: center; vertical-align: middle; }
.none { color: #999; font-size: 0.9em; }
.problem { color: #c00; font-weight: bold; margin: 0 0 4px 0; }
tr.faulty { background: #fff0f0; }
.latin { font-style: italic; color: #555; }
.fixed { display: inline-block; margin: 6px; padding: 6px; border: 1px solid #bbb; width: 200px; vertical-align: top; }
.ok { color: #080; }
)";

} // namespace

void WriteProofSheet(const QString& dir, const TCheckResult& result, const QString& file, bool showProgress) {
    // Made absolute because the page links become file URLs, which must work wherever the sheet is
    // opened from.
    const QString disc = QDir(dir).absolutePath();
    OpenPictureLibraries(disc);
    TThumbnails thumbnails; // valid while the libraries stay open
    QHash<int, QStringList> byRecord;
    QHash<QString, QStringList> byPicture;
    QStringList whole;
    // Each finding is filed once, and a record number takes precedence over a picture name. A
    // finding with Record 12 and a picture goes to row 12; with neither, it goes to the block at
    // the top.
    for (const TCheckFinding& f : result.Findings) {
        if (f.Record > 0)
            byRecord[f.Record].append(f.Text);
        else if (!f.Picture.isEmpty())
            byPicture[f.Picture.toLower()].append(f.Text);
        else
            whole.append(f.Text);
    }

    QString html;
    html += QStringLiteral(
                "<!DOCTYPE html>\n<html lang=\"zh\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                "<style>%2</style>\n</head>\n<body>\n")
                .arg(Html(QStringLiteral("Proof sheet: ") + disc), QString::fromLatin1(KStyle));
    html += QStringLiteral("<h1>%1</h1>\n<p id=\"summary\">%2 records, %3 problems.</p>\n")
                .arg(Html(QStringLiteral("Proof sheet: ") + disc), QString::number(result.Records.size()),
                     QString::number(result.Findings.size()));
    if (!whole.isEmpty()) html += QStringLiteral("<div id=\"disc-problems\">%1</div>\n").arg(Problems(whole));

    html += QStringLiteral(
        "<h2>The catalogue</h2>\n<table id=\"records\">\n<tr><th>#</th><th>photograph</th>"
        "<th>category</th><th>name</th><th>strokes</th><th>pages</th><th>problems</th></tr>\n");
    // Stays empty when no progress is wanted, and each later use tests for that.
    std::optional<TProgress> progress;
    if (showProgress) {
        progress.emplace(QStringLiteral("check"), int(result.Records.size()));
        progress->Begin(QStringLiteral("drawing the proof sheet"));
    }
    for (const TCheckedRecord& r : result.Records) {
        if (progress) progress->Update(r.Number);
        const QStringList problems = byRecord.value(r.Number);
        // The photograph's name is the tm with an A in front, the same form the row prints under
        // the names.
        const QString thumb = Thumbnail("A" + r.Tm, r.Ym, thumbnails);
        // Nine values in one arg() call, so a percent sign followed by a digit in a catalogue
        // field is printed as it stands. The id built from the record number lets a link lead
        // straight to the row.
        html +=
            QStringLiteral("<tr id=\"record-%1\"%2><td>%1</td><td class=\"thumb\">%3</td><td>%4<br>%5</td>"
                           "<td><span class=\"name\">%6</span><br><span class=\"latin\">%7</span><br>"
                           "<span class=\"none\">A%8</span></td><td class=\"strokes\">%9</td>")
                .arg(QString::number(r.Number),
                     problems.isEmpty() ? QString() : QStringLiteral(" class=\"faulty\""),
                     thumb.isEmpty() ? QStringLiteral("<span class=\"none\">no picture</span>") : thumb,
                     Html(r.Dl), Html(r.Xl), Html(r.Ym), Html(r.Ld), Html(r.Tm), Html(r.Bh));
        html += QStringLiteral("<td>%1<br>%2</td><td class=\"problems\">%3</td></tr>\n")
                    .arg(PageLink(AnnotationPagePath(disc, r.Wm), QStringLiteral("文字注释"), "sx.htm"),
                         PageLink(KeyPointsPagePath(disc, r.Wm), QStringLiteral("鉴别要点"), "xz.htm"),
                         Problems(problems));
    }
    html += QStringLiteral("</table>\n");
    if (progress) progress->End();

    html += QStringLiteral("<h2>The screens' pictures</h2>\n<div id=\"fixed\">\n");
    for (const QString& name : art::FixedPictureNames()) {
        // Uses the same cache as the records, with the picture's name doubling as its alt text.
        const QString thumb = Thumbnail(name, name, thumbnails);
        const QStringList problems = byPicture.value(name.toLower());
        html += QStringLiteral("<div class=\"fixed\" id=\"picture-%1\"><div>%2</div><b>%1</b>%3</div>\n")
                    .arg(Html(name),
                         thumb.isEmpty() ? QStringLiteral("<span class=\"none\">no picture</span>") : thumb,
                         Problems(problems));
    }
    html += QStringLiteral("</div>\n</body>\n</html>\n");
    WriteFileAtomically(file, html.toUtf8());
}
