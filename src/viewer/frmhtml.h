#pragma once
// The document viewer: a full-window view of the text pages, shown modally over the browser window.
// A banner with the two page buttons, article navigation and "返回"; a catalogue tree kept to a thin
// strip at the left until the mouse touches it; the web browser in the rest.
//
// The viewer holds no data of its own: its buttons call the public handlers of the browser window it
// is handed at start-up (SetBrowser), its tree is filled with the main tree, and its browser is
// loaded together with the browser window's one.
#include "browser/documentviewer.h"
#include "platform/controls/form.h"
#include "viewer/viewerhost.h"

namespace Ui {
class Tfrmhtml;
}

class Tfrmhtml : public TForm, public TDocumentViewer {
    Q_OBJECT
public:
    explicit Tfrmhtml(QWidget* parent = nullptr);
    ~Tfrmhtml() override;

    // The browser window whose record the viewer shows and steps (null: none).
    void SetBrowser(TViewerHost* browser);

    // What the browser window asks of the viewer.
    void FillTree(const QList<const QTreeWidgetItem*>& roots) override;
    void ClearTree() override;
    void MirrorTreeSelection(const QString& drugName) override;
    void StopLoading() override;
    void LoadPage(const QString& path) override;
    void ShowViewer() override;

    // Selects the first leaf of the viewer tree named after the current record (the record-to-tree
    // direction picks the first, mirroring picks the last).
    void SelectViewerDrugNode();

    // The widths of the tree panel.
    static constexpr int KCollapsedTreeWidth = 4;
    static constexpr int KExpandedTreeWidth = 257;

public Q_SLOTS:
    void btnsxClick();
    void btnxzClick();
    void btnFirstClick();
    void btnPreviousClick();
    void btnNextClick();
    void btnLastClick();
    void btnexitClick();
    void TreeView1Click();
    void TreeView1MouseMove();
    void TreeView1MouseUp();
    void WebBrowser1DocumentComplete();

protected:
    void FormShow() override;

private:
    // The tree panel at `width`, the page panel taking the rest of the window.
    void SetTreeWidth(int width);
    // Names and keys for assistive tools and the keyboard.
    void MakeAccessible();

    Ui::Tfrmhtml* ui;
    TViewerHost* FBrowser = nullptr;
    // The tree strip was widened by the keyboard's focus.
    bool FKeyWidened = false;
};

extern Tfrmhtml* frmhtml;
