// Every form file and every window made from one: each property a form sets is one its control
// declares (a misspelt name would otherwise become a dynamic property and change nothing), and every
// caption of every label is drawn whole inside its label, in the faces the program really uses.
#include "app/frmmdi.h"
#include "browser/frmmain.h"
#include "platform/controls/application.h"
#include "platform/controls/edit.h"
#include "platform/controls/fonts.h"
#include "platform/controls/label.h"
#include "platform/controls/treeview.h"
#include "platform/controls/xpbutton.h"
#include "platform/controls/xpcheckbox.h"
#include "platform/graphics/image.h"
#include "platform/picshow/picshow.h"
#include "platform/web/webbrowser.h"
#include "screens/creditlabel.h"
#include "screens/frmend.h"
#include "screens/frmfirst.h"
#include "screens/frmsplash.h"
#include "viewer/frmhtml.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryFile>
#include <QTest>
#include <QXmlStreamReader>
#include <memory>

namespace {
// Maps each class name a form may carry to the meta-object listing what that class declares. Both
// checkers below look widgets up here, and a name not in the table gives a null pointer:
// UndeclaredProperties then reports the class, UnknownConnections reports "no such widget". A
// control class newly used in a form must therefore be added here first.
const QMap<QString, const QMetaObject*>& WidgetClasses() {
    static const QMap<QString, const QMetaObject*> classes = {
        {"QFrame", &QFrame::staticMetaObject},         {"QMainWindow", &QMainWindow::staticMetaObject},
        {"QMdiArea", &QMdiArea::staticMetaObject},     {"QPlainTextEdit", &QPlainTextEdit::staticMetaObject},
        {"QWidget", &QWidget::staticMetaObject},       {"TCreditLabel", &TCreditLabel::staticMetaObject},
        {"TEdit", &TEdit::staticMetaObject},           {"TImage", &TImage::staticMetaObject},
        {"TLabel", &TLabel::staticMetaObject},         {"TPicShow", &TPicShow::staticMetaObject},
        {"TTreeView", &TTreeView::staticMetaObject},   {"TWebBrowser", &TWebBrowser::staticMetaObject},
        {"TXP_Button", &TXP_Button::staticMetaObject}, {"TXP_CheckBox", &TXP_CheckBox::staticMetaObject},
        {"TfrmEnd", &TfrmEnd::staticMetaObject},       {"TfrmFirst", &TfrmFirst::staticMetaObject},
        {"TfrmMain", &TfrmMain::staticMetaObject},     {"TfrmSplash", &TfrmSplash::staticMetaObject},
        {"Tfrmhtml", &Tfrmhtml::staticMetaObject},
    };
    return classes;
}

// "widget name: property" for every property of a widget that its class does not declare.
QStringList UndeclaredProperties(const QString& path) {
    QFile file(path);
    // The failure is returned as a fault, since an empty list would let an unreadable form pass.
    if (!file.open(QIODevice::ReadOnly)) return {path + QStringLiteral(": cannot be read")};
    QXmlStreamReader xml(&file);
    QStringList faults;
    // The element path, and for each open <widget> its class and name.
    QStringList elements;
    // Works as a stack beside elements: its last entry is the innermost widget still open, the one
    // a property directly below it belongs to.
    QList<std::pair<QString, QString>> widgets;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString tag = xml.name().toString();
            const QXmlStreamAttributes a = xml.attributes();
            if (tag == u"widget") {
                const QString cls = a.value(QLatin1String("class")).toString();
                widgets.append({cls, a.value(QLatin1String("name")).toString()});
                // An unknown class is reported once, here; its properties are then passed over
                // because the lookup below gives null.
                if (!WidgetClasses().contains(cls))
                    faults << QStringLiteral("%1: class %2 is not known to this test")
                                  .arg(widgets.last().second, cls);
            } else if (tag == u"property" && !elements.isEmpty() && elements.last() == u"widget") {
                // The current tag is not yet on elements, so elements.last() is its parent. Only
                // properties directly under a widget get here; a layout's leftMargin does not.
                const QMetaObject* meta = WidgetClasses().value(widgets.last().first);
                const QString name = a.value(QLatin1String("name")).toString();
                // indexOfProperty searches the base classes too, so inherited properties such as
                // geometry are found. It gives -1 for a name that would only become a dynamic
                // property.
                if (meta && meta->indexOfProperty(name.toLatin1().constData()) < 0)
                    faults << QStringLiteral("%1 (%2): %3")
                                  .arg(widgets.last().second, widgets.last().first, name);
            }
            // Must follow the checks above, which rely on the last element being the parent.
            elements.append(tag);
        } else if (xml.isEndElement()) {
            // The reader reports an end tag only for an element it has opened, so neither list is
            // empty here. Dropping the widget makes its enclosing widget current again.
            if (elements.takeLast() == u"widget") widgets.removeLast();
        }
    }
    // A parse error also ends the loop, so without this a form cut off half-way would be judged on
    // its first half alone.
    if (xml.hasError()) faults << path + QStringLiteral(": ") + xml.errorString();
    return faults;
}

