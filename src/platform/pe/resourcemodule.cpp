#include "platform/pe/resourcemodule.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <cstring>

namespace {
constexpr quint32 KHighBit = 0x80000000u;
// A lookup reads at most three directories of at most 2 x 65535 entries each. A listing reads many,
// and damaged ones may overlap; past this many entries and name characters it stops rather than spend
// minutes on a hostile file.
constexpr qint64 KListingBudget = 16 * 1024 * 1024;

quint16 U16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 U32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

// "#12" names the number 12, as the platform's resource functions read it.
std::optional<quint16> NumericName(QStringView name) {
    if (name.size() < 2 || name[0] != u'#') return std::nullopt;
    bool ok = false;
    const uint v = name.mid(1).toUInt(&ok, 10);
    if (!ok || v > 0xFFFF) return std::nullopt;
    return quint16(v);
}
} // namespace

// Reads the resource directory of one module; every read goes through Span().
class TResourceWalker {
public:
    explicit TResourceWalker(const TResourceModule& m) : M(m) {}

    struct TEntry {
        quint32 NameField;
        quint32 OffsetField;
    };

    // `len` bytes at `rva`, when they lie inside one section's data in the file.
    std::optional<QByteArrayView> Span(quint32 rva, quint32 len) const {
        for (const auto& s : M.FSections) {
            if (rva < s.VirtualAddress) continue;
            const quint32 at = rva - s.VirtualAddress;
            if (at > s.Size || len > s.Size - at) continue;
            return M.FImage.sliced(qsizetype(s.FileOffset) + at, len);
        }
        return std::nullopt;
    }

