// Opening the document viewer from the browser window's side menu.
//
// Not built yet: the viewer is not shown.
#include "browser/frmmain.h"

void TfrmMain::OpenDocumentViewer() {}
