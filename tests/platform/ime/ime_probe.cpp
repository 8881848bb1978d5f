// A window of three edit boxes set up like the search pane, for driving real input methods with X
// key events. Prints the framework's input-method list at start; on Escape prints each box's text.
//   ime_probe "NAME OF THE INPUT METHOD FOR THE NAME BOX"
#include "platform/controls/edit.h"
#include "platform/ime/inputmethods.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

class Probe : public QWidget {
public:
    TEdit ld{this}, bh{this}, ym{this};
    explicit Probe(const QString& nameIme) {
        setGeometry(0, 0, 400, 200);
        for (auto [box, y] : {std::pair{&ld, 10}, std::pair{&bh, 60}, std::pair{&ym, 110}})
            box->setGeometry(10, y, 300, 30);
        ld.SetImeMode(TImeMode::imClose);
        ld.SetImeName(QStringLiteral("中文 (简体) - 五笔加加"));
        bh.SetImeMode(TImeMode::imClose);
        bh.SetMaxLength(2);
        ym.SetImeName(nameIme);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() != Qt::Key_Escape) return;
        std::printf("ld=%s\nbh=%s\nym=%s\n", qPrintable(ld.text()), qPrintable(bh.text()),
                    qPrintable(ym.text()));
        std::fflush(stdout);
        qApp->quit();
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TInputMethods& ims = TInputMethods::Instance();
    std::printf("framework=%s\n", qPrintable(ims.Framework()));
    for (const QString& n : ims.Names())
        std::printf("im=%s\n", qPrintable(n));
    std::fflush(stdout);
    Probe probe(argc > 1 ? QString::fromUtf8(argv[1]) : QString());
    probe.show();
    // Escape reaches the window when a box does not take it.
    QObject::connect(&app, &QApplication::focusChanged, [] {});
    return app.exec();
}
