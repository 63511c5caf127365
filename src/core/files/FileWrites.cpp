// The files that reads write: block files and the text export beside the library (or in the
// output folder), and the library's own work files in the temp work folder. Whether a write is made
// and what is noted of it is decided here; the platform opens and writes by its own safety rules.
#include <string>
#include <vector>

#include "core/files/BlockFile.h"
#include "core/files/OutputFiles.h"
#include "core/files/TempWorkFolder.h"
#include "core/files/TextExportFile.h"
#include "core/kinds/TextExport.h"
#include "platform/HostText.h"
#include "platform/Platform.h"

namespace idmod {
namespace {

// An unwritable file never keeps an earlier read's content (the platform replaces it); with writes
// off nothing is opened or deleted.
void WriteOutputFile(const std::wstring& path, const void* bytes, size_t count,
                     FileSharing sharing) {
  if (!FileWritesEnabled()) return;
  if (ReplaceFileContent(path, bytes, count, sharing)) {
    NoteFileWritten(path);
  } else {
    NoteFileFailure(path);
  }
}

}  // namespace

void WriteBlockFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  // Our own copy: the caller's block may be a host buffer that changes.
  const std::vector<uint8_t> copy(bytes, bytes + count);
  WriteOutputFile(path, copy.data(), copy.size(), FileSharing::kNone);
}

void WriteWorkFile(const uint8_t* bytes, size_t count, const std::wstring& path) {
  if (ReplaceWorkFile(path, bytes, count)) NoteFileWritten(path);
}

// The lines end in CR LF on every build, so that the same card gives the same file everywhere.
void WriteTextExport(const CardRecord& record, CardKind kind, const std::wstring& path) {
  std::string bytes;
  for (const std::u16string& line : TextExportLines(record, kind)) bytes += ToAnsi(line) + "\r\n";
  WriteOutputFile(path, bytes.data(), bytes.size(), FileSharing::kReadWrite);
}

std::wstring GetTempWorkFolder() {
  std::wstring folder = UserTempFolder();
  if (!folder.empty() && folder.back() != kPathSeparator) folder += kPathSeparator;
  folder += L"vuzevadiriv";
  if (!MakePrivateFolder(folder)) return std::wstring();
  return folder + kPathSeparator;
}

}  // namespace idmod
