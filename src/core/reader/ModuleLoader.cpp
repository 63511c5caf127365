#include "core/reader/ModuleLoader.h"

#include "platform/HostText.h"
#include "platform/Platform.h"

namespace idmod {
namespace {

const wchar_t* Stem(ModuleFlavour flavour) {
  return flavour == ModuleFlavour::Serial ? L"sdtapi_D" : L"sdtapi_U";
}

void* Lookup(void* context, ModuleSource source, const char* name) {
  auto* modules = static_cast<void**>(context);
  void* module = modules[source == ModuleSource::Reader ? 0 : 1];
  return module ? LibrarySymbol(module, name) : nullptr;
}

std::wstring Widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

ModuleLoader::ModuleLoader(std::wstring folder, const bool* showMessages)
    : folder_(std::move(folder)), showMessages_(showMessages) {}

ModuleLoader::~ModuleLoader() { Unload(); }

const ModuleEntryPoints& ModuleLoader::Entry() const { return entry_; }

std::wstring ModuleLoader::FailureDescription() const { return failure_; }

bool ModuleLoader::Load(ModuleFlavour flavour) {
  const std::wstring readerPath = JoinPath(folder_, LibraryFileName(Stem(flavour)));
  const std::wstring photoPath = JoinPath(folder_, LibraryFileName(L"WltRS"));
  if (!reader_) {
    readerError_.clear();
    reader_.reset(OpenLibrary(readerPath, readerError_));
  }
  if (!photo_) {
    photoError_.clear();
    photo_.reset(OpenLibrary(photoPath, photoError_));
  }
  void* modules[2] = {reader_.get(), photo_.get()};
  MissingEntryPoint missing;
  ForgetSymbolError();
  if (BindEntryPoints(&Lookup, modules, entry_, missing)) {
    failure_.clear();
    reported_.clear();
    return true;
  }
  const std::wstring symbolError = SymbolErrorText();
  const bool fromReader = missing.source == ModuleSource::Reader;
  // Windows' words for an error name no file: the description names it first.
  const std::wstring file =
      kLoaderErrorsNameTheFile ? std::wstring() : (fromReader ? readerPath : photoPath) + L": ";
  if (!(fromReader ? reader_ : photo_)) {
    failure_ = file + (fromReader ? readerError_ : photoError_);
  } else {
    std::string names = missing.name;
    if (missing.fallback != nullptr) names += std::string(" or ") + missing.fallback;
    failure_ = file + L"no entry point " + Widened(names) + L": " + symbolError;
  }
  const std::string warning =
      std::string("Could not get ") +
      (kMissingEntryWarning.catalogueNames ? missing.messageName : missing.name) + " address!";
  if ((showMessages_ == nullptr || *showMessages_) &&
      (kMissingEntryWarning.everyTime || warning != reported_)) {
    ShowWarning(warning);
    reported_ = warning;
  }
  return false;
}

void ModuleLoader::Unload() {
  entry_ = ModuleEntryPoints{};
  reader_.reset();
  photo_.reset();
}

std::unique_ptr<ModuleLibrary> MakeReaderModules(const std::wstring& folder,
                                                 const bool* showMessages) {
  return std::make_unique<ModuleLoader>(folder, showMessages);
}

}  // namespace idmod
