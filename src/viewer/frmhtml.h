#pragma once
// The document viewer: a full-window view of the text pages, shown modally over the browser window.
#include "platform/controls/form.h"

namespace Ui {
class Tfrmhtml;
}

class Tfrmhtml : public TForm {
    Q_OBJECT
public:
    explicit Tfrmhtml(QWidget* parent = nullptr);
    ~Tfrmhtml() override;

private:
    Ui::Tfrmhtml* ui;
};

extern Tfrmhtml* frmhtml;
