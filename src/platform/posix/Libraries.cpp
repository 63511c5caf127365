// Libraries loaded at run time with dlopen and dlsym, and the warning on standard error.
#include <dlfcn.h>

#include <cstdio>

#include "platform/Platform.h"
#include "platform/posix/PosixPaths.h"

namespace idmod {
namespace {

std::wstring LastDlError() {
  const char* error = dlerror();
  return WidePath(error != nullptr ? error : "");
}

}  // namespace

std::wstring LibraryFileName(const std::wstring& stem) { return L"lib" + stem + L".so"; }

// Local binding: the vendor's symbols never resolve another library's, nor ours theirs.
void* OpenLibrary(const std::wstring& path, std::wstring& error) {
  void* library = dlopen(NativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  // dlopen's error names the file and what the system found wrong with it.
  if (library == nullptr) error = LastDlError();
  return library;
}

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void ForgetSymbolError() { dlerror(); }

std::wstring SymbolErrorText() { return LastDlError(); }

void CloseLibrary(void* library) { dlclose(library); }

const bool kLoaderErrorsNameTheFile = true;

// There is no message box on Linux.
void ShowWarning(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

const MissingEntryWarning kMissingEntryWarning = {false, false};

}  // namespace idmod
