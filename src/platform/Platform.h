// What the portable core asks of the operating system, and nothing more. src/platform/win
// (Idmod.dll) and src/platform/posix (libidmod.so) each implement these primitives; every decision
// above them (which file is written when, rotation of the log, the loader's message, the checks of
// a host's memory) is made once in src/core. Text conversions are in HostText.h beside this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace idmod {

// Files and folders.

// Removes the file; true when it is gone afterwards (also when there was none).
bool RemoveFileIfPresent(const std::wstring& path);
bool IsFolder(const std::wstring& path);
// Whether anything (file, folder, ...) has that name.
bool PathExists(const std::wstring& path);
// Creates one folder whose parent exists; the result is judged by IsFolder.
void MakeOneFolder(const std::wstring& path);

// Whether others may open a file while the library writes it (Windows share modes; Linux has none).
enum class FileSharing { kNone, kReadWrite };

// Replaces the content of the file at `path` with `count` bytes, by the platform's rules for files
// of card data: on Windows a file that cannot be opened for overwriting is deleted and created
// anew; on Linux a missing file is created 0600, this user's own plain file is emptied (a second
// name of it, or one that cannot be opened, replaced by a new file), and a link, device, FIFO or
// another user's file at the name is neither followed nor reused nor deleted. False when no file
// could be opened.
bool ReplaceFileContent(const std::wstring& path, const void* bytes, size_t count,
                        FileSharing sharing);

// Replaces the library's own work file at `path` (in the temp work folder) with `count` bytes; on
// Linux only inside this user's own folder and never through a link. False when it could not be
// opened.
bool ReplaceWorkFile(const std::wstring& path, const void* bytes, size_t count);

// The folder of the library file itself (not of the host), without a trailing separator. `library`
// is the platform's handle of the loaded library (Windows: its instance handle; Linux: any address
// inside it). Empty when it cannot be learnt.
std::wstring GetLibraryFolder(void* library);

// The user's temporary folder: GetTempPathW on Windows (empty when it cannot be named), $TMPDIR or
// /tmp on Linux; without a trailing separator on Linux.
std::wstring UserTempFolder();
// Makes `folder` (no trailing separator) when missing; true when the library may put its files
// there: always on Windows, on Linux only when it is this user's own directory, no symbolic link,
// and closed to others.
bool MakePrivateFolder(const std::wstring& folder);

// Profile files and the environment.

// The entries of one section of a profile file ("name=value" lines under "[section]"), in file
// order, names and values trimmed; empty when the file or section is missing.
std::vector<std::pair<std::wstring, std::wstring>> ReadProfileSection(const std::wstring& path,
                                                                      const std::wstring& section);
// Records the last opened port as "[Connection] Port=<port>" in the profile file at `path`,
// keeping its other entries; silent on failure.
void RecordPortInProfile(const std::wstring& path, int port);
// The environment variable `name`; false when it is not set or set to nothing.
bool EnvironmentValue(const std::wstring& name, std::wstring& value);
// Whether option values also take the shell's forms, $NAME, ${NAME} and a leading ~ (Linux).
extern const bool kShellVariableForms;
// The options file read when no Idmod.ini lies beside the library; empty where there is none.
std::wstring SystemOptionsFile();

// Libraries loaded at run time.

// The file name of the library `stem` ("sdtapi_U"): "sdtapi_U.dll" on Windows, "libsdtapi_U.so"
// on Linux.
std::wstring LibraryFileName(const std::wstring& stem);
// Loads the library at `path`, with its symbols kept to itself; null when it did not load, and
// `error` then holds the system's words for why.
void* OpenLibrary(const std::wstring& path, std::wstring& error);
void* LibrarySymbol(void* library, const char* name);
// Before a series of LibrarySymbol calls: only their own failures count in SymbolErrorText.
void ForgetSymbolError();
// The system's words for the last failed LibrarySymbol.
std::wstring SymbolErrorText();
void CloseLibrary(void* library);
// Whether the system's words for a failed load or lookup already name the file (dlerror does;
// Windows' error texts do not).
extern const bool kLoaderErrorsNameTheFile;

