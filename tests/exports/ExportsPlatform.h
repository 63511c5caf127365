// What ExportsHost.cpp asks of the platform: ExportsHostPosix.cpp and ExportsHostWin.cpp.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace idmod::exports::platform {

// The build's folder of libraries and test programs.
std::filesystem::path BuildBinFolder();
int ProcessId();
// Called once before the first folder is made.
void PrepareProcess();
void* OpenLibrary(const std::filesystem::path& file);
std::string LibraryError();
void* FindSymbol(void* library, const char* name);
void CloseLibrary(void* library);
std::optional<std::string> GetVariable(const char* name);
size_t PageSize();
// `bytes` (whole pages) of fresh read-write memory, and their end.
char* MapPages(size_t bytes);
void ProtectPages(char* at, size_t bytes, int access);  // an exports::Access
void UnmapPages(char* at, size_t bytes);
// Removes the folder and everything in it, however deep its paths run.
void RemoveTree(const std::filesystem::path& folder);
// Points the user's temporary folder (TMP and TEMP, or TMPDIR) at `folder`.
void SetUserTempFolder(const std::filesystem::path& folder);
bool WriteReaderSetting(const std::filesystem::path& folder, const char* section, const char* key,
                        const char* value);

}  // namespace idmod::exports::platform
