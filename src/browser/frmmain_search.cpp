// The search pane (Latin name, stroke count, drug name) and the input-method menu of the drug-name
// box.
#include "browser/frmmain.h"
#include "browser/inputmethodmenu.h"
#include "data/datamod.h"
#include "data/searchfilter.h"
#include "platform/controls/edit.h"
#include "platform/controls/messagebox.h"
#include "platform/controls/popupmenu.h"
#include "platform/controls/xpbutton.h"
#include "platform/errors/exception.h"
#include "platform/ime/inputmethods.h"
#include "platform/jet/ado.h"
#include "ui_frmmain.h"

#include <QTreeWidget>

QMenu* GInputMethodMenu = nullptr;

namespace {
const QString KNothingFound = QStringLiteral("没能按您输入的条件检索到任何东西，请再次确认您的检索条件！");

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

void TfrmMain::RunSearch() {
    const std::optional<QString> expression =
        SearchFilterExpression(ui->txtld->text(), ui->txtbh->text(), ui->txtym->text());
    if (!expression) {
        ShowMessage(KNothingFound);
        return;
    }
    TADOQuery* q = DataMod->qryYM;
    const QString previous = q->Filter();
    try {
        q->SetFilter(*expression);
        q->SetFiltered(true);
    } catch (const std::exception&) {
        // Filtering was off and the stored text did not apply: put the old text back, so that the
        // query's filter state is what it was before the search.
        try {
            if (!q->Filtered()) q->SetFilter(previous);
        } catch (const std::exception&) {
        }
        ShowMessage(KNothingFound);
        return;
    }
    if (q->RecordCount() == 0) {
        ShowMessage(KNothingFound);
        return;
    }
    ui->TreeView1->clear();
    if (FViewer) FViewer->ClearTree();
    FillCatalogueTrees();
    lblImageClick();
    btnFirstClick();
}

void TfrmMain::txtldKeyDown(TEdit*, int& key, Qt::KeyboardModifiers) {
    if (!IsEnter(key)) return;
    RunSearch();
    key = 0;
}

void TfrmMain::txtbhKeyDown(TEdit*, int& key, Qt::KeyboardModifiers) {
    if (!IsEnter(key)) return;
    RunSearch();
    key = 0;
}

void TfrmMain::txtymKeyDown(TEdit*, int& key, Qt::KeyboardModifiers) {
    if (!IsEnter(key)) return;
    RunSearch();
    key = 0;
}

void TfrmMain::btnOKClick() {
    RunSearch();
}

void TfrmMain::txtbhExit(TEdit*) {
    if (!IsWholeNumberText(ui->txtbh->text())) ui->txtbh->clear();
}

void TfrmMain::BuildInputMethodMenu() {
    TPopupMenu* menu = NewInputMethodMenu(this, TInputMethods::Instance().Names());
    GInputMethodMenu = menu;
    // The menu goes with the window; the reference must not outlive it.
    connect(menu, &QObject::destroyed, [menu] {
        if (GInputMethodMenu == menu) GInputMethodMenu = nullptr;
    });
    for (QAction* item : menu->actions())
        connect(item, &QAction::triggered, this, [this, item] { InputMethodItemClick(item); });
}

void TfrmMain::btnPopupMenuClick() {
    if (!GInputMethodMenu) return;
    const QPoint at = ui->btnPopupMenu->mapToGlobal(QPoint(0, 0));
    GInputMethodMenu->popup(at);
}

void TfrmMain::InputMethodItemClick(QAction* sender) {
    if (!sender) return;
    // Takes effect from the box's next focus on.
    ui->txtym->SetImeName(StripHotkey(sender->text()));
}
