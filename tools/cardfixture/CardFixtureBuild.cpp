/*
 * Assembles one card fixture from a parsed description in a fixed order: text record, photo,
 * fingerprint, appended address. Each step fills a local fixture and report, and the first one
 * that fails sets the error text and ends the build. The caller's fixture and report are assigned
 * only after the last step, so a failed build leaves both as they were.
 */
#include "CardFixtureBuild.h"

#include "FileBytes.h"
#include "ImageFile.h"
#include "PhotoEncoder.h"
#include "SyntheticFingerprint.h"
#include "TextEncoding.h"
#include "TextRecordBuilder.h"

namespace idmod::cardfixture {
namespace {

std::string Resolve(const std::string& baseFolder, const std::string& path) {
  // Only a leading slash counts as absolute. With the folder "cards", "face.png" becomes
  // "cards/face.png", while "/tmp/face.png" stays as it is.
  if (path.empty() || path.front() == '/' || baseFolder.empty()) return path;
  return baseFolder + "/" + path;
}

// Without a photo source this succeeds at once and leaves the block empty and the quality at 0. A
// drawn and a loaded picture both go through the same encoder.
bool BuildPhoto(const PhotoSource& source, const std::string& baseFolder, sim::CardFixture& out,
                CardBuildReport& report, std::string& error) {
  RgbImage picture;
  switch (source.type) {
    case PhotoSource::Type::kNone:
      return true;
    case PhotoSource::Type::kPortrait:
      picture = DrawPortrait(source.seed, source.background);
      break;
    case PhotoSource::Type::kFile:
      if (!LoadPhotoPicture(Resolve(baseFolder, source.path), picture, error)) return false;
      break;
  }
  EncodedPhoto photo;
  if (!EncodePhoto(picture, photo)) {
    error = "the photo does not fit into 1024 bytes";
    return false;
  }
  out.wlt = std::move(photo.block);
  report.photoQuality = photo.quality;
  // The block has been moved out of the local photo by now, so its size is taken from the fixture.
  report.photoSize = out.wlt.size();
  return true;
}

bool BuildFingerprint(const CardDescription& description, const std::string& baseFolder,
                      sim::CardFixture& out, std::string& error) {
  const FingerprintSource& source = description.fingerprint;
  switch (source.type) {
    case FingerprintSource::Type::kNone:
      out.hasFingerprint = false;
      return true;
    case FingerprintSource::Type::kSynthetic:
      out.fingerprint = SyntheticFingerprint(description.holderNumber);
      out.hasFingerprint = true;
      return true;
    // The size limit is an upper bound only: a file shorter than a full block is accepted and
    // stored at its own length.
    case FingerprintSource::Type::kFile:
      if (!ReadFileBytes(Resolve(baseFolder, source.path), kFingerprintBlockSize,
                         out.fingerprint)) {
        error = source.path + ": cannot read a fingerprint block of at most 1024 bytes";
        return false;
      }
      out.hasFingerprint = true;
      return true;
  }
  return false;
}

}  // namespace

bool BuildCardFixture(const CardDescription& description, const std::string& baseFolder,
                      sim::CardFixture& out, CardBuildReport& report, std::string& error) {
  sim::CardFixture fixture;
  CardBuildReport built;
  TextRecordBuilder record(description.kind);
  for (const auto& [field, value] : description.fields) record.Set(field, value);
  for (const RawBytes& raw : description.raw) {
    if (!record.SetRaw(raw.offset, raw.bytes)) {
      error = "raw bytes run past the text record";
      return false;
    }
  }
  fixture.text = record.Build();
  if (!BuildPhoto(description.photo, baseFolder, fixture, built, error)) return false;
  if (!BuildFingerprint(description, baseFolder, fixture, error)) return false;
  if (!description.appendedAddress.empty()) {
    if (!Utf8ToGbk(description.appendedAddress, fixture.appendedAddress)) {
      error = "AppendedAddress holds characters that GBK cannot represent";
      return false;
    }
    // The limit counts GBK bytes, so it can be tested only after the conversion. A Chinese
    // character usually takes three bytes in UTF-8 and two in GBK: 63 of them make 126 bytes and
    // fit, 64 make 128 and do not.
    if (fixture.appendedAddress.size() > kAppendedAddressMaxBytes) {
      error = "AppendedAddress is " + std::to_string(fixture.appendedAddress.size()) +
              " bytes in GBK, at most 127 fit";
      return false;
    }
  }
  out = std::move(fixture);
  report = built;
  return true;
}

}  // namespace idmod::cardfixture
