#pragma once
// GBK, the code page of every text on a disc: encoding our UTF-8 sources, checking what a disc holds.
#include <QByteArray>
#include <QString>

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
