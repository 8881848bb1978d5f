#include "platform/ini/inifile.h"

#include "platform/ini/strtoint.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

TIniFile::TIniFile(const QString& fileName) {
    // Only a regular file is read: a pipe would make the read wait for a writer.
    if (!QFileInfo(fileName).isFile()) return;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return;
    // A settings file is small; anything huge is not one of ours.
    const QByteArray raw = f.read(1 << 20);
    // Notepad's "Unicode" (UTF-16 with its byte-order mark, either order) and UTF-8 with one are read
    // as the profile functions read them; everything else is the code page's.
    QString text;
    if (raw.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(raw.mid(2));
    else if (raw.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(raw.mid(2));
    else if (raw.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(raw.mid(3));
    else
        text = QStringDecoder("GB18030").decode(raw);
    QString section;
    // A section that comes back later is not read again: the first one with its name is the one.
    QSet<QString> sections;
    bool repeated = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            section = (end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed().toString().toLower();
            repeated = sections.contains(section);
            sections.insert(section);
            continue;
        }
        if (repeated) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        const QString key = section + u'\n' + line.left(eq).trimmed().toString().toLower();
        QString value = line.mid(eq + 1).trimmed().toString();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (!FValues.contains(key)) FValues.insert(key, value);
    }
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const {
    return FValues.value(section.toLower() + u'\n' + key.toLower(), fallback);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int fallback) const {
    const QString v = ReadString(section, key, QString());
    return v.isEmpty() ? fallback : StrToIntDef(v, fallback);
}
