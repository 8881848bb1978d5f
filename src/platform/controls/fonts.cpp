#include "platform/controls/fonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <cstdlib>

namespace {
const QString KKai = QStringLiteral("AR PL UKai CN");
const QString KMing = QStringLiteral("AR PL UMing CN");
const QString KSans = QStringLiteral("WenQuanYi Zen Hei");

struct Substitution {
    const char* Family;
    QStringList Faces;
};
} // namespace

void PrepareFontConfiguration() {
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE")) return;
    // The application object does not exist yet: the program's own path comes from the kernel. An
    // install under any prefix finds its share folder next to its bin folder.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QStringList candidates;
    if (!self.isEmpty())
        candidates << QFileInfo(self).absolutePath() + QStringLiteral("/../share/kestrova/fonts.conf");
    candidates << QStringLiteral(KESTROVA_DATA_INSTALL_DIR "/fonts.conf")
               << QStringLiteral(KESTROVA_BUILD_SOURCE_DIR "/packaging/fonts.conf");
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile()) {
            qputenv("FONTCONFIG_FILE", QFile::encodeName(QFileInfo(path).absoluteFilePath()));
            return;
        }
    }
}

void InstallFontSubstitutions() {
    const Substitution table[] = {
        {"楷体_GB2312", {KKai, KSans}},
        {"楷体", {KKai, KSans}},
        {"华文行楷", {KKai, KSans}},
        {"华文新魏", {KKai, KSans}},
        {"宋体", {KMing, KSans}},
        {"新宋体", {KMing, KSans}},
        {"黑体", {KSans}},
        {"MS Sans Serif", {QStringLiteral("DejaVu Sans"), KSans}},
        {"System", {QStringLiteral("DejaVu Sans"), KSans}},
        {"Tahoma", {QStringLiteral("DejaVu Sans"), KSans}},
        {"Arial", {QStringLiteral("DejaVu Sans"), KSans}},
    };
    for (const auto& s : table)
        QFont::insertSubstitutions(QString::fromUtf8(s.Family), s.Faces);
}

void ReadFontListInBackground() {
    // The font database is shared and locked: a control that needs it meanwhile waits for it.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}

QFont FormFont(const QString& family, int pixelSize, bool bold) {
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

namespace {
// A few characters per turn of the event loop: a transition on the screen meanwhile keeps its pace.
constexpr int KGlyphsPerTurn = 16;

class TGlyphPreparer : public QObject {
public:
    TGlyphPreparer(const QList<QFont>& fonts, const QStringList& characters)
        : QObject(QCoreApplication::instance()), FFonts(fonts), FCharacters(characters) {
        Next();
    }

private:
    void Next() {
        QTimer::singleShot(0, this, [this] { Step(); });
    }
    void Step() {
        if (FFont >= FFonts.size()) {
            deleteLater();
            return;
        }
        // The format the window's backing store draws in, so the glyphs land in the cache it uses.
        QImage image(KGlyphsPerTurn * 64, 64, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(FFonts[FFont]);
        painter.drawText(QPointF(0, 48), FCharacters.mid(FAt, KGlyphsPerTurn).join(QString()));
        painter.end();
        FAt += KGlyphsPerTurn;
        if (FAt >= FCharacters.size()) {
            FAt = 0;
            ++FFont;
        }
        Next();
    }

    QList<QFont> FFonts;
    QStringList FCharacters;
    int FFont = 0;
    qsizetype FAt = 0;
};
} // namespace

void PrepareGlyphs(const QList<QFont>& fonts, const QString& text) {
    if (!QCoreApplication::instance()) return;
    // Each character once, whole (a character outside the basic plane is two code units).
    QStringList characters;
    QSet<char32_t> seen;
    for (const char32_t c : text.toUcs4()) {
        if (c <= U' ' || seen.contains(c)) continue;
        seen.insert(c);
        characters << QString::fromUcs4(&c, 1);
    }
    if (!characters.isEmpty() && !fonts.isEmpty()) new TGlyphPreparer(fonts, characters);
}
