#include "core/shell/TextExportFile.h"

#include "core/kinds/TextExport.h"
#include "platform/posix/FileDescriptor.h"
#include "core/shell/HostText.h"

namespace idmod {

// The lines end in CR LF as on Windows, so that the same card gives the same file on every build.
void WriteTextExport(const CardRecord& record, CardKind kind, const std::wstring& path) {
  std::string bytes;
  for (const std::u16string& line : TextExportLines(record, kind)) bytes += ToAnsi(line) + "\r\n";
  WriteFileOver(path, bytes.data(), bytes.size());
}

}  // namespace idmod
