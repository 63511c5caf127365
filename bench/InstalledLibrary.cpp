#include "InstalledLibrary.h"

#include "CardKinds.h"

namespace idmod::bench {
namespace {

constexpr char kMarker[] = "idmod-bench.folder";

}  // namespace

InstalledLibrary::InstalledLibrary(const std::string& folder, const std::string& samplesFolder)
    : folder_(FullPath(folder)) {
  // Only a folder this host laid out before is cleared: the path comes from the command line.
  if (PathExists(folder_) && !FolderIsEmpty(folder_) && !PathExists(File(kMarker))) {
    problem_ = folder_ + " exists and was not laid out by " + Host().program;
    return;
  }
  RemoveTree(folder_);
  MakeFolders(folder_);
  if (!WriteWholeFile(File(kMarker), std::string())) {
    problem_ = "cannot lay out " + folder_;
    return;
  }
  MakeFolders(File("cards"));
  const std::string bin = ExecutableFolder();
  for (const char* library : Host().builtLibraries) {
    const std::string source = bin + Host().separator + library;
    if (!CopyOneFile(source, File(library))) {
      problem_ = "cannot copy " + source;
      return;
    }
  }
  for (const CardKindCase& kind : CardKinds()) {
    const std::string name = std::string(kind.label) + ".card";
    const std::string source = samplesFolder + Host().separator + name;
    if (!CopyOneFile(source, File("cards") + Host().separator + name)) {
      problem_ = "cannot copy the sample card " + source;
      return;
    }
  }
  PutCard(CardKinds()[0].label);
}

InstalledLibrary::~InstalledLibrary() {
  if (portOpen_) Export<NoArgumentFn>("RDK_CloseComm")();
  if (handle_ != nullptr) FreeLoadedLibrary(handle_);
}

bool InstalledLibrary::Open() {
  if (!problem_.empty()) return false;
  handle_ = LoadLibraryAt(LibraryPath());
  if (handle_ == nullptr) {
    const std::string why = LoadProblem();
    problem_ = "cannot load " + LibraryPath() + (why.empty() ? "" : ": " + why);
    return false;
  }
  read_ = Export<ReadContentFn>("RDK_Read_Content");
  const auto initComm = Export<PortFn>("RDK_InitComm");
  if (read_ == nullptr || initComm == nullptr || initComm(kUsbPort) != 1) {
    problem_ = "RDK_InitComm(1001) did not open the simulated reader";
    return false;
  }
  portOpen_ = true;
  return true;
}

}  // namespace idmod::bench
