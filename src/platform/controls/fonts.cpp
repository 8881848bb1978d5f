#include "platform/controls/fonts.h"

#include <QFile>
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
    const char* candidates[] = {KESTROVA_DATA_INSTALL_DIR "/fonts.conf", KESTROVA_BUILD_SOURCE_DIR "/data/fonts.conf"};
    for (const char* path : candidates) {
        if (QFile::exists(QString::fromUtf8(path))) {
            qputenv("FONTCONFIG_FILE", path);
            return;
        }
    }
}

void InstallFontSubstitutions() {
    const Substitution table[] = {
        {"楷体_GB2312", {Kai, Sans}}, {"楷体", {Kai, Sans}},       {"华文行楷", {Kai, Sans}},
        {"华文新魏", {Kai, Sans}},    {"宋体", {Ming, Sans}},      {"新宋体", {Ming, Sans}},
        {"黑体", {Sans}},             {"MS Sans Serif", {QStringLiteral("DejaVu Sans"), Sans}},
        {"System", {QStringLiteral("DejaVu Sans"), Sans}},        {"Tahoma", {QStringLiteral("DejaVu Sans"), Sans}},
        {"Arial", {QStringLiteral("DejaVu Sans"), Sans}},
    };
    for (const auto& s : table) QFont::insertSubstitutions(QString::fromUtf8(s.Family), s.Faces);
}

QFont FormFont(const QString& family, int pixelSize, bool bold) {
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}