    // How many bytes of section data follow `rva`.
    quint32 Available(quint32 rva) const {
        for (const auto& s : M.FSections)
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress <= s.Size)
                return s.Size - (rva - s.VirtualAddress);
        return 0;
    }

    // A directory's entry table, read in place.
    struct TEntries {
        QByteArrayView Table;
        qsizetype size() const { return Table.size() / 8; }
        TEntry operator[](qsizetype i) const {
            return {U32(Table.data() + i * 8), U32(Table.data() + i * 8 + 4)};
        }
        struct TIterator {
            const TEntries* Of;
            qsizetype I;
            TEntry operator*() const { return (*Of)[I]; }
            TIterator& operator++() {
                ++I;
                return *this;
            }
            bool operator!=(const TIterator& o) const { return I != o.I; }
        };
        TIterator begin() const { return {this, 0}; }
        TIterator end() const { return {this, size()}; }
    };

    // The entries of the directory at `offset` from the start of the resource data; those running past
    // the data are dropped. Each entry read is charged to `budget`.
    TEntries Directory(quint32 offset, qint64* budget = nullptr) const {
        const quint32 base = M.FResourceRva + offset;
        if (offset >= KHighBit || base < M.FResourceRva) return {};
        const auto header = Span(base, 16);
        if (!header) return {};
        const quint32 declared = quint32(U16(header->data() + 12)) + U16(header->data() + 14);
        const quint32 count = qMin(declared, Available(base + 16) / 8);
        if (budget) {
            *budget -= count + 1;
            if (*budget < 0) return {};
        }
        const auto table = Span(base + 16, count * 8);
        return table ? TEntries{*table} : TEntries{};
    }

    // The name of a named entry, in UTF-16 as stored.
    std::optional<QString> Name(quint32 nameField, qint64* budget = nullptr) const {
        if (!(nameField & KHighBit)) return QStringLiteral("#%1").arg(nameField & 0xFFFF);
        const quint32 at = M.FResourceRva + (nameField & ~KHighBit);
        if (at < M.FResourceRva) return std::nullopt;
        const auto len = Span(at, 2);
        if (!len) return std::nullopt;
        const quint16 n = U16(len->data());
        if (budget) {
            *budget -= n + 1;
            if (*budget < 0) return std::nullopt;
        }
        const auto chars = Span(at + 2, quint32(n) * 2);
        if (!chars) return std::nullopt;
        QString s(n, Qt::Uninitialized);
        for (quint16 i = 0; i < n; ++i)
            s[i] = QChar(U16(chars->data() + i * 2));
        return s;
    }

    // Whether the entry's name is `wanted` (or its number), without regard to case.
    bool Matches(const TEntry& e, QStringView wanted, std::optional<quint16> number) const {
        if (!(e.NameField & KHighBit)) return number && (e.NameField & 0xFFFF) == *number;
        if (number) return false;
        const quint32 at = M.FResourceRva + (e.NameField & ~KHighBit);
        if (at < M.FResourceRva) return false;
        const auto len = Span(at, 2);
        // The length first: most names are turned down without reading them.
        if (!len || U16(len->data()) != wanted.size()) return false;
        const auto chars = Span(at + 2, quint32(wanted.size()) * 2);
        if (!chars) return false;
        // Compared in place: a lookup passes over hundreds of names of the same length.
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            const QChar a(U16(chars->data() + i * 2));
            if (a != wanted[i] && a.toCaseFolded() != wanted[i].toCaseFolded()) return false;
        }
        return true;
    }

    // The first entry called `wanted` that leads to a subdirectory.
    std::optional<quint32> FindSubdirectory(quint32 dirOffset, QStringView wanted) const {
        const auto number = NumericName(wanted);
        const TEntries entries = Directory(dirOffset);
        if (!number) {
            // Named entries come first, sorted by their upper-cased names: a binary search finds a name
            // among hundreds at once, as the platform's own lookup does.
            qsizetype named = 0;
            while (named < entries.size() && (entries[named].NameField & KHighBit))
                ++named;
            const QString upper = wanted.toString().toUpper();
            qsizetype lo = 0, hi = named;
            while (lo < hi) {
                const qsizetype mid = lo + (hi - lo) / 2;
                const auto order = CompareUpper(entries[mid], upper);
                if (!order) break;
                if (*order == 0) {
                    if (entries[mid].OffsetField & KHighBit) return entries[mid].OffsetField & ~KHighBit;
                    break;
                }
                if (*order < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
        }
        // A module not sorted that way, or damaged, is searched from the start.
        for (const TEntry& e : entries)
            if ((e.OffsetField & KHighBit) && Matches(e, wanted, number)) return e.OffsetField & ~KHighBit;
        return std::nullopt;
    }

    // The order of a named entry's upper-cased name against `upper`; nothing when it is unreadable.
    std::optional<int> CompareUpper(const TEntry& e, const QString& upper) const {
        const quint32 at = M.FResourceRva + (e.NameField & ~KHighBit);
        if (at < M.FResourceRva) return std::nullopt;
        const auto len = Span(at, 2);
        if (!len) return std::nullopt;
        const quint16 n = U16(len->data());
        const auto chars = Span(at + 2, quint32(n) * 2);
        if (!chars) return std::nullopt;
        const qsizetype common = qMin<qsizetype>(n, upper.size());
        for (qsizetype i = 0; i < common; ++i) {
            const char16_t a = QChar(U16(chars->data() + i * 2)).toUpper().unicode(), b = upper[i].unicode();
            if (a != b) return a < b ? -1 : 1;
        }
        return n == upper.size() ? 0 : (n < upper.size() ? -1 : 1);
    }

    // The data of the first language in a name's directory that holds sound data.
    std::optional<std::pair<quint16, QByteArrayView>> FirstLanguage(quint32 dirOffset,
                                                                    qint64* budget = nullptr) const {
        for (const TEntry& e : Directory(dirOffset, budget)) {
            if (e.OffsetField & KHighBit) continue;
            const quint32 at = M.FResourceRva + e.OffsetField;
            if (at < M.FResourceRva) continue;
            const auto entry = Span(at, 16);
            if (!entry) continue;
            const auto data = Span(U32(entry->data()), U32(entry->data() + 4));
            if (data) return std::make_pair(quint16(e.NameField & 0xFFFF), *data);
        }
        return std::nullopt;
    }

private:
    const TResourceModule& M;
};

TResourceModule::~TResourceModule() = default;

std::unique_ptr<TResourceModule> TResourceModule::Load(const QString& path) {
    // Only a regular file can be a module; opening a pipe would wait for a writer that never comes.
    if (!QFileInfo(path).isFile()) return nullptr;
    std::unique_ptr<TResourceModule> m(new TResourceModule);
    m->FFile = std::make_unique<QFile>(path);
    if (!m->FFile->open(QIODevice::ReadOnly)) return nullptr;
    const qint64 size = m->FFile->size();
    if (size <= 0 || size > qint64(0x7FFFFFFF)) return nullptr;
    uchar* p = m->FFile->map(0, size);
    if (!p) return nullptr;
    m->FImage = QByteArrayView(reinterpret_cast<const char*>(p), size);
    if (!m->Parse()) return nullptr;
    return m;
}

std::unique_ptr<TResourceModule> TResourceModule::FromBytes(QByteArray image) {
    std::unique_ptr<TResourceModule> m(new TResourceModule);
    m->FBytes = std::move(image);
    m->FImage = QByteArrayView(m->FBytes);
    if (!m->Parse()) return nullptr;
    return m;
}

bool TResourceModule::Parse() {
    const char* d = FImage.data();
    const qint64 size = FImage.size();
    if (size < 64 || d[0] != 'M' || d[1] != 'Z') return false;
    const quint32 pe = U32(d + 0x3C);
    if (qint64(pe) + 24 > size || std::memcmp(d + pe, "PE\0\0", 4) != 0) return false;
    const quint16 sections = U16(d + pe + 6);
    const quint16 optSize = U16(d + pe + 20);
    const qint64 opt = qint64(pe) + 24;
    if (opt + optSize > size || optSize < 2) return false;
    const quint16 magic = U16(d + opt);
    qint64 countAt, dirsAt;
    if (magic == 0x10B) {
        countAt = 92;
        dirsAt = 96;
    } else if (magic == 0x20B) {
        countAt = 108;
        dirsAt = 112;
        FPe32Plus = true;
    } else {
        return false;
    }
    if (optSize < countAt + 4) return false;
    const quint32 dirCount = U32(d + opt + countAt);
    // The resource directory is data directory 2; a module without one simply has no resources.
    if (dirCount > 2 && optSize >= dirsAt + 3 * 8) {
        FResourceRva = U32(d + opt + dirsAt + 16);
        FResourceSize = U32(d + opt + dirsAt + 20);
    }
    const qint64 table = opt + optSize;
    if (sections > 96 || table + qint64(sections) * 40 > size) return false;
    for (int i = 0; i < sections; ++i) {
        const char* s = d + table + i * 40;
        const quint32 virtualSize = U32(s + 8), va = U32(s + 12), raw = U32(s + 16), at = U32(s + 20);
        // A section whose data the file does not hold makes the module unloadable, as a truncated copy is.
        if (raw > 0 && qint64(at) + raw > size) return false;
        const quint32 held = virtualSize ? qMin(virtualSize, raw) : raw;
        if (held > 0) FSections.append({va, held, at});
    }
    return true;
}

std::optional<QByteArrayView> TResourceModule::FindResource(QStringView type, QStringView name) const {
    if (FResourceRva == 0 || FResourceSize == 0) return std::nullopt;
    TResourceWalker w(*this);
    const auto typeDir = w.FindSubdirectory(0, type);
    if (!typeDir) return std::nullopt;
    const auto nameDir = w.FindSubdirectory(*typeDir, name);
    if (!nameDir) return std::nullopt;
    const auto found = w.FirstLanguage(*nameDir);
    if (!found) return std::nullopt;
    return found->second;
}

QList<TResourceInfo> TResourceModule::Resources(QStringView type) const {
    QList<TResourceInfo> list;
    if (FResourceRva == 0 || FResourceSize == 0) return list;
    TResourceWalker w(*this);
    const auto typeDir = w.FindSubdirectory(0, type);
    if (!typeDir) return list;
    qint64 budget = KListingBudget;
    // Damaged directories may share subdirectories; each is read once.
    QHash<quint32, std::optional<std::pair<quint16, QByteArrayView>>> languages;
    for (const auto& e : w.Directory(*typeDir, &budget)) {
        if (!(e.OffsetField & KHighBit)) continue;
        const quint32 sub = e.OffsetField & ~KHighBit;
        auto it = languages.find(sub);
        if (it == languages.end()) it = languages.insert(sub, w.FirstLanguage(sub, &budget));
        if (budget < 0) break;
        if (!*it) continue;
        const auto name = w.Name(e.NameField, &budget);
        if (budget < 0) break;
        if (!name) continue;
        list.append({*name, (*it)->first, (*it)->second});
    }
    return list;
}

QStringList TResourceModule::Types() const {
    QStringList types;
    if (FResourceRva == 0 || FResourceSize == 0) return types;
    TResourceWalker w(*this);
    qint64 budget = KListingBudget;
    for (const auto& e : w.Directory(0, &budget)) {
        if (!(e.OffsetField & KHighBit)) continue;
        const auto name = w.Name(e.NameField, &budget);
        if (budget < 0) break;
        if (name) types.append(*name);
    }
    return types;
}
