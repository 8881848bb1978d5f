#pragma once
// The browser window and the document viewer handed each other, as start-up does, for the tests of
// the windows (which link the windows, not start-up).
#include "browser/frmmain.h"
#include "viewer/frmhtml.h"

inline void ConnectWindows(TfrmMain* browser, Tfrmhtml* viewer) {
    if (browser) browser->SetViewer(viewer);
    if (viewer) viewer->SetBrowser(browser);
}
