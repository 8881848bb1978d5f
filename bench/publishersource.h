/*
 * Builds a complete input folder from nothing but a target directory and a record count. The
 * zero-based record index is the thread through it: each catalogue row, photograph and pair of
 * pages takes its names from that index, so the rows point at files that exist. Folders come
 * first, then one encoded picture that the loop reuses, and last the files that don't depend on a
 * record.
 */
#pragma once
// A source as a publisher's, for the kit's benchmarks: ten categories, a photograph of its own for
// every record (one picture made distinct by a comment segment), both pages (the annotation linking
// its key points), the texts and the music.
#include "jpeg/jpegencoder.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdlib>

namespace bench {

// Replaces an existing file. A failed open or short write ends the process, so no benchmark goes
// on to time an incomplete source.
inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

inline void MakePublisherSource(const QString& dir, int records) {
    // WriteFile creates no folders, so these must exist before the loop; mkpath also makes dir
    // itself.
    for (const char* sub : {"/pictures", "/Property", "/cy", "/music"})
        QDir().mkpath(dir + sub);
    QImage image(120, 140, QImage::Format_RGB32);
    image.fill(QColor(180, 150, 110));
    {
        // The block ends the painter before the image is encoded.
        QPainter p(&image);
        for (int i = 0; i < 12; ++i) {
            p.setBrush(QColor::fromHsv(i * 30, 120, 160));
            p.drawEllipse(i * 9, (i * 37) % 120, 30, 24);
        }
    }
    const QByteArray jpeg = EncodeJpeg(image, 75);
    QByteArray csv = "id,dl,xl,ym,bh,ld,wm,tm\n";
    for (int i = 0; i < records; ++i) {
        const QString tm = QStringLiteral("%1T").arg(i, 5, 10, QChar(u'0'));
        const QString wm = QStringLiteral("w%1").arg(i, 5, 10, QChar(u'0'));
        const QString x = QStringLiteral("x%1").arg(i, 5, 10, QChar(u'0'));
        // Minor groups nest in major ones: with 1000 records, index 250 falls in 类2 and 小类25.
        csv += QStringLiteral("%1,类%2,小类%3,药材%4,9,Radix %4,%5,%6\n")
                   .arg(i + 1)
                   .arg(i * 10 / records)
                   .arg(i * 100 / records)
                   .arg(i)
                   .arg(wm, tm)
                   .toUtf8();
        const QByteArray comment = QStringLiteral("photo %1").arg(i).toLatin1();
        QByteArray photo = jpeg.left(2);
        photo += char(0xFF);
        photo += char(0xFE);
        // The big-endian segment length counts its own two bytes: "photo 7" has 7, so 0 and 9 are
        // written.
        photo += char((comment.size() + 2) >> 8);
        photo += char((comment.size() + 2) & 0xFF);
        photo += comment + jpeg.mid(2);
        WriteFile(dir + "/pictures/A" + tm + ".jpg", photo);
        const QString page =
            QStringLiteral(
                "<html><head><meta charset=\"utf-8\"><title>药材%1</title></head><body>"
                "<h1>药材%1</h1><p>性味：甘、微苦，温。归脾、肺经。</p>"
                "<p>功能与主治：大补元气，复脉固脱，补脾益肺。见<a href=\"../cy/%2.htm\">鉴别要点</a>。</p>"
                "</body></html>\n")
                .arg(i)
                .arg(x);
        WriteFile(dir + "/Property/" + wm + ".htm", page.toUtf8());
        // From here the page's ../cy/ link leads back to itself.
        WriteFile(dir + "/cy/" + x + ".htm", page.toUtf8());
    }
    WriteFile(dir + "/catalogue.csv", csv);
    WriteFile(dir + "/disc.ini", "[Build]\nDrawMissingPictures=yes\n"); // the screens' pictures only
    WriteFile(dir + "/sx.htm", "<html><body>none</body></html>");
    WriteFile(dir + "/xz.htm", "<html><body>none</body></html>");
    WriteFile(dir + "/face.txt", "序言\n");
    WriteFile(dir + "/author.txt", "编者\n");
    const QByteArray midi = QByteArray::fromHex("4d546864000000060000000100604d54726b0000000400ff2f00");
    for (const char* m : {"first.mid", "Splash.mid", "main.mid", "end.mid"})
        WriteFile(dir + "/music/" + m, midi);
}

} // namespace bench
