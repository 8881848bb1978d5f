#include "platform/errors/boxes.h"

#include "platform/errors/exception.h"

#include <cstdio>
#include <new>

namespace {
QString GTitle = QStringLiteral("Kestrova");
TMessageBoxHandler GHandler;
// Set while other globals are still being made (messageboxpresenter.cpp): made on first use.
TMessageBoxHandler& Presenter() {
    static TMessageBoxHandler presenter;
    return presenter;
}

TMsgResult Show(const TMessageBoxCall& call) {
    if (GHandler) return GHandler(call);
    if (const TMessageBoxHandler& presenter = Presenter()) return presenter(call);
    std::fprintf(stderr, "%s: %s\n", call.Caption.toLocal8Bit().constData(),
                 call.Text.toLocal8Bit().constData());
    return TMsgResult::Ok;
}
} // namespace

QString ApplicationTitle() {
    return GTitle;
}

void SetApplicationTitle(const QString& title) {
    // Not the application's display name: the window system would append that to every caption
    // ("联系方式 — Kestrova"). The stage's caption is the title, which the task bar lists.
    GTitle = title;
}

void ShowMessage(const QString& text) {
    Show({TMsgKind::Information, GTitle, text});
}

void ShowErrorBox(const QString& message) {
    Show({TMsgKind::Error, GTitle, message});
}

void ShowErrorBox(const QString& caption, const QString& message) {
    Show({TMsgKind::Error, caption, message});
}

TMsgResult ShowOkCancel(const QString& caption, const QString& text) {
    return Show({TMsgKind::OkCancel, caption, text});
}

void HandleException() {
    try {
        throw;
    } catch (const Exception& e) {
        ShowErrorBox(e.Message());
    } catch (const std::bad_alloc&) {
        ShowErrorBox(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
}

void SetMessageBoxHandler(TMessageBoxHandler handler) {
    GHandler = std::move(handler);
}

void SetMessageBoxPresenter(TMessageBoxHandler presenter) {
    Presenter() = std::move(presenter);
}
