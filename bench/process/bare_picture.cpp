// The floor for the program's start-up: a bare Qt Widgets window, black and full-screen, showing one
// 800 x 600 JPEG in its middle (the file given on the command line), as the intro's first frame does.
// Built three times: alone, with the program's libraries linked, and with Qt WebEngine linked unused.
// A click decodes the second JPEG given and shows it in place of the first: the floor of a click on a
// drug to the first changed pixel.
#include <QApplication>
#include <QLabel>
#include <QPixmap>

namespace {
class TWindow : public QLabel {
public:
    QString Next;

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (!Next.isEmpty()) setPixmap(QPixmap(Next));
        repaint();
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TWindow window;
    if (argc > 2) window.Next = QString::fromLocal8Bit(argv[2]);
    window.setAlignment(Qt::AlignCenter);
    window.setStyleSheet(QStringLiteral("background: black"));
    if (argc > 1) window.setPixmap(QPixmap(QString::fromLocal8Bit(argv[1])));
    window.showFullScreen();
    return app.exec();
}
