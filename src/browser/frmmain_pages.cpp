// Text pages: the annotation and key-points pages of the current record, loaded into both web
// browsers, and their background colour from Color.ini.
//
// Not built yet: the loads do nothing and the colour keeps its defaults.
#include "browser/frmmain.h"

qint32 GHtmlBgR = 224;
qint32 GHtmlBgG = 169;
qint32 GHtmlBgB = 220;

void TfrmMain::ShowAnnotationPage() {}

void TfrmMain::ShowKeyPointsPage() {}

void TfrmMain::WebBrowser1DocumentComplete() {}

void TfrmMain::ReadHtmlBackgroundColor() {
    GHtmlBgR = 224;
    GHtmlBgG = 169;
    GHtmlBgB = 220;
}
