#pragma once
// What the browser window and the document viewer tell assistive tools beyond what their controls
// say themselves.
#include <QString>

class QWidget;
class TWebBrowser;

// The screens' names, after their purpose.
extern const QString KIntroScreenName;
extern const QString KPrefaceScreenName;
extern const QString KBrowserScreenName;
extern const QString KViewerScreenName;
extern const QString KCreditsScreenName;
// The catalogue trees' name, as the window's caption over the tree shows it.
extern const QString KCatalogueTreeName;

// Each page `browser` completes names `pane` (and the page's view) after the page's title and gives
// it the page's text as its description, so a screen reader reads the page when the pane takes the
// focus.
void DescribePages(TWebBrowser* browser, QWidget* pane);
