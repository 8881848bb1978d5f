#pragma once
// The stream kestrova-mdb-reader writes to the program on its stdout, and how the program calls it:
// the one description both sides build from (reader/main.cpp writes, readerclient.cpp reads).
//
//   kestrova-mdb-reader [-t SECONDS] check FILE
//   kestrova-mdb-reader [-t SECONDS] read FILE TABLE COLUMN...
//
// Little-endian integers:
//   "KMR1"
//   Info   u32 version u32 tables                      (check)
//   Header u32 n, n × (u32 length, UTF-8 name)         (read: the columns found, in the order asked)
//   Row    n × (u32 byte length or Null, UTF-16LE text)
//   Error  u32 code, u32 length, message               (then nothing more)
//   End    u32 rows
// The program checks the stream in full; a helper that crashes or stops early sends no End.
#include <cstdint>

namespace jetreader {

inline constexpr char KProgram[] = "kestrova-mdb-reader";
inline constexpr char KCheck[] = "check";
inline constexpr char KRead[] = "read";
inline constexpr char KTimeLimit[] = "-t"; // followed by the seconds

inline constexpr char KMagic[4] = {'K', 'M', 'R', '1'};

// The byte that starts each record.
enum class TTag : char {
    Info = 'I',
    Header = 'H',
    Row = 'R',
    Error = 'E',
    End = 'Z',
};

// A value's length that stands for NULL.
inline constexpr std::uint32_t KNull = 0xFFFFFFFFu;

// The reader's verdict in an Error record.
enum class TError : std::uint32_t {
    NotADatabase = 1, // not a database it can read (the message says why)
    NoSuchTable = 2,  // the message is the table's name
    NoSuchColumn = 3, // the message is the column's name
    Damaged = 4,      // damaged data (the message says where)
    NotText = 5,      // a column of a type that is not text (the message is its name)
};

} // namespace jetreader
