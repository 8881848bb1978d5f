#include "data/datamod.h"
#include "data/pictures.h"
#include "platform/errors/boxes.h"
#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"
#include "platform/graphics/jpegimage.h"
#include "platform/ini/strtoint.h"
#include "platform/pe/resourcemodule.h"

#include <array>
#include <memory>

namespace {
// Set at start-up and held until the process ends; an empty handle is a library that did not load.
std::array<std::unique_ptr<TResourceModule>, 4> GLibraries;
} // namespace

int PictureLibraryIndex(const QString& name) {
    if (!name.startsWith(u'A') || !name.endsWith(u'T')) return 1;
    const int number = StrToInt(name.mid(1, 4));
    if (number < 310) return 1;
    if (number < 610) return 2;
    if (number <= 910) return 3;
    return 4;
}

QString PictureLibraryFileName(int index) {
    return QStringLiteral("Part%1.DLL").arg(index);
}

bool OpenPictureLibraries(const QString& appDir) {
    // A library linked from outside the disc is one that is missing, and is not opened.
    for (int i = 1; i <= 4; ++i) {
        const QString file = AppFile(appDir, PictureLibraryFileName(i));
        GLibraries[size_t(i - 1)] = LiesInside(file, appDir) ? TResourceModule::Load(file) : nullptr;
    }
    return GLibraries[0] != nullptr;
}

const TResourceModule* PictureLibrary(int index) {
    return index >= 1 && index <= 4 ? GLibraries[size_t(index - 1)].get() : nullptr;
}

std::optional<QByteArrayView> FindPictureResource(const QString& name) {
    const TResourceModule* library = PictureLibrary(PictureLibraryIndex(name));
    if (!library) return std::nullopt;
    const auto bytes = library->FindResource(u"jpeg", name);
    if (!bytes) throw Exception(QStringLiteral("Resource %1 not found").arg(name));
    return bytes;
}

void LoadResourcePicture(const QString& name, TPicture* picture) {
    const auto bytes = FindPictureResource(name);
    if (!bytes) return;
    // Read straight out of the mapped library: the image keeps its own copy of the bytes, and the
    // picture its own copy of the image.
    TJPEGImage jpeg;
    jpeg.LoadFromStream(*bytes);
    picture->Assign(jpeg);
}

void TDataMod::LoadPictureLibraries() {
    try {
        if (!OpenPictureLibraries(AppDir))
            ShowMessage(QStringLiteral("不能打开《Kestrova》的支持文件“Part*.dll”!"));
    } catch (...) {
        ShowMessage(QStringLiteral("没有找到《Kestrova》的支持文件“part*.dll”!"));
    }
}
