#pragma once
// Resource-only Windows modules (PE32 and PE32+): the file is mapped read-only and its resource
// directory walked in place. Every offset, size and count is checked against the image, so a damaged
// directory only hides resources: it never reads outside the file, loops or crashes.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QFile;

struct TResourceInfo {
    QString Name;     // as stored (resource compilers store names upper-cased); "#12" for a number
    quint16 Language; // the first language found under the name
    QByteArrayView Data;
};

class TResourceModule {
public:
    // The module in `path`, or nullptr when the file cannot be opened or is not a valid module: the
    // empty handle of a failed load, without an error.
    static std::unique_ptr<TResourceModule> Load(const QString& path);
    // The same over bytes held in memory (a copy is kept).
    static std::unique_ptr<TResourceModule> FromBytes(QByteArray image);
    ~TResourceModule();

    // The resource `name` of `type`, both matched without regard to case ("#12" names the number 12),
    // in any language: a view into the module, valid while it lives. Nothing when there is no such
    // resource or its directory entries are damaged.
    std::optional<QByteArrayView> FindResource(QStringView type, QStringView name) const;
    // Every resource of `type`, in directory order, with damaged entries left out.
    QList<TResourceInfo> Resources(QStringView type) const;
    // The resource types the module holds, in directory order ("#2" for a numbered type).
    QStringList Types() const;

    bool Pe32Plus() const { return FPe32Plus; }
    // The whole file as mapped; resources are views into it.
    QByteArrayView Image() const { return FImage; }

private:
    TResourceModule() = default;
    bool Parse();

    std::unique_ptr<QFile> FFile;
    QByteArray FBytes;
    QByteArrayView FImage;
    bool FPe32Plus = false;
    struct TSection {
        quint32 VirtualAddress, Size, FileOffset;
    };
    QList<TSection> FSections;
    quint32 FResourceRva = 0;
    quint32 FResourceSize = 0;

    friend class TResourceWalker;
};
