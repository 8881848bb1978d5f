#pragma once
// What the document viewer asks of the browser window it lies over (TfrmMain is the one): the place
// it covers, the record's text pages and steps, the tree's selection, the pages' background, and the
// window made whole again as the viewer closes. The other direction is TDocumentViewer
// (browser/documentviewer.h).
#include <QString>
#include <QtGlobal>

class QWidget;

class TViewerHost {
public:
    // The 800 x 600 composition, which the viewer lies over.
    virtual QWidget* Composition() const = 0;
    // The current record's annotation page or key-points page shown, and made the window's view mode
    // (its side menu's marker is brought up to date by ViewerClosed).
    virtual void ViewAnnotationPage() = 0;
    virtual void ViewKeyPointsPage() = 0;
    // The record stepped, each as though the browser window's own button had been pressed.
    virtual void StepFirst() = 0;
    virtual void StepPrevious() = 0;
    virtual void StepNext() = 0;
    virtual void StepLast() = 0;
    // Mirrors a drug chosen in the viewer into the main tree (every leaf of that name selected in
    // turn), then moves the record to the selected leaf and shows it.
    virtual void MirrorTreeSelection(const QString& drugName) = 0;
    virtual void LocateSelectedDrug() = 0;
    // The text pages' background: red + green * 256 + blue * 65536.
    virtual qint32 PageBackground() const = 0;
    // The text pane and the tree panel shown again and the view mode's marker lit, as the viewer
    // closes. A marker picture that cannot be loaded raises its error after the panes are back.
    virtual void ViewerClosed() = 0;

protected:
    ~TViewerHost() = default;
};
