#include <cstring>
#include <string>
#include <vector>

#include "core/api/ExportGuard.h"
#include "core/api/Exports.h"
#include "core/api/LastError.h"
#include "core/api/PublishedCodes.h"
#include "core/api/ReadTransaction.h"
#include "platform/HostText.h"
#include "core/memory/MemoryProbe.h"
#include "core/files/OutputFiles.h"

using namespace idmod;

namespace {

// A host range the export writes; an unusable one becomes the last error BadBuffer.
bool Writable(const void* p, size_t n) {
  if (p != nullptr && HostRangeWritable(p, n)) return true;
  SetLastFailure(ReaderStatus::BadBuffer);
  return false;
}

// The security module's identity as 8-bit text, or a refusal.
ReaderResult SecurityModuleIdentity(std::string& identity) {
  char buffer[71] = {};
  ReaderSession* session = Session();
  ReaderResult result =
      session ? session->SecurityModuleIdentity(buffer) : ReaderResult{ReaderStatus::NoModule};
  if (result.ok()) identity.assign(buffer, strnlen(buffer, 70));
  return result;
}

}  // namespace

IDMOD_EXPORT RDK_GetSAMID(char* buffer) {
  return Guarded(ExportCall("RDK_GetSAMID"), 0, [&] {
    std::string identity;
    ReaderResult result = SecurityModuleIdentity(identity);
    if (!result.ok()) return Publish(Export::GetSAMID, result);
    if (!Writable(buffer, identity.size() + 1)) return 0;
    std::memcpy(buffer, identity.c_str(), identity.size() + 1);
    return Publish(Export::GetSAMID, result);
  });
}

IDMOD_EXPORT RDK_GetSAMIDU(IDMOD_WCHAR* buffer) {
  return Guarded(ExportCall("RDK_GetSAMIDU"), 0, [&] {
    std::string identity;
    ReaderResult result = SecurityModuleIdentity(identity);
    if (!result.ok()) return Publish(Export::GetSAMID, result);
    std::u16string wide = FromAnsi(identity);
    if (!Writable(buffer, (wide.size() + 1) * sizeof(IDMOD_WCHAR))) return 0;
    std::memcpy(buffer, wide.data(), wide.size() * sizeof(IDMOD_WCHAR));
    buffer[wide.size()] = 0;
    return Publish(Export::GetSAMID, result);
  });
}

IDMOD_EXPORT RDK_Read_SDT(const char* bitmapPath, unsigned char* text, int* textSize,
                          unsigned char* fingerprint, int* fingerprintSize) {
  return Guarded(ExportCall("RDK_Read_SDT"), -1, [&] {
    const ReaderResult badBuffer{ReaderStatus::BadBuffer};
    if (textSize == nullptr || fingerprintSize == nullptr ||
        !HostRangeReadable(textSize, sizeof(int)) ||
        !HostRangeReadable(fingerprintSize, sizeof(int))) {
      return Publish(Export::ReadSDT, badBuffer);
    }
    if (*textSize < kTextRecordSize || *fingerprintSize < kFPDataSize ||
        !Writable(text, static_cast<size_t>(*textSize)) ||
        !Writable(fingerprint, static_cast<size_t>(*fingerprintSize))) {
      return Publish(Export::ReadSDT, badBuffer);
    }
    ReaderSession* session = Session();
    if (session == nullptr) return Publish(Export::ReadSDT, {ReaderStatus::NoModule});
    std::vector<uint8_t> photo(kWltDataSize, 0);
    ReaderResult read = session->ReadRawBlocks(text, photo.data(), fingerprint, true);
    if (!read.ok()) return Publish(Export::ReadSDT, read);
    std::vector<uint8_t> bitmap(kBMPDataSize, 0);
    ReaderResult decoded = DecodeCardPhoto(*session, photo.data(), bitmap.data());
    if (!decoded.ok()) return Publish(Export::ReadSDT, decoded);
    // Any length of path: the host's text is taken whole, not through a fixed buffer.
    size_t pathLength = 0;
    std::string path =
        HostTextLength(bitmapPath, pathLength) ? std::string(bitmapPath, pathLength) : "";
    // The photo file at the host's own path is the host's to keep: Idmod_DeleteOutputFiles
    // leaves it, unless a read also wrote that file.
    const std::wstring hostPath = PathFromHostText(path.data(), path.size());
    const bool writtenBefore = WrittenFiles().count(hostPath) != 0;
    WriteBlockFile(bitmap.data(), bitmap.size(), hostPath);
    if (!writtenBefore) ForgetWrittenFile(hostPath);
    return Publish(Export::ReadSDT, decoded);
  });
}

IDMOD_EXPORT GetEquipmentName(char* buffer) {
  return Guarded(ExportCall("GetEquipmentName"), 0, [&] {
    if (!Writable(buffer, 6)) return 0;
    std::memcpy(buffer, "PQN720", 6);
    return 1;
  });
}

IDMOD_EXPORT DecodeWltData(unsigned char* compressed, unsigned char* bitmap) {
  return Guarded(ExportCall("DecodeWltData"), 0, [&] {
    if (!Writable(compressed, kWltDataSize) || !Writable(bitmap, kBMPDataSize)) return 0;
    ReaderSession* session = Session();
    if (session == nullptr) {
      SetLastFailure(ReaderStatus::NoModule);
      return 0;
    }
    return Publish(Export::DecodeWltData, DecodeCardPhoto(*session, compressed, bitmap));
  });
}
