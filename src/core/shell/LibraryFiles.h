// Where the library finds what lies beside it: its own folder, the reader module and photo decoder
// bound from there, and the profile files (Idmod.ini, config.ini) it reads and writes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/reader/ModuleLibrary.h"

namespace idmod {

// The folder of the library file itself (not of the host), without a trailing separator. `library`
// is the platform's handle of the loaded library (Windows: its instance handle; Linux: any address
// inside it). Empty when it cannot be learnt.
std::wstring GetLibraryFolder(void* library);

// The reader-module flavours and the photo decoder in `folder`, bound by the shell's loader.
// `showMessages` is consulted at each binding and outlives the result.
std::unique_ptr<ModuleLibrary> MakeReaderModules(const std::wstring& folder,
                                                 const bool* showMessages);

// The entries of one section of a profile file ("name=value" lines under "[section]"), in file
// order, names and values trimmed; empty when the file or section is missing.
std::vector<std::pair<std::wstring, std::wstring>> ReadProfileSection(const std::wstring& path,
                                                                      const std::wstring& section);

// The environment variable `name`; false when it is not set or set to nothing.
bool EnvironmentValue(const std::wstring& name, std::wstring& value);

// Whether option values also take the shell's forms, $NAME, ${NAME} and a leading ~ (Linux).
extern const bool kShellVariableForms;

// The options file read when no Idmod.ini lies beside the library; empty where there is none.
std::wstring SystemOptionsFile();

// Records the last opened port as "[Connection] Port=<port>" in the profile file at `path`,
// keeping its other entries; silent on failure.
void RecordPortInProfile(const std::wstring& path, int port);

// The faces' imaging library, running from a port's open to its close (GDI+ on Windows).
void StartFaceImaging();
void StopFaceImaging();

}  // namespace idmod
