// The reader vendor's module library and the photo decoder library as the
// reader session sees them: loaded by flavour, bound to the entry-point
// table, unloaded. ModuleLoader implements it over the platform's library
// primitives; tests implement it with fake entry points.
#pragma once

#include <string>

#include "core/reader/ModuleEntryPoints.h"

namespace idmod {

// The two flavours of the reader module: "U" serves USB ports, "D" serial ones.
enum class ModuleFlavour { Usb, Serial };

class ModuleLibrary {
 public:
  virtual ~ModuleLibrary() = default;
  // Loads the reader module of `flavour` and the photo decoder, each only if
  // not loaded yet, and binds the entry points. At the first missing required
  // entry point it reports it and fails; what was bound before stays bound.
  virtual bool Load(ModuleFlavour flavour) = 0;
  // Forgets every entry point, then frees both libraries.
  virtual void Unload() = 0;
  // The bound entry points: one table for the library's whole life, filled by Load and emptied
  // by Unload, so a caller may keep the reference.
  virtual const ModuleEntryPoints& Entry() const = 0;
  // Why the last Load failed (the file that did not load and the system's
  // error, or the entry point it lacks); empty after a Load that succeeded.
  virtual std::wstring FailureDescription() const { return {}; }
};

}  // namespace idmod