// A warning for a person at the host: a message box on Windows, one line on standard error on
// Linux.
void ShowWarning(const std::string& text);
// How the missing entry point is warned of: Windows shows the catalogue's message box at every
// failed binding, naming the entry point as the catalogue does; Linux names it as the library
// exports it and prints the same line no second time running.
struct MissingEntryWarning {
  bool catalogueNames;
  bool everyTime;
};
extern const MissingEntryWarning kMissingEntryWarning;

// The faces' imaging library, running from a port's open to its close (GDI+ on Windows).
void StartFaceImaging();
void StopFaceImaging();

// Memory of the process, described without touching it.

enum class RegionAccess { kNone, kRead, kReadWrite };

struct MemoryRegion {
  uintptr_t base = 0;
  // 0 when nothing could be learnt about the address.
  size_t size = 0;
  RegionAccess access = RegionAccess::kNone;
};

// The region that holds `address` (VirtualQuery; on Linux the kernel's mapping query or list).
MemoryRegion QueryMemoryRegion(uintptr_t address);
// Whether the whole range lies in the calling thread's stack as it was mapped read-write when the
// thread first asked (Linux), so that it is usable without a query; the one thing not seen is a
// page of it that the host itself later protected. Never on Windows, where the region query itself
// answers for the stack from the thread's information block.
bool RangeOnCallingThreadStack(const void* start, size_t length);
// How the region query answers: for one address at a time, from the whole mapping list (whose cost
// grows with the process's mappings), or not at all.
enum class RegionQuery { kPerAddress, kWholeList, kNone };
RegionQuery MemoryRegionQuery();
// The kernel's copy of a range (Linux: through a pipe, and for writability process_vm_writev of
// its own bytes back onto it): usable, refused (memory that cannot be read or written), or
// unavailable on this system (always on Windows).
enum class KernelCopy { kUsable, kRefused, kUnavailable };
KernelCopy CopyRangeThroughKernel(const void* start, size_t length, bool write);
size_t MemoryPageSize();

// The lock, threads and clocks.

// The process-wide lock that serialises every export (recursive). Initialised at load (Windows:
// process attach), deleted at an explicit unload.
void InitExportLock();
void DeleteExportLock();
void EnterExportLock();
void LeaveExportLock();
// The calling thread's identity, which keys its last error.
unsigned long CurrentThreadId();
// A wait on the calling thread, and a clock for deadlines that no change of the system time moves.
void SleepMilliseconds(unsigned int milliseconds);
unsigned long long MonotonicMilliseconds();

struct UtcTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};
UtcTime CurrentUtcTime();

// Files appended to (the call log).

// The platform's open file, closed when the pointer goes.
struct AppendFile;
struct AppendFileClose {
  void operator()(AppendFile* file) const;
};
using AppendFilePtr = std::unique_ptr<AppendFile, AppendFileClose>;

// Opens `path` for appending, created when missing and never through a link planted at the name
// (nor a folder); `created` says whether this open made the file, `size` is its length.
AppendFilePtr OpenAppendFile(const std::wstring& path, bool& created, size_t& size);
// The bytes the file took (0 when the write failed).
size_t AppendToFile(AppendFile& file, const std::string& bytes);
// Which file an open file is, so that a name can be checked to still hold it.
struct FileIdentity {
  bool known = false;
  uint64_t device = 0;
  uint64_t index = 0;
};
FileIdentity IdentityOf(AppendFile& file);
// Renames `from` to `to`, replacing a file there; false when it could not be done.
bool MoveFileReplacing(const std::wstring& from, const std::wstring& to);
// What is at a name that is to be emptied.
enum class NamedFile { kEmptied, kMissing, kKept };
// Empties the plain file at `path` (never through a link) when it is the file `identity` names;
// null `identity`: never emptied. kMissing when nothing has the name.
NamedFile EmptyFileIfSame(const std::wstring& path, const FileIdentity* identity);
// The end of a line in the library's own text files: CR LF on Windows, LF elsewhere.
extern const char kLineEnd[];

}  // namespace idmod
