/*
 * Records which handlers a form's controls reached, and in what order, by having each click slot
 * append its name to one list; two slots also keep the state they find while the click is running.
 */
#pragma once
#include "platform/controls/xpcheckbox.h"

#include <QStringList>
#include <QWidget>

// The form class the .ui file binds its handlers to.
class XpForm : public QWidget {
    Q_OBJECT
public:
    QStringList Calls;
    bool FocusAtClick = false;
    bool CheckedAtClick = false;
public Q_SLOTS:
    void btnFirstClick() {
        Calls << QStringLiteral("btnFirstClick");
        FocusAtClick = focusWidget() == findChild<QWidget*>(QStringLiteral("btnFirst"));
    }
    void chkZoomClick() {
        Calls << QStringLiteral("chkZoomClick");
        CheckedAtClick = findChild<TXP_CheckBox*>(QStringLiteral("chkZoom"))->Checked();
    }
    void PicShowClick() { Calls << QStringLiteral("PicShowClick"); }
};
