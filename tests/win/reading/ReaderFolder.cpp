/*
 * Prepares the library under test and tells which files a read changed. The same marker bytes go
 * into four files before a read, and a file that still equals them afterwards was left alone.
 */
#include "ReaderFolder.h"

#include <stdexcept>

namespace idmod::test {
namespace {

const Bytes kMarker = {'n', 'o', 't', ' ', 'w', 'r', 'i', 't', 't', 'e', 'n'};

}  // namespace

const wchar_t* const kReadFiles[4] = {L"wz.txt", L"xp.wlt", L"fp.dat", L"zp.bmp"};

std::unique_ptr<LibraryFolder> LoadedFolder(const FolderSetup& setup, bool openPort) {
  auto lib = std::make_unique<LibraryFolder>(setup);
  lib->Load();
  // Skipped entirely when no port is wanted; any result but 1 throws, so setup stops before a read
  // is tried.
  if (openPort && lib->Call("RDK_InitComm", kUsbPort) != 1) {
    throw std::runtime_error("the simulated reader's port did not open");
  }
  return lib;
}

int ReadCard(LibraryFolder& lib, const Bytes& fixture, int mode) {
  lib.PutCard(fixture);
  return lib.Call("RDK_Read_Content", mode);
}

void PlaceMarkers(const LibraryFolder& lib) {
  for (const wchar_t* name : kReadFiles) WriteFileBytes(lib.File(name), kMarker);
}

bool HoldsMarker(const LibraryFolder& lib, const std::wstring& name) {
  return ReadFileBytes(lib.File(name)) == kMarker;
}

}  // namespace idmod::test
