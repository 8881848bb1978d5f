#pragma once
// GBK, the code page of every text on a disc: encoding our UTF-8 sources, checking what a disc holds.
#include <QByteArray>
#include <QString>
#include <optional>

// The text in GBK. Throws Exception naming `where`, the line and the character that GBK cannot hold.
QByteArray EncodeGbk(const QString& text, const QString& where);
// Whether the bytes are valid GBK; when not, `problem` tells where ("line 3").
bool IsValidGbk(const QByteArray& bytes, QString* problem = nullptr);
// UTF-8 bytes as text; throws Exception naming `where` when they are not valid UTF-8. A byte-order
// mark is dropped.
QString DecodeUtf8(const QByteArray& bytes, const QString& where);

// An HTML page written in UTF-8, converted to GBK with its charset declared as GBK: an existing
// declaration (<meta charset> or the http-equiv form) is replaced, otherwise one is added after <head>.
QByteArray GbkPage(const QByteArray& utf8Html, const QString& where);
// The charset a page declares in its first kilobytes, lower-cased; empty when it declares none.
QString DeclaredCharset(const QByteArray& html);
// The same as the page spells it.
QString DeclaredCharsetAsWritten(const QByteArray& html);

// Pages in a charset of their own, as a browser reads them: the GBK labels (gb2312, gbk, x-gbk and
// the like, and no declaration at all) decode as GB18030, the other labels by their own codec.
// Nothing when there is no codec for `charset` or the bytes are not valid in it.
std::optional<QString> DecodePage(const QByteArray& bytes, const QString& charset);
// "gbk" for the GBK labels and none, "utf-8" for the UTF-8 labels, else the label lower-cased.
QString CharsetFamily(const QString& charset);
// Every charset declaration of `html` (<meta charset> and the http-equiv form) naming `charset`,
// each left in its own form.
QString WithDeclaredCharset(QString html, const QString& charset);
// A page written in UTF-8, converted to `charset`, its declarations naming `charset` as spelled;
// a page without one gets the http-equiv form after <head>, except when `charset` is empty, which
// declares nothing and writes GBK. Throws Exception naming `where` for text the charset cannot hold.
QByteArray PageInCharset(const QByteArray& utf8Html, const QString& charset, const QString& where);
