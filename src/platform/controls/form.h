#pragma once
// A borderless form in the manner of the original toolkit: shown modally, laid out from its .ui
// file, with creation, show, resize and close handlers that subclasses supply. While a stage exists
// (stage.h) a form is shown inside it; otherwise it is a top-level window of its own.
#include <QDialog>
#include <QPointer>

class QEventLoop;

enum class TCloseAction { caNone, caHide, caFree };

class TForm : public QDialog {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // Align = alClient: the form covers the stage (or, without one, the screen's available geometry)
    // whenever it is shown or that area changes.
    void SetAlignClient(bool on);
    bool AlignClient() const { return FAlignClient; }

    // The creation handler; the start-up sequence calls it once, right after construction.
    virtual void FormCreate() {}
    // Shows the form modally and returns when it has closed. FormShow runs once per call.
    int ShowModal();
    // Asks the form to close, as the window system's close key does.
    void Close() { close(); }
    // What closing did: caHide (the default) or caFree.
    TCloseAction LastCloseAction() const { return FLastCloseAction; }

    // The form shown modally last and not yet closed; nullptr when none is.
    static TForm* ActiveForm();

protected:
    virtual void FormShow() {}
    virtual void FormResize() {}
    // Called once per closing, however the form closes; may change the action.
    virtual void FormClose(TCloseAction& action) {}

    // Lays the form exactly over `control` (of another form) and keeps it there while both are
    // shown, whatever moves the control: a new work area, a new resolution.
    void PlaceOver(QWidget* control);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    void done(int result) override;

private:
    int ShowOnStage(QWidget* stage);
    void FitToScreen();
    void FitToStage();
    void FollowPlacedControl();
    bool FAlignClient = false;
    bool FClosing = false;
    // The program's own showing has run FormShow; a show event from the window system (a restore,
    // an expose) is not a showing.
    bool FShown = false;
    TCloseAction FLastCloseAction = TCloseAction::caHide;
    QEventLoop* FLoop = nullptr;
    QPointer<QWidget> FPlacedOver;
};
