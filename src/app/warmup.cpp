#include "app/warmup.h"

#include "browser/frmmain.h"
#include "browser/textpages.h"
#include "data/datamod.h"
#include "platform/picshow/picshow.h"
#include "platform/web/webengine.h"

#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
// A page like the ones the reader will open: the fallback of the annotation pages, when the disc
// has it.
QString WarmPage() {
    if (!DataMod) return {};
    const QString page = AnnotationPagePath(DataMod->AppDir, QString());
    return QFileInfo(page).isFile() ? page : QString();
}

class TFirstFrameWatch : public QObject {
public:
    TFirstFrameWatch(QWidget* intro, QWidget* stage) : QObject(intro), FStage(stage) {
        for (TPicShow* p : intro->findChildren<TPicShow*>())
            p->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The first frame of a transition is the old face; the one after it is the first that
        // shows the picture.
        if (event->type() == QEvent::Paint) {
            const auto* p = qobject_cast<TPicShow*>(watched);
            if (!FFired && p && p->Busy() && p->Progress() > 0) {
                FFired = true;
                // Queued: the frame reaches the screen when this paint has been flushed.
                QTimer::singleShot(0, [stage = FStage] { WarmUpNow(stage); });
                deleteLater();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> FStage;
    bool FFired = false;
};
} // namespace

void WarmUpNow(QWidget* stage) {
    if (WebEngineWarm()) return;
    WarmUpWebEngine(stage, WarmPage());
    if (frmMain) frmMain->WarmUp();
}

void WarmUpAfterFirstFrame(QWidget* intro, QWidget* stage) {
    if (intro && !WebEngineWarm()) new TFirstFrameWatch(intro, stage);
}
