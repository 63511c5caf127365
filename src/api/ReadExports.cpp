#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/ExportGuard.h"
#include "api/Exports.h"
#include "carddata/CardKind.h"
#include "imaging/CardImagePipeline.h"
#include "imaging/PhotoDecoding.h"
#include "reader/AnsiText.h"
#include "reader/BlockFile.h"
#include "reader/TextExportFile.h"
#include "win/MemoryProbe.h"

using namespace idmod;

namespace {

constexpr int kReadModeFull = 1;
constexpr int kReadModeRaw = 2;
constexpr int kReadModeTextAndPhoto = 4;

void WriteModeFiles(int readMode, CardRecord& record, int kind) {
  const LibraryState& state = State();
  switch (readMode) {
    case kReadModeFull:
      WriteTextExport(record, kind, state.TextExportPath);
      if (state.session) RunCardImagePipeline(*state.session, record, kind);
      WriteBlockFile(record.WltData, kWltDataSize, state.PhotoWltPath);
      WriteBlockFile(record.FPData, kFPDataSize, state.FingerprintPath);
      break;
    case kReadModeRaw:
      WriteBlockFile(record.TextRecord, kTextRecordSize, state.TextExportPath);
      WriteBlockFile(record.WltData, kWltDataSize, state.PhotoWltPath);
      WriteBlockFile(record.FPData, kFPDataSize, state.FingerprintPath);
      break;
    case kReadModeTextAndPhoto:
      WriteTextExport(record, kind, state.TextExportPath);
      WriteBlockFile(record.BMPData, kBMPDataSize, state.PhotoBmpPath);
      WriteBlockFile(record.FPData, kFPDataSize, state.FingerprintPath);
      break;
    default:
      break;
  }
}

bool Writable(const void* p, size_t n) { return p != nullptr && HostRangeWritable(p, n); }

}  // namespace

IDMOD_EXPORT RDK_Read_Content(int readMode) {
  return Guarded(99, [&] {
    LibraryState& state = State();
    state.ContentValid = false;
    // Every read, even one that fails, replaces the previous card.
    state.CurrentRecord.reset();
    state.CurrentRecord = std::make_unique<CardRecord>();
    CardRecord& record = *state.CurrentRecord;

    ReaderSession* session = Session();
    int result = session ? session->ReadCard(record) : -3;
    if (result == -2) return 4;
    if (result == -1) return 0;
    if (result != 0) return 99;
    state.ContentValid = true;

    int kind = kResidentCard;
    DetectCardKind(record.TextRecord, &kind);
    WriteModeFiles(readMode, record, kind);
    return 1;
  });
}

IDMOD_EXPORT RDK_Read_FPContent() { return RDK_Read_Content(3); }

IDMOD_EXPORT RDK_GetSAMID(char* buffer) {
  return Guarded(0, [&] {
    char identity[71] = {};
    ReaderSession* session = Session();
    if (session == nullptr || session->SecurityModuleIdentity(identity) != 0) return 0;
    size_t length = strnlen(identity, 70);
    if (!Writable(buffer, length + 1)) return 0;
    std::memcpy(buffer, identity, length);
    buffer[length] = '\0';
    return 1;
  });
}

IDMOD_EXPORT RDK_GetSAMIDU(wchar_t* buffer) {
  return Guarded(0, [&] {
    char identity[71] = {};
    ReaderSession* session = Session();
    if (session == nullptr || session->SecurityModuleIdentity(identity) != 0) return 0;
    std::u16string wide = FromAnsi(identity, strnlen(identity, 70));
    if (!Writable(buffer, (wide.size() + 1) * sizeof(wchar_t))) return 0;
    std::memcpy(buffer, wide.data(), wide.size() * sizeof(wchar_t));
    buffer[wide.size()] = L'\0';
    return 1;
  });
}

IDMOD_EXPORT RDK_Read_SDT(const char* bitmapPath, unsigned char* text, int* textSize,
                          unsigned char* fingerprint, int* fingerprintSize) {
  return Guarded(-1, [&] {
    if (textSize == nullptr || fingerprintSize == nullptr ||
        !HostRangeReadable(textSize, sizeof(int)) ||
        !HostRangeReadable(fingerprintSize, sizeof(int))) {
      return -4;
    }
    if (*textSize < kTextRecordSize || *fingerprintSize < kFPDataSize ||
        !Writable(text, static_cast<size_t>(*textSize)) ||
        !Writable(fingerprint, static_cast<size_t>(*fingerprintSize))) {
      return -4;
    }
    ReaderSession* session = Session();
    if (session == nullptr) return -3;
    std::vector<uint8_t> photo(kWltDataSize, 0);
    int read = session->ReadRawBlocks(text, photo.data(), fingerprint, true);
    if (read != 0) return read;
    std::vector<uint8_t> bitmap(kBMPDataSize, 0);
    if (DecodePhoto(session->Entry(), photo.data(), bitmap.data()) != 1) return -5;
    // Any length of path: the host's text is taken whole, not through a fixed buffer.
    size_t pathLength = 0;
    std::string path =
        HostTextLength(bitmapPath, pathLength) ? std::string(bitmapPath, pathLength) : "";
    WriteBlockFile(bitmap.data(), bitmap.size(), AsWide(FromAnsi(path)));
    return 0;
  });
}

IDMOD_EXPORT GetEquipmentName(char* buffer) {
  return Guarded(0, [&] {
    if (!Writable(buffer, 6)) return 0;
    std::memcpy(buffer, "PQN720", 6);
    return 1;
  });
}

IDMOD_EXPORT DecodeWltData(unsigned char* compressed, unsigned char* bitmap) {
  return Guarded(0, [&] {
    if (!Writable(compressed, kWltDataSize) || !Writable(bitmap, kBMPDataSize)) return 0;
    ReaderSession* session = Session();
    if (session == nullptr) return 0;
    return DecodePhoto(session->Entry(), compressed, bitmap) == 1 ? 1 : 0;
  });
}
