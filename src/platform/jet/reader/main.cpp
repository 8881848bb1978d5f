// kestrova-mdb-reader: reads an Access database with libmdb on behalf of the program, in a process of
// its own, so that a damaged file that makes the library crash or loop costs only this process.
//
// It writes one stream to stdout, described in reader/protocol.h.
#include "platform/jet/reader/jetrecord.h"
#include "platform/jet/reader/protocol.h"

#include <mdbtools.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// An address-space limit and AddressSanitizer's shadow memory do not go together.
#if defined(__SANITIZE_ADDRESS__)
#define KESTROVA_READER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROVA_READER_SANITIZED 1
#endif
#endif
#ifndef KESTROVA_READER_SANITIZED
#define KESTROVA_READER_SANITIZED 0
#endif

namespace {

FILE* GOut = nullptr;

// A record is put together whole before it is written, so that an error found halfway through a row
// still ends the stream at a record boundary.
std::string GRecord;

void Put32(uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    GRecord.append(b, 4);
}

void PutTag(jetreader::TTag tag) {
    GRecord += static_cast<char>(tag);
}

void PutText(const char* data, size_t length) {
    Put32(static_cast<uint32_t>(length));
    GRecord.append(data, length);
}

// Values go as UTF-16, which the program takes over without decoding.
void PutUnits(const std::u16string& text) {
    Put32(static_cast<uint32_t>(text.size() * 2));
    for (char16_t u : text) {
        GRecord += static_cast<char>(u & 0xFF);
        GRecord += static_cast<char>(u >> 8);
    }
}

void EndRecord() {
    fwrite(GRecord.data(), 1, GRecord.size(), GOut);
    GRecord.clear();
}

[[noreturn]] void Fail(jetreader::TError code, const std::string& message) {
    GRecord.clear();
    PutTag(jetreader::TTag::Error);
    Put32(static_cast<uint32_t>(code));
    PutText(message.data(), message.size());
    EndRecord();
    fflush(GOut);
    _exit(0);
}

bool SameName(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

MdbCatalogEntry* FindTable(MdbHandle* mdb, const char* name) {
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && SameName(entry->object_name, name)) return entry;
    }
    return nullptr;
}

MdbHandle* OpenDatabase(const char* file) {
    MdbHandle* mdb = mdb_open(file, MDB_NOFLAGS);
    if (!mdb) Fail(jetreader::TError::NotADatabase, "not a database");
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        Fail(jetreader::TError::NotADatabase, "the database has no readable catalogue");
    return mdb;
}

int Check(const char* file) {
    MdbHandle* mdb = OpenDatabase(file);
    unsigned tables = 0;
    for (unsigned i = 0; i < mdb->num_catalog; ++i)
        if (static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i))->object_type == MDB_TABLE)
            ++tables;
    PutTag(jetreader::TTag::Info);
    Put32(mdb->f->jet_version);
    Put32(tables);
    EndRecord();
    PutTag(jetreader::TTag::End);
    Put32(0);
    EndRecord();
    mdb_close(mdb);
    return 0;
}

