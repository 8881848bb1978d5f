#pragma once
// A borderless top-level form in the manner of the original toolkit: shown modally, laid out from
// its .ui file, with creation, show, resize and close handlers that subclasses supply.
#include <QDialog>

enum class TCloseAction { caNone, caHide, caFree };

class TForm : public QDialog {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    // Align = alClient: the form covers the screen's available geometry whenever it is shown or the
    // screen changes. Without a window manager nobody else would size it.
    void SetAlignClient(bool on);
    bool AlignClient() const { return FAlignClient; }

    // The creation handler; the start-up sequence calls it once, right after construction.
    virtual void FormCreate() {}
    // Shows the form modally and returns when it has closed.
    int ShowModal();
    // Asks the form to close, as the window system's close key does.
    void Close() { close(); }
    // What closing did: caHide (the default) or caFree.
    TCloseAction LastCloseAction() const { return FLastCloseAction; }

protected:
    virtual void FormShow() {}
    virtual void FormResize() {}
    // Called once per closing, however the form closes; may change the action.
    virtual void FormClose(TCloseAction& action) {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public Q_SLOTS:
    void done(int result) override;

private:
    void FitToScreen();
    bool FAlignClient = false;
    bool FClosing = false;
    TCloseAction FLastCloseAction = TCloseAction::caHide;
};
