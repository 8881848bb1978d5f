/*
 * Turns a short KEY=VALUE text into one folder path, or into one message that says where the text
 * is wrong. ReadKioskSetting fetches the bytes and hands them to ParseKioskSetting, which walks
 * the lines, lets ValueOf strip quotes and comments, and then checks and expands the path. The
 * first fault ends the work through Refused, so a result holds either Ok with a Disc or an Error.
 */
#include "kioskconf.h"

#include <QFile>
#include <QStringList>

namespace {
bool Blank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

TKioskSetting Refused(const QString& file, int line, const QString& what) {
    TKioskSetting s;
    s.Error = line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(what)
                       : QStringLiteral("%1: %2").arg(file, what);
    return s;
}

// The value of a Disc= line, its comment taken off: the path, or an error (in `error`).
QString ValueOf(QString rest, QString& error) {
    rest = rest.trimmed();
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype close = rest.indexOf(QLatin1Char('"'), 1);
        if (close < 0) {
            error = QStringLiteral("the value's double quote is not closed");
            return {};
        }
        const QString after = rest.mid(close + 1).trimmed();
        if (!after.isEmpty() && !after.startsWith(QLatin1Char('#'))) {
            error =
                QStringLiteral("\"%1\" after the closing quote (only a # comment may follow it)").arg(after);
            return {};
        }
        // No escapes exist, so the first quote after the opening one ends the value: in "/a b" # x
        // the closing quote is at 5, and the four characters from 1 are /a b.
        return rest.mid(1, close - 1);
    }
    // A bare value: a '#' after a blank starts a comment.
    for (qsizetype i = 1; i < rest.size(); ++i)
        if (rest.at(i) == QLatin1Char('#') && Blank(rest.at(i - 1))) {
            // In /a#b # c the '#' at 2 follows a letter and stays; the one at 5 follows a blank,
            // so the value is /a#b.
            rest = rest.left(i).trimmed();
            break;
        }
    // The loop starts at 1 and cannot see a leading '#'; such a value is all comment, and the
    // caller refuses it as empty.
    if (rest.startsWith(QLatin1Char('#'))) rest.clear();
    if (rest.contains(QLatin1Char('"'))) {
        error = QStringLiteral("a double quote inside the value (quote the whole value, or none of it)");
        return {};
    }
    return rest;
}
} // namespace

TKioskSetting ParseKioskSetting(const QString& file, const QByteArray& text, const QString& fallback,
                                const QString& home) {
    const QString all = QString::fromUtf8(text);
    // Decoding replaces malformed bytes, so text that does not encode back to the same bytes was
    // not valid.
    if (all.toUtf8() != text) return Refused(file, 0, QStringLiteral("not UTF-8 text"));
    const QStringList lines = all.split(QLatin1Char('\n'));
    TKioskSetting result;
    result.Disc = fallback;
    int discLine = 0;
    for (int n = 1; n <= lines.size(); ++n) {
        const QString& line = lines.at(n - 1);
        // Tested before trimming, which would drop the carriage return unseen; comment lines are
        // held to this too.
        if (line.endsWith(QLatin1Char('\r')))
            return Refused(file, n, QStringLiteral("the line ends in a carriage return (a DOS line end)"));
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
        // The first '=' splits the line, so a path may hold more of them.
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq < 0) return Refused(file, n, QStringLiteral("\"%1\" is not KEY=VALUE").arg(trimmed));
        const QString key = trimmed.left(eq).trimmed();
        if (key != QLatin1String("Disc")) {
            if (key.compare(QLatin1String("Disc"), Qt::CaseInsensitive) == 0)
                return Refused(file, n,
                               QStringLiteral("unknown key \"%1\" (keys are case-sensitive: Disc)").arg(key));
            return Refused(file, n, QStringLiteral("unknown key \"%1\" (the one key is Disc)").arg(key));
        }
        // Lines count from 1, so 0 can mean that no Disc has been met.
        if (discLine)
            return Refused(file, n, QStringLiteral("Disc is set again (first on line %1)").arg(discLine));
        discLine = n;
        QString error;
        QString value = ValueOf(trimmed.mid(eq + 1), error);
        if (!error.isEmpty()) return Refused(file, n, error);
        if (value.isEmpty())
            return Refused(file, n, QStringLiteral("Disc is empty (give the disc folder's path)"));
        if (value.contains(QLatin1Char('\'')))
            return Refused(
                file, n,
                QStringLiteral("a single quote in the value (quote with double quotes, or not at all)"));
        if (value.contains(QLatin1Char('$')))
            return Refused(file, n, QStringLiteral("\"$\" is not expanded (give the path itself)"));
        if (value == QLatin1String("~") || value.startsWith(QLatin1String("~/"))) {
            if (home.isEmpty() || !home.startsWith(QLatin1Char('/')))
                return Refused(file, n, QStringLiteral("\"~\" needs HOME, which is not set"));
            // With home /home/u, ~/disc keeps its slash and becomes /home/u/disc; a bare ~ becomes
            // the home folder itself.
            value = home + value.mid(1);
        } else if (value.startsWith(QLatin1Char('~'))) {
            return Refused(
                file, n,
                QStringLiteral("\"%1\": only \"~\" and \"~/...\" (the session user's home) are read")
                    .arg(value));
        } else if (!value.startsWith(QLatin1Char('/'))) {
            return Refused(
                file, n,
                QStringLiteral("\"%1\" is a relative path (give an absolute path, or ~/...)").arg(value));
        }
        result.Disc = value;
    }
    result.Ok = true;
    return result;
}

TKioskSetting ReadKioskSetting(const QString& file, const QString& fallback, const QString& home) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Refused(file, 0, QStringLiteral("cannot read it: %1").arg(f.errorString()));
    // A setting file is a few lines; more than 64 KiB is not one.
    const QByteArray text = f.read(64 * 1024 + 1);
    if (f.error() != QFileDevice::NoError)
        return Refused(file, 0, QStringLiteral("cannot read it: %1").arg(f.errorString()));
    // The read asked for one byte above the limit, so a file of exactly 64 KiB passes and a longer
    // one shows itself without being read whole.
    if (text.size() > 64 * 1024)
        return Refused(file, 0, QStringLiteral("larger than 64 KiB: not a setting file"));
    return ParseKioskSetting(file, text, fallback, home);
}
