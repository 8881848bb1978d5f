#pragma once
// A small disc source for the kit's tests: four records, one routed to each picture library, a PNG
// and a JPEG photograph of their own, the other two drawn; plain pictures for the fixed names, so
// that building stays quick; pages, texts, one score and three MIDI files.
#include "art/scenes.h"
#include "jpeg/jpegencoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTest>

namespace fixture {

inline void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

inline QImage Plain(QSize size, QColor colour) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawLine(0, 0, size.width() - 1, size.height() - 1); // something for the encoder to keep
    return img;
}

// The smallest sound MIDI file: one track holding only its end.
inline QByteArray TinyMidi() {
    return QByteArray::fromHex("4d546864000000060000000100604d54726b0000000400ff2f00");
}

inline QString Page(const QString& title) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n</head>\n"
               "<body><h1>%1</h1><p>性味：甘、微苦。</p></body>\n</html>\n")
        .arg(title);
}

struct TRecordSpec {
    const char* Id;
    const char* Dl;
    const char* Xl;
    const char* Ym;
    const char* Bh;
    const char* Ld;
    const char* Wm;
    const char* Tm;
};

inline const QList<TRecordSpec>& Records() {
    static const QList<TRecordSpec> r{
        {"1", "植物药材", "根及根茎类", "人参", "", "Ginseng Radix et Rhizoma", "w001", "0007T"},
        {"2", "植物药材", "根及根茎类", "三七", "", "Notoginseng Radix et Rhizoma", "w002", "0317T"},
        {"3", "植物药材", "皮类", "肉桂", "16", "Cinnamomi Cortex", "w003", "0617T"},
        {"4", "矿物药材", "矿物类", "朱砂", "", "Cinnabaris", "W004", "0918T"},
    };
    return r;
}

// Writes the source into `dir`.
inline void WriteSource(const QString& dir) {
    QByteArray csv = "id,dl,xl,ym,bh,ld,wm,tm\r\n";
    for (const auto& r : Records())
        csv += QStringLiteral("%1,%2,%3,%4,%5,\"%6\",%7,%8\r\n")
                   .arg(r.Id, r.Dl, r.Xl, r.Ym, r.Bh, r.Ld, r.Wm, r.Tm)
                   .toUtf8();
    Write(dir + "/catalogue.csv", csv);
    Write(dir + "/disc.ini", "[Build]\nDrawMissingPictures=yes\n");
    Write(dir + "/art/specimens.csv", "ym,kind,colour,shade\n肉桂,quill,#8a4b2c,#5a2e1a\n");
    for (const QString& name : art::FixedPictureNames())
        Write(dir + "/pictures/" + name + ".png", [&] {
            QByteArray png;
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            Plain(art::FixedPictureSize(name), QColor(90, 120, 60)).save(&b, "PNG");
            return png;
        }());
    // The first photograph as PNG, the second as JPEG; the last two are drawn.
    {
        QByteArray png;
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        Plain(QSize(304, 352), QColor(200, 180, 120)).save(&b, "PNG");
        Write(dir + "/pictures/A0007T.png", png);
    }
    Write(dir + "/pictures/A0317T.jpg", EncodeJpeg(Plain(QSize(300, 200), QColor(120, 110, 90)), 85));
    for (const auto& r : Records()) {
        const QString wm = QString::fromUtf8(r.Wm);
        Write(dir + "/Property/" + wm + ".htm", Page(QString::fromUtf8(r.Ym) + " 文字注释").toUtf8());
        QString key = wm;
        key[key.indexOf(QLatin1Char('w'), 0, Qt::CaseInsensitive)] = QLatin1Char('x');
        Write(dir + "/cy/" + key + ".htm", Page(QString::fromUtf8(r.Ym) + " 鉴别要点").toUtf8());
    }
    Write(dir + "/sx.htm", Page("暂无文字注释").toUtf8());
    Write(dir + "/xz.htm", Page("暂无鉴别要点").toUtf8());
    Write(dir + "/face.txt", "序言\n本图鉴选录常用中药材。\n");
    Write(dir + "/author.txt", "编者的话\nKestrova 团队\n");
    Write(dir + "/music/first.score",
          "tempo 60\nscale c d e g a\nchannel 0 program 0 volume 100\nsection A\n0: c4:1 d4 e4 g4\nform A\n");
    for (const char* m : {"Splash.mid", "main.mid", "end.mid"})
        Write(dir + "/music/" + m, TinyMidi());
    Write(dir + "/Color.ini", "[HTML BackgroundColor]\nR=246\nG=238\nB=220\n");
}

} // namespace fixture
