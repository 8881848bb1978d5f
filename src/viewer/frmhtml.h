#pragma once
// The document viewer: a full-window view of the text pages, shown modally over the browser window.
#include "platform/controls/form.h"

namespace Ui {
class Tfrmhtml;
}

class QTreeWidget;

class Tfrmhtml : public TForm {
    Q_OBJECT
public:
    explicit Tfrmhtml(QWidget* parent = nullptr);
    ~Tfrmhtml() override;

    // The viewer tree, filled by the browser window together with its own.
    QTreeWidget* TreeView1() const;

private:
    Ui::Tfrmhtml* ui;
};

extern Tfrmhtml* frmhtml;