// "sender.signal -> receiver.slot: what is missing" for every connection of a form whose signal its
// sender's class does not declare or whose slot its receiver's class does not (uic's member-function
// pointers ignore a connection's argument list, so the form's own text is checked here).
QStringList UnknownConnections(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {path + QStringLiteral(": cannot be read")};
    QXmlStreamReader xml(&file);
    // Connections are gathered first and checked after the loop, so it does not matter whether a
    // form lists them before or after its widgets.
    QMap<QString, QString> classOf; // widget name -> class
    QList<QMap<QString, QString>> connections;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"widget") {
            const QXmlStreamAttributes a = xml.attributes();
            classOf.insert(a.value(QLatin1String("name")).toString(),
                           a.value(QLatin1String("class")).toString());
        } else if (xml.name() == u"connection") {
            QMap<QString, QString> c;
            // Walks the direct children of the connection and stops at its end tag. That works
            // only if each child is read to its own end, which both branches below do.
            while (xml.readNextStartElement()) {
                const QString part = xml.name().toString();
                // The hints hold nested elements, on which readElementText would raise an error,
                // so they are skipped whole.
                if (part == u"hints")
                    xml.skipCurrentElement();
                else
                    c.insert(part, xml.readElementText());
            }
            connections.append(c);
        }
    }
    // Returns at once: widgets after the error were never read, and connections to them would be
    // reported as faults they are not.
    if (xml.hasError()) return {path + QStringLiteral(": ") + xml.errorString()};
    QStringList faults;
    for (const auto& c : connections) {
        const QString what =
            QStringLiteral("%1.%2 -> %3.%4")
                .arg(c.value("sender"), c.value("signal"), c.value("receiver"), c.value("slot"));
        // Goes from object name to class to meta-object. A name the form does not have gives an
        // empty class, which is not in the table, so the pointer is null.
        const QMetaObject* sender = WidgetClasses().value(classOf.value(c.value("sender")));
        const QMetaObject* receiver = WidgetClasses().value(classOf.value(c.value("receiver")));
        // The index lookups compare signatures as exact text, so the form's text is first brought
        // to Qt's normal form; "f( const QString & )" becomes "f(QString)".
        const QByteArray signal = QMetaObject::normalizedSignature(c.value("signal").toLatin1().constData());
        const QByteArray slot = QMetaObject::normalizedSignature(c.value("slot").toLatin1().constData());
        // The null test has to come first, as the later branches use both pointers. Each
        // connection reports only its first fault. In the last branch a slot may take fewer
        // arguments than the signal sends, but not more or different ones.
        if (!sender || !receiver)
            faults << what + QStringLiteral(": no such widget");
        else if (sender->indexOfSignal(signal.constData()) < 0)
            faults << what +
                          QStringLiteral(": %1 has no such signal").arg(QLatin1String(sender->className()));
        else if (receiver->indexOfMethod(slot.constData()) < 0)
            faults << what +
                          QStringLiteral(": %1 has no such slot").arg(QLatin1String(receiver->className()));
        else if (!QMetaObject::checkConnectArgs(signal.constData(), slot.constData()))
            faults << what + QStringLiteral(": the arguments do not match");
    }
    return faults;
}

