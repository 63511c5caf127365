#include "core/shell/TextExportFile.h"

#include <windows.h>

#include "core/kinds/TextExport.h"
#include "core/shell/HostText.h"
#include "platform/win/FileHandle.h"

namespace idmod {

void WriteTextExport(const CardRecord& record, CardKind kind, const std::wstring& path) {
  std::string bytes;
  for (const std::u16string& line : TextExportLines(record, kind)) bytes += ToAnsi(line) + "\r\n";
  FileHandle file = OpenForOverwrite(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace idmod
