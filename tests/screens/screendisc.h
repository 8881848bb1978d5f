#pragma once
// A disc folder for the screen tests, made by the kit's own writers: picture library 1 holding the
// screens' pictures, each a plain colour that tells it apart, and the preface texts in GBK. The
// tests run inside it with the data module created, and with a media facility that records the
// music commands instead of playing them.
#include "data/datamod.h"
#include "jpeg/jpegencoder.h"
#include "pewriter/pewriter.h"
#include "platform/controls/messagebox.h"
#include "platform/graphics/picture.h"
#include "platform/mm/recordingfacility.h"
#include "platform/picshow/picshow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

struct TFixturePicture {
    const char* Name;
    int Width;
    int Height;
    QColor Colour;
};

// Every picture of the three screens, at sizes the screens may show them in.
inline const QList<TFixturePicture>& ScreenPictures() {
    static const QList<TFixturePicture> all = {
        {"firstbg", 800, 600, QColor(200, 40, 40)},  {"firstkavru", 200, 40, QColor(40, 200, 40)},
        {"firsttop", 600, 50, QColor(40, 40, 200)},  {"splash", 800, 600, QColor(200, 200, 40)},
        {"splash2", 120, 160, QColor(40, 200, 200)}, {"Splash1", 120, 160, QColor(200, 40, 200)},
        {"author", 147, 193, QColor(250, 250, 250)}, {"aend", 800, 600, QColor(90, 60, 30)},
    };
    return all;
}

// Near enough to the picture's colour after a round trip through JPEG.
inline bool LooksLike(QRgb pixel, const QColor& colour) {
    const QColor c(pixel);
    return qAbs(c.red() - colour.red()) < 12 && qAbs(c.green() - colour.green()) < 12 &&
           qAbs(c.blue() - colour.blue()) < 12;
}

// The colour of the picture a picture object holds (decoding it if need be); invalid when empty.
inline QColor PictureColour(TPicture* picture) {
    if (!picture || picture->Empty()) return {};
    return QColor(picture->Graphic()->Image().pixel(picture->Width() / 2, picture->Height() / 2));
}

inline QString PictureNameOf(TPicture* picture) {
    const QColor c = PictureColour(picture);
    if (!c.isValid()) return QString();
    for (const TFixturePicture& p : ScreenPictures())
        if (LooksLike(c.rgb(), p.Colour)) return QString::fromLatin1(p.Name);
    return QStringLiteral("?");
}

inline void WriteGbk(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    QStringEncoder gbk("GB18030");
    f.write(gbk.encode(text));
}

inline const QString FaceText = QStringLiteral("序\r\n本书收载常用中药材。\r\n");
inline const QString AuthorText = QStringLiteral("编者的话\r\nKestrova 团队\r\n");

class TScreenDisc {
public:
    QTemporaryDir Dir;
    TRecordingMediaFacility Media;
    QList<TMessageBoxCall> Boxes;

    // Pictures left out of library 1; withLibrary false leaves the library out altogether.
    explicit TScreenDisc(const QStringList& without = {}, bool withLibrary = true, bool withTexts = true) {
        QList<QPair<QString, QByteArray>> resources;
        for (const TFixturePicture& p : ScreenPictures()) {
            if (without.contains(QString::fromLatin1(p.Name))) continue;
            QImage image(p.Width, p.Height, QImage::Format_RGB32);
            image.fill(p.Colour);
            resources.append({QString::fromLatin1(p.Name), EncodeJpeg(image, 90)});
        }
        if (withLibrary) WriteResourceModule(Dir.filePath(QStringLiteral("Part1.DLL")), resources);
        if (withTexts) {
            WriteGbk(Dir.filePath(QStringLiteral("face.txt")), FaceText);
            WriteGbk(Dir.filePath(QStringLiteral("author.txt")), AuthorText);
        }
        FPrevious = QDir::currentPath();
        QDir::setCurrent(Dir.path());
        SetMessageBoxHandler([this](const TMessageBoxCall& c) {
            Boxes << c;
            return Answer;
        });
        DataMod = new TDataMod();
        DataMod->DataModuleCreate();
        // The catalogue's own message about the missing database is not the screens' business.
        Boxes.clear();
        Media.Devices = 1;
        FMediaScope = std::make_unique<TMediaFacilityScope>(&Media);
    }
    ~TScreenDisc() {
        FMediaScope.reset();
        delete DataMod;
        DataMod = nullptr;
        SetMessageBoxHandler({});
        QDir::setCurrent(FPrevious);
    }

    // The music commands sent so far, and forgets them.
    QStringList TakeCommands() {
        QStringList c = Media.Commands();
        Media.Calls.clear();
        return c;
    }

    TMsgResult Answer = TMsgResult::Ok;

private:
    QString FPrevious;
    std::unique_ptr<TMediaFacilityScope> FMediaScope;
};

// Runs a transition to its end by stepping its frames; false when it would not end.
inline bool RunTransition(TPicShow* p) {
    for (int i = 0; i < 1000 && p->Busy(); ++i)
        p->NextFrame();
    QCoreApplication::processEvents();
    return !p->Busy();
}
