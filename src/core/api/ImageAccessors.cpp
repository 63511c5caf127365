#include "core/api/BufferContract.h"
#include "core/api/ExportGuard.h"
#include "core/api/Exports.h"

using namespace idmod;

IDMOD_EXPORT GetBMPData(unsigned char* buffer, int* size) {
  return Guarded(ExportCall("GetBMPData"), 0, [&] {
    if (!AccessorBuffer(buffer, size)) return 0;
    const CardRecord* record = ValidRecord();
    return record ? DeliverBytes(buffer, size, record->BMPData, kBMPDataSize) : 0;
  });
}

IDMOD_EXPORT GetFPDate(unsigned char* buffer, int* size) {
  return Guarded(ExportCall("GetFPDate"), 0, [&] {
    if (!AccessorBuffer(buffer, size)) return 0;
    const CardRecord* record = ValidRecord();
    return record ? DeliverBytes(buffer, size, record->FPData, kFPDataSize) : 0;
  });
}

IDMOD_EXPORT GetJpgData(unsigned char* buffer, int* size) {
  return Guarded(ExportCall("GetJpgData"), 0, [&] {
    if (!AccessorBuffer(buffer, size)) return 0;
    const CardRecord* record = ValidRecord();
    // No JPEG was made for a card whose photo did not decode.
    if (record == nullptr) return 0;
    if (record->JpgLength <= 0) {
      SetLastFailure(ReaderStatus::PhotoNotDecoded);
      return 0;
    }
    return DeliverBytes(buffer, size, record->JpgData, static_cast<size_t>(record->JpgLength));
  });
}

// The size int is left as the host set it.
IDMOD_EXPORT GetWltData(unsigned char* buffer, int* size) {
  return Guarded(ExportCall("GetWltData"), 0, [&] {
    if (!AccessorBuffer(buffer, size)) return 0;
    const CardRecord* record = ValidRecord();
    if (record == nullptr) return 0;
    if (*size < kWltDataSize) {
      SetLastFailure(ReaderStatus::BadBuffer, 0,
                     L"needs " + std::to_wstring(kWltDataSize) + L" bytes");
      return 0;
    }
    std::memcpy(buffer, record->WltData, kWltDataSize);
    return 1;
  });
}
