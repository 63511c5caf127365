// A reader module made of plain functions: it records every call with the
// flavour that received it, answers with scripted codes, and can lack any
// entry point or a whole flavour. The reader session's protocol rules run
// against it in milliseconds.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/reader/ModuleLibrary.h"

namespace idmod::test {

class FakeModule : public ModuleLibrary {
 public:
  FakeModule();
  ~FakeModule() override;

  bool Load(ModuleFlavour flavour) override;
  void Unload() override;
  const ModuleEntryPoints& Entry() const override { return entry_; }

  // What the tests set up before the session binds.
  std::set<ModuleFlavour> missingFlavours;
  std::set<std::string> missingEntries;  // e.g. "SDT_ReadBaseFPMsg"
  std::map<std::string, int> results;    // forced results by entry point name
  int position = 1;                      // what SDT_CardInPosition reports
  // The ports with a reader; SDT_OpenPort answers 1 for the others. Unset:
  // every port has one.
  std::optional<std::set<int>> readerPorts;

  // "U SDT_OpenPort 1001", "load D", "unload", ...
  std::vector<std::string> calls;

  // Used by the fake entry points.
  static FakeModule* current;
  int Answer(const std::string& entry, int success);
  void Record(const std::string& entry, const std::string& args = "");

 private:
  bool loaded_ = false;
  ModuleFlavour flavour_ = ModuleFlavour::Usb;
  ModuleEntryPoints entry_;
};

}  // namespace idmod::test
