#pragma once
// A disc of our own making for the text pages and the document viewer: a catalogue, the window
// pictures, and GBK pages with and without a charset declaration, a page of two frames and the two
// fallback pages. Shared by the browser window's and the viewer's tests.
#include "browser/frmmain.h"
#include "browser/windowpair.h"
#include "data/datamod.h"
#include "data/textpages.h"
#include "jpeg/jpegencoder.h"
#include "mdbwriter/mdbwriter.h"
#include "music/mci.h"
#include "pewriter/picturelibraries.h"
#include "platform/controls/application.h"
#include "platform/controls/messagebox.h"
#include "platform/jet/ado.h"
#include "platform/mm/recordingfacility.h"
#include "platform/web/webbrowser.h"
#include "viewer/frmhtml.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QStringEncoder>
#include <QTest>
#include <QTreeWidget>

namespace textdisc {

// id, dl, xl, ym, bh, ld, wm, tm. 人参 occurs twice; 红花's wm is empty (the file ".htm").
inline const QList<QList<QVariant>> Records = {
    {1, "根茎类", "根类", "人参", 2, "Ginseng", "W7", "0001T"},
    {2, "根茎类", "根类", "黄芪", 11, "Astragalus", "a1w2w", "0002T"},
    {3, "根茎类", "茎类", "人参", 2, "Ginseng", "w3", "0003T"},
    {4, "花类", "花", "红花", 6, "Carthamus", "", "0004T"},
};

inline QByteArray Gbk(const QString& s) {
    QStringEncoder enc("GB18030");
    return enc.encode(s);
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// A page whose paragraph #t holds `text`; small, so most of the view shows the background.
inline QByteArray Page(const QString& text, bool declared) {
    const QByteArray head = declared ? "<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                       "charset=gb2312\"></head>"
                                     : "<head></head>";
    return "<html>" + head + "<body bgcolor=\"#00ff00\" style=\"margin:0\"><p id=t>" + Gbk(text) +
           "</p></body></html>";
}

// The text of each page's paragraph (镕 exists in GBK but not in GB2312).
inline const QString AnnotationW7 = QStringLiteral("人参注释 镕");
inline const QString KeyPointsX7 = QStringLiteral("人参鉴别 镕");
inline const QString AnnotationFallback = QStringLiteral("暂无文字注释");
inline const QString KeyPointsFallback = QStringLiteral("暂无鉴别要点");

inline QByteArray Jpeg(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return EncodeJpeg(image, 80);
}

// The marker bars differ in height, so a bar tells which picture it shows (height - 60).
inline void WriteDisc(const QString& dir, bool withFallbacks = true) {
    WriteCatalogueMdb(dir + "/db.mdb", Records);
    QMap<QString, QByteArray> pictures;
    pictures["bgImage"] = Jpeg(798, 598, QColor(230, 220, 190));
    pictures["mainbg"] = Jpeg(304, 352, QColor(40, 40, 90));
    for (int i = 1; i <= 5; ++i)
        pictures[QStringLiteral("A%1").arg(i)] = Jpeg(3, 60 + i, QColor(200, 200, 0));
    for (int i = 1; i <= 4; ++i)
        pictures[QStringLiteral("A000%1T").arg(i)] = Jpeg(200, 150, QColor(200, 60, 40));
    WritePictureLibraries(dir, pictures);
    // Names differ in case from the rules, as on a disc copied from its own file system.
    WriteFile(dir + "/Property/W7.htm", Page(AnnotationW7, true));
    WriteFile(dir + "/cy/x7.htm", Page(KeyPointsX7, false));
    WriteFile(dir + "/Property/a1w2w.htm", Page(QStringLiteral("黄芪注释"), true));
    WriteFile(dir + "/cy/A1X2W.HTM", "<html><frameset cols=\"50%,50%\"><frame src=\"left.htm\"><frame "
                                     "src=\"right.htm\"></frameset></html>");
    WriteFile(dir + "/cy/left.htm", Page(QStringLiteral("左"), true));
    WriteFile(dir + "/cy/right.htm", Page(QStringLiteral("右"), true));
    if (withFallbacks) {
        WriteFile(dir + "/sx.htm", Page(AnnotationFallback, true));
        WriteFile(dir + "/xz.htm", Page(KeyPointsFallback, false));
    }
}

// Runs script in a browser's page and returns its result as text ("" when there is no page).
inline QString Evaluate(TWebBrowser* b, const QString& js) {
    if (!b->View()) return {};
    QString result;
    bool done = false;
    b->RunJavaScript(js, [&](const QVariant& v) {
        result = v.toString();
        done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i)
        QTest::qWait(10);
    return result;
}

// The file a browser was last sent to, relative to the disc ("" when never navigated).
inline QString Shown(TWebBrowser* b, const QString& disc) {
    const QString file = b->LocationURL().toLocalFile();
    return file.startsWith(disc + u'/') ? file.mid(disc.size() + 1) : file;
}

// The application, data module and both windows as start-up makes them (no screen shown).
struct TStartedDisc {
    TRecordingMediaFacility Facility;
    QList<TMessageBoxCall> Boxes;

    void Start(const QString& dir) {
        QDir::setCurrent(dir);
        SetMediaFacility(&Facility);
        SetMessageBoxHandler([this](const TMessageBoxCall& c) {
            Boxes << c;
            return TMsgResult::Ok;
        });
        SetApplicationTitle(QStringLiteral("Kestrova"));
        DataMod = new TDataMod();
        DataMod->DataModuleCreate();
        frmhtml = new Tfrmhtml();
        frmhtml->setObjectName(QStringLiteral("frmhtml"));
        CreateMain();
    }
    // A fresh browser window (its creation reads Color.ini again); the trees are refilled.
    void CreateMain() {
        delete frmMain;
        frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
        if (DataMod->qryYM->Active()) DataMod->qryYM->Close();
        if (!DataMod->ADOConn->Connected()) DataMod->ADOConn->Open();
        frmMain = new TfrmMain();
        frmMain->setObjectName(QStringLiteral("frmMain"));
        ConnectWindows(frmMain, frmhtml);
        frmMain->FormCreate();
    }
    void Stop() {
        delete frmMain;
        frmMain = nullptr;
        delete GMusic;
        GMusic = nullptr;
        delete frmhtml;
        frmhtml = nullptr;
        delete DataMod;
        DataMod = nullptr;
        SetMediaFacility(nullptr);
        SetMessageBoxHandler(nullptr);
    }
};

} // namespace textdisc