// The box around every pixel the caption inks, in the label's coordinates.
QRect InkOf(const TLabel* label) {
    // Room on each side for ink that leaves the label; in an image of the label's own size it
    // would be cut off and never noticed. A 100 x 20 label is drawn in a 196 x 116 image.
    constexpr int margin = 48;
    QImage image(label->width() + 2 * margin, label->height() + 2 * margin, QImage::Format_ARGB32);
    // A new QImage has undefined contents, and leftover bytes would count as ink.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        p.translate(margin, margin);
        label->PaintCaption(p);
    }
    QRect ink;
    // Alpha of 32 or less, out of 255, is ignored so that the faintest smoothing at a glyph's edge
    // does not widen the box. Image pixel (47, 60) becomes (-1, 12), one pixel left of the label.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 32) ink |= QRect(x - margin, y - margin, 1, 1);
    // Stays a null rectangle if nothing was inked, which the caller reports as "nothing drawn".
    return ink;
}
} // namespace

// Qt Test runs each slot ending in _data to make the rows, then the slot of the same name once per
// row. The form checks read the .ui files as text, while the caption and face checks build the
// real windows.
class TestForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void propertiesAreDeclared_data() {
        QTest::addColumn<QString>("path");
        // The path is compiled in, so the test runs from any working directory but needs the
        // source tree in place.
        const QDir forms(QStringLiteral(KESTROVA_SOURCE_DIR "/src/forms"));
        const QStringList files = forms.entryList({QStringLiteral("*.ui")}, QDir::Files, QDir::Name);
        // A wrong folder would give no rows and so nothing to check. It is a minimum, so adding a
        // form does not break it.
        QVERIFY(files.size() >= 6);
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << forms.filePath(f);
    }
    void propertiesAreDeclared() {
        QFETCH(QString, path);
        const QStringList faults = UndeclaredProperties(path);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The test itself notices a misspelt property.
    void aMisspeltPropertyIsFound() {
        QTemporaryFile ui;
        QVERIFY(ui.open());
        ui.write(R"(<ui version="4.0"><widget class="QWidget" name="w">
            <widget class="TXP_CheckBox" name="chk"><property name="FontColor" stdset="0"><color/></property>
            <property name="Color" stdset="0"><color/></property></widget>
            <layout class="QVBoxLayout"><property name="leftMargin"><number>0</number></property></layout>
            </widget></ui>)");
        // Writes the text out; the file itself stays on disk until ui is destroyed.
        ui.close();
        // Exactly one fault: Color is declared, and leftMargin belongs to the layout, so neither
        // may appear.
        QCOMPARE(UndeclaredProperties(ui.fileName()), QStringList{"chk (TXP_CheckBox): FontColor"});
    }

    void connectionsAreDeclared_data() { propertiesAreDeclared_data(); }
    void connectionsAreDeclared() {
        QFETCH(QString, path);
        const QStringList faults = UnknownConnections(path);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A form whose slot was renamed in its class, or which names a signal the control does not send,
    // or a widget it does not have, is found.
    void aBrokenConnectionIsFound() {
        QFile original(QStringLiteral(KESTROVA_SOURCE_DIR "/src/forms/frmend.ui"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray form = original.readAll();
        // If this text were gone, the replacements of the slot below would change nothing and the
        // cases would fail for a misleading reason.
        QVERIFY(form.contains("<slot>Label6DblClick()</slot>"));
        // Works on a copy of the form, so each case differs from the real one by a single
        // replacement.
        const auto broken = [&](const char* from, const char* to) {
            QTemporaryFile ui;
            if (!ui.open()) return QStringList{QStringLiteral("no temporary file")};
            ui.write(QByteArray(form).replace(from, to));
            ui.close();
            // Read while ui is still in scope, as its destructor removes the file.
            return UnknownConnections(ui.fileName());
        };
        QCOMPARE(broken("<slot>Label6DblClick()", "<slot>Label6DoubleClick()"),
                 QStringList{"Label6.OnDblClick() -> frmEnd.Label6DoubleClick(): TfrmEnd has no such slot"});
        QCOMPARE(broken("<signal>OnDblClick()", "<signal>OnDoubleClick()"),
                 QStringList{
                     "Label6.OnDoubleClick() -> frmEnd.Label6DblClick(): TCreditLabel has no such signal"});
        // The closing "<" makes the whole name match, not merely its beginning.
        QCOMPARE(broken("<sender>Label6<", "<sender>Label60<"),
                 QStringList{"Label60.OnDblClick() -> frmEnd.Label6DblClick(): no such widget"});
        // The slot's name is right but its arguments are not; the lookup uses the full signature,
        // so this counts as a missing slot.
        QCOMPARE(broken("<slot>Label6DblClick()", "<slot>Label6DblClick(int)"),
                 QStringList{"Label6.OnDblClick() -> frmEnd.Label6DblClick(int): TfrmEnd has no such slot"});
    }

    void captionsStayInsideTheirLabels_data() {
        QTest::addColumn<QString>("form");
        for (const char* f : {"frmMain", "frmhtml", "frmFirst", "frmSplash", "frmEnd"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void captionsStayInsideTheirLabels() {
        QFETCH(QString, form);
        std::unique_ptr<QWidget> w;
        // The last branch takes every name not listed above it, so a new row in the data also
        // needs a branch here, or it would test TfrmEnd again.
        if (form == u"frmMain")
            w = std::make_unique<TfrmMain>();
        else if (form == u"frmhtml")
            w = std::make_unique<Tfrmhtml>();
        else if (form == u"frmFirst")
            w = std::make_unique<TfrmFirst>();
        else if (form == u"frmSplash")
            w = std::make_unique<TfrmSplash>();
        else
            w = std::make_unique<TfrmEnd>();
        QStringList faults;
        // Searches all levels below the window and includes classes derived from TLabel.
        for (TLabel* label : w->findChildren<TLabel*>()) {
            QVERIFY2(label->metaObject()->inherits(&TLabel::staticMetaObject), "");
            // An empty caption inks nothing and would be reported as a fault.
            if (label->text().isEmpty()) continue;
            label->ensurePolished(); // the form's style sheet gives the font
            const QRect ink = InkOf(label);
            // An empty box is tested first to tell a caption that did not draw from one that
            // overflows. In a label 100 pixels wide the last allowed column is 99, so ink at 100
            // is a fault.
            if (ink.isEmpty())
                faults << label->objectName() + QStringLiteral(": nothing drawn");
            else if (!label->rect().contains(ink))
                faults << QStringLiteral("%1 \"%2\" (%3 x %4, %5 px font): drawn at %6, %7, %8 x %9")
                              .arg(label->objectName(), label->text())
                              .arg(label->width())
                              .arg(label->height())
                              .arg(label->font().pixelSize())
                              .arg(ink.x())
                              .arg(ink.y())
                              .arg(ink.width())
                              .arg(ink.height());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The faces are the ones the program draws with: the substitutes of the designed faces.
    void facesAreTheSubstitutes() {
        TfrmMain w;
        const TLabel* side = w.findChild<TLabel*>(QStringLiteral("lblProperty"));
        QVERIFY(side);
        const_cast<TLabel*>(side)->ensurePolished();
        // QFontInfo gives the face actually matched, where the font itself would only repeat the
        // name asked for. The test therefore needs that face installed.
        QCOMPARE(QFontInfo(side->font()).family(), QStringLiteral("AR PL UKai CN"));
        QCOMPARE(side->LineHeight(), 16);
    }
};

// Written out instead of using QTEST_MAIN because the font configuration must be prepared before
// the application object exists, and because that object is a TApplication. The result of qExec
// becomes the exit code, so a failed test fails the run.
int main(int argc, char** argv) {
    PrepareFontConfiguration();
    TApplication app(argc, argv);
    TestForms test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_forms.moc"
