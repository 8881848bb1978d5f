#pragma once
// Font substitution: the Windows face names the forms and pages ask for, mapped to faces a Debian
// desktop has. Widgets get Qt substitutions; the web engine gets the same map through the fontconfig
// file we ship (fonts.conf), which the program selects before any font is loaded.
#include <QFont>
#include <QList>
#include <QString>

// Point FONTCONFIG_FILE at our configuration when it is found and none is set. Call before the
// application object exists.
void PrepareFontConfiguration();
// Install Qt's substitutions. Call once the application object exists.
void InstallFontSubstitutions();
// Reads the system's font list (fontconfig's configuration and caches) on a thread of the global
// pool, so the first control that measures a text finds it read (or waits only for the rest). Call
// once the application object exists and the substitutions are installed.
void ReadFontListInBackground();
// A font of the given face and pixel height, as the forms declare them.
QFont FormFont(const QString& family, int pixelSize, bool bold = false);
// Draws every character of `text` once in each of `fonts`, out of sight and a few at a time between
// other events, so a widget that shows them later finds their faces chosen and their glyphs drawn
// instead of waiting for both in its paint.
void PrepareGlyphs(const QList<QFont>& fonts, const QString& text);