int Read(const char* file, const char* tableName, int count, char** names) {
    struct stat st {};
    const uint64_t fileSize = stat(file, &st) == 0 ? uint64_t(st.st_size) : 0;
    MdbHandle* mdb = OpenDatabase(file);
    MdbCatalogEntry* entry = FindTable(mdb, tableName);
    if (!entry) Fail(jetreader::TError::NoSuchTable, tableName);
    MdbTableDef* table = mdb_read_table(entry);
    if (!table) Fail(jetreader::TError::Damaged, "the table definition is damaged");
    if (!mdb_read_columns(table)) Fail(jetreader::TError::Damaged, "the column definitions are damaged");

    TJetFormat format;
    format.Jet4 = mdb->f->jet_version != MDB_VER_JET3;
    format.PageSize = size_t(mdb->fmt->pg_size);
    format.RowCountOffset = size_t(mdb->fmt->row_count_offset);
    mdb_set_boolean_fmt_numbers(mdb);

    struct TWanted {
        MdbColumn* Column;
        std::vector<char> Bound; // for the types libmdb turns into text itself
    };
    std::vector<TWanted> wanted;
    for (int i = 0; i < count; ++i) {
        MdbColumn* found = nullptr;
        int number = 0;
        for (unsigned c = 0; c < table->num_cols && !found; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            if (SameName(col->name, names[i])) {
                found = col;
                number = int(c) + 1;
            }
        }
        if (!found) Fail(jetreader::TError::NoSuchColumn, names[i]);
        if (found->col_type == MDB_OLE || found->col_type == MDB_BINARY || found->col_type == MDB_COMPLEX)
            Fail(jetreader::TError::NotText, found->name);
        TWanted w{found, {}};
        if (found->col_type != MDB_TEXT && found->col_type != MDB_MEMO) {
            w.Bound.assign(mdb->bind_size + 1, '\0');
            mdb_bind_column(table, number, w.Bound.data(), nullptr);
        }
        wanted.push_back(std::move(w));
    }

    PutTag(jetreader::TTag::Header);
    Put32(uint32_t(wanted.size()));
    for (const TWanted& w : wanted)
        PutText(w.Column->name, strlen(w.Column->name));
    EndRecord();

    // Long-value pages are read through libmdb's second page buffer, which leaves the current data
    // page in place (and decrypts the page when the file is encoded).
    const TPageReader readPage = [mdb](uint32_t page) -> const unsigned char* {
        if (mdb_read_alt_pg(mdb, page) != mdb->fmt->pg_size) return nullptr;
        return mdb->alt_pg_buf;
    };

    mdb_rewind_table(table);
    uint32_t rows = 0;
    std::string memo, error;
    while (mdb_fetch_row(table)) {
        PutTag(jetreader::TTag::Row);
        for (TWanted& w : wanted) {
            MdbColumn* col = w.Column;
            if (col->col_type == MDB_BOOL) {
                PutUnits(Utf8ToUtf16(w.Bound.data(), strlen(w.Bound.data())));
                continue;
            }
            const size_t start = size_t(col->cur_value_start);
            const size_t length = size_t(col->cur_value_len);
            if (col->cur_value_len <= 0) {
                Put32(jetreader::KNull);
                continue;
            }
            if (col->cur_value_start < 0 || start + length > format.PageSize)
                Fail(jetreader::TError::Damaged, "a value lies outside its page");
            const unsigned char* raw = mdb->pg_buf + start;
            if (col->col_type == MDB_TEXT) {
                PutUnits(DecodeJetText(format, raw, length));
            } else if (col->col_type == MDB_MEMO) {
                if (!ReadMemoBytes(format, raw, length, readPage, fileSize, memo, error))
                    Fail(jetreader::TError::Damaged, error);
                PutUnits(
                    DecodeJetText(format, reinterpret_cast<const unsigned char*>(memo.data()), memo.size()));
            } else {
                PutUnits(Utf8ToUtf16(w.Bound.data(), strnlen(w.Bound.data(), w.Bound.size())));
            }
        }
        EndRecord();
        ++rows;
    }
    PutTag(jetreader::TTag::End);
    Put32(rows);
    EndRecord();
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return 0;
}

[[noreturn]] void Usage() {
    fprintf(stderr, "usage: kestrova-mdb-reader [-t SECONDS] check FILE\n"
                    "       kestrova-mdb-reader [-t SECONDS] read FILE TABLE COLUMN...\n");
    exit(2);
}

} // namespace

int main(int argc, char** argv) {
    int arg = 1;
    unsigned seconds = 60;
    if (arg + 1 < argc && strcmp(argv[arg], jetreader::KTimeLimit) == 0) {
        seconds = unsigned(strtoul(argv[arg + 1], nullptr, 10));
        arg += 2;
    }
    if (arg + 2 > argc) Usage();
    const char* command = argv[arg];
    const char* file = argv[arg + 1];

    // A last line of defence should the program that asked not be there to stop a runaway read.
    if (seconds > 0) alarm(seconds);
#if !KESTROVA_READER_SANITIZED
    {
        struct stat st {};
        const rlim_t size = stat(file, &st) == 0 ? rlim_t(st.st_size) : 0;
        const rlim_t limit = std::max<rlim_t>(rlim_t(2) << 30, size * 32);
        const struct rlimit rl = {limit, limit};
        setrlimit(RLIMIT_AS, &rl);
    }
#endif

    // The stream goes to a descriptor of its own; anything the library prints goes to stderr.
    const int streamFd = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    GOut = fdopen(streamFd, "wb");
    if (!GOut) return 3;
    static char buffer[1 << 16];
    setvbuf(GOut, buffer, _IOFBF, sizeof buffer);

    // Text names are UTF-8; a Jet 3 file is read as the disc's code page whatever its header says;
    // no debugging output.
    setenv("MDBICONV", "UTF-8", 1);
    setenv("MDB_JET3_CHARSET", "CP936", 1);
    unsetenv("MDBOPTS");

    fwrite(jetreader::KMagic, 1, sizeof jetreader::KMagic, GOut);
    int rc = 2;
    if (strcmp(command, jetreader::KCheck) == 0 && arg + 2 == argc)
        rc = Check(file);
    else if (strcmp(command, jetreader::KRead) == 0 && arg + 4 <= argc)
        rc = Read(file, argv[arg + 2], argc - arg - 3, argv + arg + 3);
    else
        Usage();
    fflush(GOut);
    return rc;
}
