// The resource-module reader on arbitrary bytes: loading, a lookup and a full listing must stay inside
// the image and end.
#include "platform/pe/resourcemodule.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto m =
        TResourceModule::FromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!m) return 0;
    const auto image = m->Image();
    volatile unsigned sum = 0;
    auto touch = [&](QByteArrayView v) {
        // Every view must lie inside the image; reading its ends lets ASan check them too.
        if (v.size() && (v.data() < image.data() || v.data() + v.size() > image.data() + image.size()))
            __builtin_trap();
        if (v.size()) sum = sum + uint8_t(v.front()) + uint8_t(v.back());
    };
    for (const char16_t* name : {u"A0309T", u"SPLASH2", u"#1"})
        if (const auto r = m->FindResource(u"jpeg", QStringView(name))) touch(*r);
    for (const auto& r : m->Resources(u"JPEG")) {
        touch(r.Data);
    }
    return 0;
}
