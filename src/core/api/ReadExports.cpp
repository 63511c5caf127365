// The exports that read the card. RDK_Read_Content, top to bottom: replace the current card with
// a fresh record, have the module deliver the raw blocks, decode the photo and the text fields,
// then write the files of the read mode. Beside it the raw read (RDK_Read_SDT), the photo
// decoder (DecodeWltData) and the security module's identity (RDK_GetSAMID).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/api/ExportGuard.h"
#include "core/api/Exports.h"
#include "core/api/LastError.h"
#include "core/api/PublishedCodes.h"
#include "core/files/OutputFiles.h"
#include "core/imaging/Base64.h"
#include "core/imaging/CardImages.h"
#include "core/kinds/CardKind.h"
#include "core/kinds/TextRecordDecoding.h"
#include "core/memory/MemoryProbe.h"
#include "platform/HostText.h"

namespace idmod {
namespace {

constexpr int kReadModeFull = 1;
constexpr int kReadModeRaw = 2;
constexpr int kReadModeTextAndPhoto = 4;

// The photo and its JPEG and Base64 forms. A photo that does not decode does
// not fail the read: BMPData stays zero and both Base64 fields keep their
// reset value. True when it decoded.
bool DecodePhotoInto(ReaderSession& session, CardRecord& record) {
  if (!session.DecodePhoto(record.WltData, record.BMPData).ok()) return false;
  FillPhotoJpeg(record);
  AssignBase64Text(record.Base64Bmp, record.BMPData, kBMPDataSize);
  return true;
}

// The decoded photo's copy in the temp work folder.
void KeepDecodedPhoto(const uint8_t* bitmap) {
  if (!FileWritesEnabled()) return;
  const std::wstring folder = GetTempWorkFolder();
  if (!folder.empty()) WriteWorkFile(bitmap, kBMPDataSize, folder + L"zp.bmp");
}

// The resident card's appended address: the module's block read as its 8-bit
// text up to its first zero byte; an empty block gives empty text.
ReaderResult ReadAppendedAddress(ReaderSession& session, CardRecord& record) {
  uint8_t message[129] = {};
  const ReaderResult read = session.ReadAppendedMessage(message);
  const char* text = reinterpret_cast<const char*>(message);
  record.NewAppMsg = FromModuleText(text, strnlen(text, 128));
  return read;
}

// Fills a fresh record from the card on the reader. A card that leaves, or a
// reader that stops answering, at any step fails the whole read.
ReaderResult ReadCard(ReaderSession& session, CardRecord& record, bool& photoDecoded) {
  record.Reset();
  ReaderResult read =
      session.ReadRawBlocks(record.TextRecord, record.WltData, record.FPData, false);
  if (!read.ok()) return read;
  photoDecoded = DecodePhotoInto(session, record);
  if (!DetectCardKind(record.TextRecord, &record.Kind)) return {ReaderStatus::NoCardKind};
  if (record.Kind == CardKind::kResident) {
    if (ReaderResult appended = ReadAppendedAddress(session, record); !appended.ok()) {
      return appended;
    }
  }
  DecodeTextRecord(record, record.TextRecord, record.Kind);
  return read;
}

// The files of the read mode, in the output folder; a file that could not be
// written is noted (OutputFiles.h), not reported here.
void WriteModeFiles(int readMode, CardRecord& record, CardKind kind) {
  const LibraryState& state = State();
  // A folder that cannot be made leaves each file to fail, and be noted, on its own.
  const bool writes = readMode == kReadModeFull || readMode == kReadModeRaw ||
                      readMode == kReadModeTextAndPhoto;
  if (writes && FileWritesEnabled()) EnsureOutputFolder();
  switch (readMode) {
    case kReadModeFull:
      WriteTextExport(record, kind, state.TextExportPath);
      if (state.faces) {
        RunCardImagePipeline(state.module, state.outputFolder, record, kind);
      }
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

// The photo decoder's bitmap of a compressed photo; a decoded photo also stays as "zp.bmp" in the
// temp work folder.
ReaderResult DecodeCardPhoto(ReaderSession& session, const uint8_t* compressed, uint8_t* bitmap) {
  ReaderResult decoded = session.DecodePhoto(compressed, bitmap);
  if (decoded.ok()) KeepDecodedPhoto(bitmap);
  return decoded;
}

}  // namespace
}  // namespace idmod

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

int ReadContent(int readMode) {
  LibraryState& state = State();
  ClearLastFailure();
  state.ContentValid = false;
  // Every read, even one that fails, replaces the previous card.
  state.CurrentRecord.reset();
  state.CurrentRecord = std::make_unique<CardRecord>();
  CardRecord& record = *state.CurrentRecord;

  ReaderSession* session = Session();
  bool photoDecoded = false;
  ReaderResult read =
      session ? ReadCard(*session, record, photoDecoded) : ReaderResult{ReaderStatus::NoModule};
  if (!read.ok()) return Publish(Export::ReadContent, read);
  // Only a card read whole leaves its photo in the temp work folder.
  if (photoDecoded) KeepDecodedPhoto(record.BMPData);
  state.ContentValid = true;

  ForgetFileFailures();
  state.facesSkipped = readMode == kReadModeFull && !state.faces;
  WriteModeFiles(readMode, record, record.Kind);
  // The read still succeeds; the host learns of the first lost file from the last error.
  if (!FileFailures().empty()) SetLastFailure(ReaderStatus::FileNotWritten, 0, FileFailures()[0]);
  return Publish(Export::ReadContent, read);
}

}  // namespace

IDMOD_EXPORT RDK_Read_Content(int readMode) {
  return Guarded(ExportCall("RDK_Read_Content", {"readMode", readMode}), 99,
                 [&] { return ReadContent(readMode); });
}

IDMOD_EXPORT RDK_Read_FPContent() {
  return Guarded(ExportCall("RDK_Read_FPContent"), 99, [] { return ReadContent(3); });
}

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
