/*
 * Names the exports that deliver card fields and checks that, with no valid card, they refuse and
 * leave the caller's memory alone. The accessor table is flattened once into a list of names,
 * joined by four exports that stand outside its 8-bit and wide pairs, and the check walks that
 * list by name. The host's library must be loaded first, since a name that cannot be resolved ends
 * the check with an exception.
 */
#include "CardExports.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace idmod::exports {

// The wide name must be set in each row: CardBufferExports turns it into a string without a null
// check and skips only a null 8-bit name.
const std::vector<AccessorPair> kTextAccessors = {
    {"GetPeopleName", "GetPeopleNameU", "PeopleName"},
    {"GetPeopleSex", "GetPeopleSexU", nullptr},
    {"GetPeopleNation", "GetPeopleNationU", nullptr},
    {"GetPeopleBirthday", "GetPeopleBirthdayU", "PeopleBirthday"},
    {"GetPeopleAddress", "GetPeopleAddressU", "PeopleAddress"},
    {"GetPeopleIDCode", "GetPeopleIDCodeU", "PeopleIDCode"},
    {"GetDepartment", "GetDepartmentU", "Department"},
    {"GetStartDate", "GetStartDateU", "StartDate"},
    {"GetEndDate", "GetEndDateU", "EndDate"},
    {"GetNationCode", "GetNationCodeU", nullptr},
    {"GetPeopleChineseName", "GetPeopleChineseNameU", nullptr},
    {"GetPeopleCertVersion", "GetPeopleCertVersionU", nullptr},
    {"GetNewAppMsg", "GetNewAppMsgU", "AppendedAddress"},
    {"GetCertType", "GetCertTypeU", nullptr},
    {"GetPassCheckID", "GetPassCheckIDU", nullptr},
    {"GetOldIDCardNumber", "GetOldIDCardNumberU", nullptr},
    {"GetStandbyEName", "GetStandbyENameU", nullptr},
    {"Getbase64BMPData", "Getbase64BMPDataU", nullptr},
    {"Getbase64JpgData", "Getbase64JpgDataU", nullptr},
    {"Getbase64backBMPData", "Getbase64backBMPDataU", nullptr},
    {nullptr, "Getbase64FrontBMPDataU", nullptr},
};

const std::vector<std::string>& CardBufferExports() {
  // Built on the first call and kept for the process. A call from another file's static
  // initializer could come before kTextAccessors is filled and freeze an incomplete list.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const AccessorPair& pair : kTextAccessors) {
      if (pair.eightBit != nullptr) all.push_back(pair.eightBit);
      all.push_back(pair.wide);
    }
    for (const char* name : {"GetBMPData", "GetJpgData", "GetFPDate", "GetWltData"}) {
      all.push_back(name);
    }
    return all;
  }();
  return names;
}

void ExpectNoCardDelivered(const HostFolder& folder) {
  constexpr unsigned char kFill = 0xCC;
  using BufferExport = int(IDMOD_CALL*)(void*, int*);
  for (const std::string& name : CardBufferExports()) {
    // Room for the photo bitmap, or for a face's text, so only the missing card can be the reason.
    const int room = name.rfind("Getbase64", 0) == 0 ? IDMOD_BASE64_FACE_SIZE_U : 40000;
    std::vector<unsigned char> buffer(static_cast<size_t>(room), kFill);
    int size = room;
    EXPECT_EQ(0, folder.Export<BufferExport>(name.c_str())(buffer.data(), &size)) << name;
    EXPECT_EQ(room, size) << name;
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return b == kFill; }))
        << name;
  }
  // One pattern serves three calls in a row, so a write by any of them shows in the single
  // comparison after the last.
  int value = 0x5A5A5A5A;
  int size = 4;
  EXPECT_EQ(0, IDMOD_FN(folder, GetSexCode)(&value, &size));
  EXPECT_EQ(0, IDMOD_FN(folder, GetIssuesNum)(&value));
  EXPECT_EQ(0, IDMOD_FN(folder, GetIssuesNumU)(&value));
  EXPECT_EQ(0x5A5A5A5A, value);
  EXPECT_EQ(4, size);
  std::vector<unsigned char> face(1 << 21);
  size = static_cast<int>(face.size());
  EXPECT_EQ(0, IDMOD_FN(folder, Idmod_GetFaceImage)(0, 1, face.data(), &size));
}

}  // namespace idmod::exports
