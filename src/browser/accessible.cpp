#include "browser/accessible.h"

#include "browser/frmmain.h"
#include "platform/controls/access.h"
#include "platform/controls/colors.h"
#include "platform/web/webbrowser.h"
#include "ui_frmmain.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTimer>

const QString KIntroScreenName = QStringLiteral("片头");
const QString KPrefaceScreenName = QStringLiteral("序言");
const QString KBrowserScreenName = QStringLiteral("中药材图鉴");
const QString KViewerScreenName = QStringLiteral("文档浏览");
const QString KCreditsScreenName = QStringLiteral("片尾：制作人员");
const QString KCatalogueTreeName = QStringLiteral("药材目录");

namespace {
void Describe(QWidget* w, const QString& name, const QString& text) {
    if (!w) return;
    if (w->accessibleName() != name) w->setAccessibleName(name);
    if (w->accessibleDescription() != text) w->setAccessibleDescription(text);
}
} // namespace

void DescribePages(TWebBrowser* browser, QWidget* pane) {
    // Named after its purpose until a page has come.
    browser->setAccessibleName(QStringLiteral("页面"));
    QPointer<TWebBrowser> guard(browser);
    QPointer<QWidget> paneGuard(pane);
    QObject::connect(browser, &TWebBrowser::OnDocumentComplete, pane, [guard, paneGuard] {
        if (!guard) return;
        // The title and the text as the page shows them, in one answer.
        guard->RunJavaScript(QStringLiteral("[document.title, document.body ? document.body.innerText : '']"),
                             [guard, paneGuard](const QVariant& result) {
                                 const QVariantList parts = result.toList();
                                 if (!guard || !paneGuard || parts.size() != 2) return;
                                 const QString title = parts[0].toString().trimmed();
                                 const QString text = parts[1].toString().simplified();
                                 Describe(paneGuard, title, text);
                                 Describe(guard, title, text);
                                 // The text in its lines too (blank ones left out), to be read through.
                                 QStringList lines = parts[1].toString().split(QLatin1Char('\n'));
                                 for (QString& line : lines)
                                     line = line.trimmed();
                                 lines.removeAll(QString());
                                 assist::SetPageText(guard, lines.join(QLatin1Char('\n')));
                                 QWidget* view = guard->View();
                                 Describe(view, title, text);
                                 if (view) Describe(view->focusProxy(), title, text);
                             });
    });
    // The engine's document says its title alone as it takes the focus; the keyboard coming into the
    // page then puts the browser, named and described by the page, in front of assistive tools, so a
    // screen reader reads the page's text there.
    // As a plain widget: the focus may move while the browser is being destroyed.
    QPointer<QWidget> widget(browser);
    QObject::connect(qApp, &QApplication::focusChanged, browser, [widget](QWidget* old, QWidget* now) {
        if (!widget || !now || !widget->isAncestorOf(now) || (old && widget->isAncestorOf(old)) ||
            !assist::FocusVisible())
            return;
        QTimer::singleShot(400, widget, [widget] {
            if (!widget || !widget->hasFocus() || widget->accessibleDescription().isEmpty()) return;
            QAccessibleEvent focus(widget.data(), QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        });
    });
}

void TfrmMain::MakeAccessible() {
    assist::Install();
    setAccessibleName(KBrowserScreenName);
    ui->TreeView1->setAccessibleName(KCatalogueTreeName);
    assist::ClickOnKeys(ui->TreeView1, QColor(0x00, 0x3C, 0x74));
    ui->chkZoom->setAccessibleName(QStringLiteral("缩放"));
    ui->lblContext->setAccessibleName(QString());
    // The search boxes are named by the labels beside them.
    const std::pair<TLabel*, QWidget*> boxes[] = {
        {ui->lblld, ui->txtld}, {ui->lblbh, ui->txtbh}, {ui->lblym, ui->txtym}};
    for (const auto& [label, box] : boxes) {
        label->setBuddy(box);
        box->setAccessibleName(label->text());
    }
    if (ui->PicShow) ui->PicShow->setAccessibleName(ui->lblImage->text());
    // The side menu takes the keyboard after every other control, in its own order, and shows the
    // focus in its hover colour.
    QWidget* last = ui->btnPopupMenu;
    for (TLabel* l : {ui->lblProperty, ui->lblxz, ui->lblImage, ui->lblfind, ui->lblexit}) {
        l->setFocusPolicy(Qt::TabFocus);
        l->SetFocusColor(colors::clAqua);
        QWidget::setTabOrder(last, l);
        last = l;
    }
    ui->panelweb->setAccessibleName(QString());
    DescribePages(ui->WebBrowser1, ui->panelweb);
    assist::MarkFocusWithin(ui->panelweb, QColor(0x00, 0x3C, 0x74));
}

void TfrmMain::AnnounceShownDrug(const QString& drug) {
    const QString caption = ui->lblContext->text();
    assist::Announce(ui->lblContext, caption);
    // A screen reader speaks what has the focus: the button the focus goes to after most actions
    // carries the drug on show.
    ui->btnNext->setAccessibleDescription(caption);
    if (ui->PicShow) ui->PicShow->setAccessibleName(drug);
}
