// The per-read card record: raw blocks from the reader module, the decoded
// fields, the photo in its three forms and the Base64 texts of the pipeline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kinds/CardKind.h"

namespace idmod {

constexpr int kTextRecordSize = 256;
constexpr int kWltDataSize = 1024;
constexpr int kFPDataSize = 1024;
constexpr int kBMPDataSize = 38862;  // 102 x 126 x 24-bit bitmap file image
constexpr int kJpgDataSize = 38862;

// One face of the card as a mode-1 read drew it: the bytes of its bitmap file and of its JPEG
// file, each empty when that form did not come out.
struct FaceImage {
  std::vector<uint8_t> bitmap;
  std::vector<uint8_t> jpeg;
};

struct CardRecord {
  // Detected once, from the kind byte, when the read decodes the text record; everything after
  // the read (faces, text export, accessors) takes the kind from here.
  CardKind Kind;
  std::u16string PeopleName;
  int32_t SexCode;
  std::u16string PeopleSex;
  std::u16string PeopleNation;
  int32_t NationCode;
  std::u16string PeopleBirthday;
  std::u16string PeopleAddress;
  std::u16string PeopleIDCode;
  std::u16string Department;
  std::u16string StartDate;
  std::u16string EndDate;
  std::u16string Base64Jpg;
  std::u16string Base64Bmp;
  std::u16string NewAppMsg;
  std::u16string Base64Front;
  std::u16string Base64Back;
  uint8_t TextRecord[kTextRecordSize];
  uint8_t WltData[kWltDataSize];
  uint8_t FPData[kFPDataSize];
  uint8_t BMPData[kBMPDataSize];
  uint8_t JpgData[kJpgDataSize];
  int32_t JpgLength;
  std::u16string NationalityCode;
  std::u16string ChineseName;
  std::u16string CertVersion;
  int32_t IssuesNum;
  std::u16string PassCheckID;
  std::u16string OldIDCardNumber;
  std::u16string StandbyEName;
  // Kept in memory so that a host can take the faces without their files.
  FaceImage FrontFace;
  FaceImage BackFace;

  CardRecord() { Reset(); }
  // Every text field back to one space, SexCode -1, the other integers 0,
  // every buffer zero, no faces, the resident card's kind (what an all-zero
  // text record is): a reset record is indistinguishable from a new one.
  void Reset();
};

}  // namespace idmod
