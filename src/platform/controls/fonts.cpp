#include "platform/controls/fonts.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdlib>

namespace {
const QString Kai = QStringLiteral("AR PL UKai CN");
const QString Ming = QStringLiteral("AR PL UMing CN");
const QString Sans = QStringLiteral("WenQuanYi Zen Hei");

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
               << QStringLiteral(KESTROVA_BUILD_SOURCE_DIR "/data/fonts.conf");
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile()) {
            qputenv("FONTCONFIG_FILE", QFile::encodeName(QFileInfo(path).absoluteFilePath()));
            return;
        }
    }
}

void InstallFontSubstitutions() {
    const Substitution table[] = {
        {"楷体_GB2312", {Kai, Sans}},
        {"楷体", {Kai, Sans}},
        {"华文行楷", {Kai, Sans}},
        {"华文新魏", {Kai, Sans}},
        {"宋体", {Ming, Sans}},
        {"新宋体", {Ming, Sans}},
        {"黑体", {Sans}},
        {"MS Sans Serif", {QStringLiteral("DejaVu Sans"), Sans}},
        {"System", {QStringLiteral("DejaVu Sans"), Sans}},
        {"Tahoma", {QStringLiteral("DejaVu Sans"), Sans}},
        {"Arial", {QStringLiteral("DejaVu Sans"), Sans}},
    };
    for (const auto& s : table)
        QFont::insertSubstitutions(QString::fromUtf8(s.Family), s.Faces);
}

QFont FormFont(const QString& family, int pixelSize, bool bold) {
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}
