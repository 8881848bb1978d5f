#include "app/startup.h"

#include "app/frmmdi.h"
#include "app/warmup.h"
#include "browser/frmmain.h"
#include "data/datamod.h"
#include "platform/controls/application.h"
#include "platform/controls/messagebox.h"
#include "screens/frmend.h"
#include "screens/frmfirst.h"
#include "screens/frmsplash.h"
#include "viewer/frmhtml.h"

namespace {
TStartupObserver GObserver;

void Notify(const QString& event) {
    if (GObserver) GObserver(event);
}

// The reference is set before the creation handler runs, so the handler may use it. An error the
// handler does not catch ends that handler only; start-up goes on with the next step.
template <typename T>
void CreateForm(T*& reference, const QString& name, const std::function<void()>& connect = {}) {
    reference = new T();
    reference->setObjectName(name);
    if (connect) connect();
    try {
        Notify(QStringLiteral("create ") + name);
        reference->FormCreate();
    } catch (...) {
        HandleException();
    }
}

template <typename T> void ShowScreen(T*& reference, const QString& name) {
    if (!reference || TApplication::Terminated()) return;
    Notify(QStringLiteral("show ") + name);
    try {
        reference->ShowModal();
    } catch (...) {
        HandleException();
    }
    Notify(QStringLiteral("closed ") + name);
    if (reference->LastCloseAction() == TCloseAction::caFree) {
        delete reference;
        reference = nullptr;
    }
}

template <typename T> void Destroy(T*& reference) {
    delete reference;
    reference = nullptr;
}
} // namespace

void ConnectWindows(TfrmMain* browser, Tfrmhtml* viewer) {
    if (browser) browser->SetViewer(viewer);
    if (viewer) viewer->SetBrowser(browser);
}

void SetStartupObserver(TStartupObserver observer) {
    GObserver = std::move(observer);
}

int RunKestrova() {
    SetApplicationTitle(QStringLiteral("Kestrova"));
    TApplication::ResetTerminated();

    DataMod = new TDataMod();
    try {
        Notify(QStringLiteral("create DataMod"));
        DataMod->DataModuleCreate();
    } catch (...) {
        HandleException();
    }

    frmhtml = new Tfrmhtml();
    frmhtml->setObjectName(QStringLiteral("frmhtml"));
    Notify(QStringLiteral("create frmhtml"));

    frmmdi = new Tfrmmdi();
    Notify(QStringLiteral("create frmmdi"));
    frmmdi->ShowFilled();

    CreateForm(frmFirst, QStringLiteral("frmFirst"));
    CreateForm(frmSplash, QStringLiteral("frmSplash"));
    CreateForm(frmEnd, QStringLiteral("frmEnd"));
    CreateForm(frmMain, QStringLiteral("frmMain"), [] { ConnectWindows(frmMain, frmhtml); });

    TWarmUp warmUp;
    warmUp.Stage = frmmdi;
    warmUp.Page = WarmUpPage(DataMod->AppDir);
    warmUp.PrepareBrowser = [] {
        if (frmMain) frmMain->PrepareFirstDrug();
    };
    WarmUpAfterFirstFrame(frmFirst, warmUp);
    ShowScreen(frmFirst, QStringLiteral("frmFirst"));
    // An intro without a transition put no frame on the screen: the engine starts now.
    WarmUpNow(warmUp);
    ShowScreen(frmSplash, QStringLiteral("frmSplash"));
    ShowScreen(frmMain, QStringLiteral("frmMain"));
    ShowScreen(frmEnd, QStringLiteral("frmEnd"));

    // The credits have closed, however they closed: the process ends. Whatever remains goes now.
    Destroy(frmMain);
    Destroy(frmEnd);
    Destroy(frmSplash);
    Destroy(frmFirst);
    Destroy(frmhtml);
    Destroy(frmmdi);
    Destroy(DataMod);
    Notify(QStringLiteral("end"));
    return 0;
}
