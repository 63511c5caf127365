/*
 * Writes a card's text lines to a file, converting each one to 8-bit text just before it is
 * written and stopping at the first write that fails or falls short.
 */
#include "reader/TextExportFile.h"

#include <windows.h>

#include "carddata/TextExport.h"
#include "reader/AnsiText.h"

namespace idmod {

void WriteTextExport(const CardRecord& record, CardKind kind, const std::wstring& path) {
  // Deleting first means that a failed open leaves no earlier export behind, provided the delete
  // itself succeeded.
  DeleteFileW(path.c_str());
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  for (const std::u16string& line : TextExportLines(record, kind)) {
    std::string bytes = ToAnsi(line) + "\r\n";
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
      break;
    }
  }
  CloseHandle(file);
}

}  // namespace idmod
