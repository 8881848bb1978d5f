// The browser window on a disc of its own, in the search view, for driving real input methods with
// X key events. Prints the framework's list and the input-method menu's items at start, then where
// the search controls are on the screen ("at NAME X Y"); when the menu opens, where its items are
// ("item NAME X Y") and its own corner and width ("menuat X Y W"); on F12 each box's text and the drug-name
// box's input method, then quits.
#include "browser/frmmain.h"
#include "browser/windowpair.h"
#include "data/datamod.h"
#include "platform/controls/edit.h"
#include "platform/controls/messagebox.h"
#include "platform/controls/popupmenu.h"
#include "platform/ime/inputmethods.h"
#include "platform/mm/mmsystem.h"
#include "platform/mm/recordingfacility.h"
#include "searchdisc.h"
#include "viewer/frmhtml.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {
void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

template <typename T> T* Control(const char* name) {
    return frmMain->findChild<T*>(QString::fromLatin1(name));
}

void PrintAt(const QString& name, QPoint global) {
    Print(QStringLiteral("at %1 %2 %3").arg(name).arg(global.x()).arg(global.y()));
}

class TKeys : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F12) return false;
        for (const char* name : {"txtld", "txtbh", "txtym"})
            Print(QStringLiteral("%1=%2").arg(QLatin1String(name + 3), Control<TEdit>(name)->text()));
        Print(QStringLiteral("ymime=") + Control<TEdit>("txtym")->ImeName());
        Print(QStringLiteral("ldime=") + Control<TEdit>("txtld")->ImeName());
        qApp->quit();
        return true;
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir disc;
    WriteSearchDisc(disc.path());
    QDir::setCurrent(disc.path());
    TRecordingMediaFacility facility;
    SetMediaFacility(&facility);
    SetMessageBoxHandler([](const TMessageBoxCall& c) {
        Print(QStringLiteral("box=") + c.Text);
        return TMsgResult::Ok;
    });
    SetApplicationTitle(QStringLiteral("Kestrova"));

    DataMod = new TDataMod();
    DataMod->DataModuleCreate();
    frmhtml = new Tfrmhtml();
    frmMain = new TfrmMain();
    frmMain->setObjectName(QStringLiteral("frmMain"));
    ConnectWindows(frmMain, frmhtml);
    frmMain->FormCreate();

    Print(QStringLiteral("framework=") + TInputMethods::Instance().Framework());
    for (const QString& n : TInputMethods::Instance().Names())
        Print(QStringLiteral("im=") + n);
    for (QAction* item : GInputMethodMenu->actions())
        Print(QStringLiteral("menu=") + StripHotkey(item->text()));

    QMenu* menu = GInputMethodMenu;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        QTimer::singleShot(300, menu, [menu] {
            Print(QStringLiteral("menuat %1 %2 %3")
                      .arg(menu->pos().x())
                      .arg(menu->pos().y())
                      .arg(menu->width()));
            for (QAction* item : menu->actions())
                Print(QStringLiteral("item %1 %2 %3")
                          .arg(StripHotkey(item->text()))
                          .arg(menu->mapToGlobal(menu->actionGeometry(item).center()).x())
                          .arg(menu->mapToGlobal(menu->actionGeometry(item).center()).y()));
        });
    });
    TKeys keys;
    app.installEventFilter(&keys);

    frmMain->show();
    frmMain->lblfindClick();
    QTimer::singleShot(500, [] {
        for (const char* name : {"txtld", "txtbh", "txtym", "btnPopupMenu"}) {
            QWidget* w = Control<QWidget>(name);
            PrintAt(QLatin1String(name), w->mapToGlobal(w->rect().center()));
        }
        QWidget* button = Control<QWidget>("btnPopupMenu");
        const QPoint corner = button->mapToGlobal(QPoint(0, 0));
        Print(QStringLiteral("corner %1 %2").arg(corner.x()).arg(corner.y()));
    });
    const int rc = app.exec();
    delete frmMain;
    delete frmhtml;
    delete DataMod;
    SetMediaFacility(nullptr);
    return rc;
}
