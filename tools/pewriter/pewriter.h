#pragma once
// The authoring kit's resource-module writer: a resource-only DLL holding named resources of one
// type, laid out as a linker would, so that Windows tools (windres, wrestool) read it.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

struct TResourceModuleOptions {
    QString Type = QStringLiteral("JPEG");
    quint16 Language = 0;  // neutral
    bool Pe32Plus = false; // a 64-bit module (x86-64) instead of a 32-bit one
};

// The module's bytes. Names and the type are stored upper-cased, as resource compilers store them,
// and sorted as the platform's lookup expects. Throws Exception for an empty or duplicate name.
QByteArray BuildResourceModule(const QList<QPair<QString, QByteArray>>& resources,
                               const TResourceModuleOptions& options = {});
// Writes BuildResourceModule's bytes to `path`; throws Exception when it cannot.
void WriteResourceModule(const QString& path, const QList<QPair<QString, QByteArray>>& resources,
                         const TResourceModuleOptions& options = {});
