#pragma once
// The program's helper files: the database reader (a program) and the web engine's module.
#include <QString>

enum class THelperKind { Program, Module };

// Where the helper `name` is: $KESTROVA_LIBEXEC_DIR, beside the program (the build tree), where an
// install put it relative to the program (so an installed copy under any prefix uses its own
// helper), the install directory, the build tree's programs. The first that holds it as a regular
// file (an executable one for a program); empty when none does.
QString FindHelperFile(const QString& name, THelperKind kind);
