#pragma once
// The browser window: the catalogue tree on the left, the side menu of view modes on the right, and
// between them the picture pane, the text pane or the search fields. Its 800 x 600 composition sits
// on Centerpanel, kept in the middle of the full-screen window.
//
// The handlers live in several files: frmmain.cpp (creation, showing, closing, view modes, side menu),
// frmmain_tree.cpp (the catalogue trees), frmmain_records.cpp (record display and navigation),
// frmmain_pages.cpp (text pages), frmmain_search.cpp (search and input-method menu) and
// frmmain_viewer.cpp (the document viewer: opening it, and what it asks of this window).
//
// It talks to the document viewer it is handed at start-up (SetViewer): it fills the viewer's tree,
// loads the viewer's pages and opens it; the viewer steps this window's record through its public
// handlers below.
#include "browser/documentviewer.h"
#include "platform/controls/form.h"
#include "viewer/viewerhost.h"

#include <QString>

class QAction;
class QFrame;
class QMenu;
class QTreeWidget;
class QWidget;
class TEdit;

namespace Ui {
class TfrmMain;
}

class TfrmMain : public TForm, public TViewerHost {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The document viewer this window fills, loads and opens (null: none). Set before FormCreate.
    void SetViewer(TDocumentViewer* viewer);

    void FormCreate() override;
    // Readies, out of sight, what the first drug shown would wait for: its chime decoded, the
    // characters of the catalogue drawn in the caption's font.
    void PrepareFirstDrug();

    // The view mode: one of the letters below.
    QString FMode;
    static inline const QString KModeAnnotation = QStringLiteral("s"); // the text annotation page
    static inline const QString KModeKeyPoints = QStringLiteral("x");  // the key points page
    static inline const QString KModePicture = QStringLiteral("t");    // the photograph
    static inline const QString KModeSearch = QStringLiteral("c");     // the search boxes

    // Stores the letter in FMode and lights its marker bar; any other letter leaves all unlit.
    void SetModeMarker(const QString& mode);
    // Shows the pane of the mode; any other letter hides all of them.
    void ShowModePane(const QString& mode);

    // Appends the nodes of every record of the catalogue query to the main tree and to the document
    // viewer's tree; the cursor ends on the first record. Both trees must be empty and the query
    // must hold at least one record.
    void FillCatalogueTrees();
    // Selects the first main-tree leaf named after the current record.
    void SelectCurrentDrugNode();
    // Moves the cursor to the record of the selected leaf and shows it (LocateSelectedDrug, below).
    // Shows the current record unless it is the drug shown last.
    void ShowCurrentRecord();
    // How much the photograph in the picture pane is reduced to fit 320 x 376.
    float ZoomReduction();

    void ShowAnnotationPage();
    void ShowKeyPointsPage();
    // Opens the document viewer modally over the window; returns when it has closed.
    void OpenDocumentViewer();

    // What the document viewer asks of this window (frmmain_viewer.cpp).
    QWidget* Composition() const override;
    void ViewAnnotationPage() override;
    void ViewKeyPointsPage() override;
    void StepFirst() override;
    void StepPrevious() override;
    void StepNext() override;
    void StepLast() override;
    // Mirrors a drug chosen elsewhere into the main tree (every leaf of that name selected in turn).
    void MirrorTreeSelection(const QString& drugName) override;
    void LocateSelectedDrug() override;
    qint32 PageBackground() const override;
    void ViewerClosed() override;
    // The text pane and the tree panel shown again, as the viewer closes.
    void ShowTextPane();

public Q_SLOTS:
    void lblPropertyClick();
    void lblxzClick();
    void lblImageClick();
    void lblfindClick();
    void lblexitClick();
    void lblPropertyMouseMove();
    void lblxzMouseMove();
    void lblImageMouseMove();
    void lblfindMouseMove();
    void lblexitMouseMove();
    void bgImageMouseMove();

    void TreeView1Click();
    void btnFirstClick();
    void btnPreviousClick();
    void btnNextClick();
    void btnLastClick();
    void chkZoomClick();

    // Text pages.
    void WebBrowser1DocumentComplete();

    // Search and input-method menu. `key` is a Qt::Key; setting it to 0 keeps it from the box.
    void txtldKeyDown(TEdit* sender, int& key, Qt::KeyboardModifiers shift);
    void txtbhKeyDown(TEdit* sender, int& key, Qt::KeyboardModifiers shift);
    void txtymKeyDown(TEdit* sender, int& key, Qt::KeyboardModifiers shift);
    void txtbhExit(TEdit* sender);
    void btnOKClick();
    void btnPopupMenuClick();
    void InputMethodItemClick(QAction* sender);

protected:
    void FormShow() override;
    void FormResize() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fits the photograph into 320 x 376 (Stretch on, AutoSize off, the pane resized).
    void FitPicture();
    // Reloads the page of a text view.
    void RefreshTextPage();
    // The record the cursor was stepped to, shown in the tree and the current view.
    void ShowSteppedRecord();
    // The page a text view shows for the current record; empty in the other views.
    QString TextPagePath() const;
    void RunSearch();
    void BuildInputMethodMenu();
    // Reads the text pages' background colour from Color.ini.
    void ReadHtmlBackgroundColor();
    // Names, roles and keys for assistive tools and the keyboard (accessible.cpp).
    void MakeAccessible();
    // The drug just shown, told to assistive tools.
    void AnnounceShownDrug(const QString& drug);

    Ui::TfrmMain* ui;
    TDocumentViewer* FViewer = nullptr;
};

extern TfrmMain* frmMain;

// The transition style of the next drug shown: 1 to 122, then 1 again.
extern qint32 GStyleCounter;
// The drug name (ym) of the record shown last; empty at program start.
extern QString GLastDrugName;
// The background colour painted into every text page (only the low byte of each counts).
extern qint32 GHtmlBgR, GHtmlBgG, GHtmlBgB;
// The input-method menu of the drug-name box, built at creation.
extern QMenu* GInputMethodMenu;
// The browser window's media alias.
extern const char* const KMainMusicAlias;
