// A library folder as a host installs it, with Idmod.dll loaded, the
// reader's port open, and the four files a read may leave beside it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "HostText.h"
#include "LibraryFolder.h"

namespace idmod::test {

constexpr int kUsbPort = 1001;

// Loaded from a fresh folder; the port is opened (which also starts GDI+)
// unless `openPort` is false.
std::unique_ptr<LibraryFolder> LoadedFolder(const FolderSetup& setup = FolderSetup(),
                                            bool openPort = true);
// One loaded folder for every case of a test suite (a fresh folder per case
// would start the modules anew each time); each suite gets its own. A suite
// that needs a card read first declares its own static ReadFirstCard().
template <class Suite, class Base = ::testing::Test>
class SharedFolder : public Base {
 protected:
  static void SetUpTestSuite() {
    lib_ = LoadedFolder().release();
    Suite::ReadFirstCard();
  }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  static void ReadFirstCard() {}
  static inline LibraryFolder* lib_ = nullptr;
};

// Puts the card on the reader and reads it in the mode.
int ReadCard(LibraryFolder& lib, const Bytes& fixture, int mode);

// The files a read writes in the library folder.
extern const wchar_t* const kReadFiles[4];
// Marks each of them with content no read can produce, so a test can tell
// which ones a read rewrote, deleted or left alone.
void PlaceMarkers(const LibraryFolder& lib);
bool HoldsMarker(const LibraryFolder& lib, const std::wstring& name);

}  // namespace idmod::test
