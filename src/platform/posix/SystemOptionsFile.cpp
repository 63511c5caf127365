// Where a Linux machine keeps the library's options when none lie beside it. Built into
// libidmod.so itself, so that a test build of the library can name a file of its own tree and the
// shipped library names nothing else.
#include "platform/Platform.h"

#ifndef IDMOD_SYSTEM_OPTIONS_FILE
#define IDMOD_SYSTEM_OPTIONS_FILE "/etc/idmod/Idmod.ini"
#endif

namespace idmod {

std::wstring SystemOptionsFile() { return L"" IDMOD_SYSTEM_OPTIONS_FILE; }

}  // namespace idmod
