#pragma once
// A disc's HTML page made fit to stand inside an article of a web edition, read with no script and
// reaching nothing outside the edition: its body as it was, less scripts, frames, plug-ins, event
// handlers and the head's declarations; its style sheets kept as text; every reference it makes (a
// link, a picture, a background, a url() of its styles) passed to a resolver that gives the new
// value, or nothing when the reference is to be left out.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct TConvertedPage {
    QString Styles;      // the page's style sheets (<style> and linked sheets), for the article's head
    QString Body;        // the body's HTML
    QString Text;        // the body's text, for the search index
    QStringList Dropped; // what was left out that a reader would have had: "a script", "a frame"
};

// `ref` as the page spells it; the value to write in its place, or nothing to leave it out.
using TResolveReference = std::function<std::optional<QString>(const QString& ref)>;
// The text of the style sheet a <link rel="stylesheet"> names, its own references already resolved.
using TResolveStyleSheet = std::function<std::optional<QString>(const QString& ref)>;

TConvertedPage ConvertPageHtml(const QString& html, const TResolveReference& resolve,
                               const TResolveStyleSheet& styleSheet);
// Every url(...) of a style sheet resolved; one left out becomes `none`.
QString ResolveCssUrls(const QString& css, const TResolveReference& resolve);
// Text as HTML text or attribute value: & < > " escaped.
QString HtmlEscape(const QString& text);
// HTML text with its character references decoded (the common named ones and the numeric forms).
QString DecodeEntities(const QString& text);
