/*
 * Describes sample cards twice over: as field values that are encoded into the bytes a simulated
 * reader serves, and as the results expected after a read. The values pass through TextRecordOf
 * into FixtureOf, which adds photo, fingerprint and appended address, and FixtureBytes serializes
 * the whole. ExpectedTextExport works from the expected fields instead, so the two halves of a
 * card must be changed together. The cards are built once and shared as constants.
 */
#include "TestCards.h"

#include <stdexcept>

#include "LibraryFolder.h"

namespace idmod::test {
namespace {

using cardfixture::TextField;

// Size of the photo block after padding and of the generated fingerprint.
constexpr size_t kBlockSize = 1024;

// The codes on the card and the delivered texts differ: sex 1 becomes 男 and nation 01 becomes 汉,
// while the nation code itself is expected as "1", without its leading zero. This is the one card
// with an appended address, which is expected back as NewAppMsg.
TestCard Resident() {
  TestCard c;
  c.label = "Resident";
  c.kind = Kind::kResident;
  c.values = {{TextField::kPeopleName, L"陈思远"},
              {TextField::kSexCode, L"1"},
              {TextField::kNationCode, L"01"},
              {TextField::kPeopleBirthday, L"19870623"},
              {TextField::kPeopleAddress,
               L"江川省临河市清源区望湖街道翠柳巷十七号锦绣花园三栋二单元一〇二室"},
              {TextField::kPeopleIDCode, L"361102198706230359"},
              {TextField::kDepartment, L"临河市公安局清源分局"},
              {TextField::kStartDate, L"20160815"},
              {TextField::kEndDate, L"20360815"}};
  c.photoSample = L"resident";
  c.appendedAddress = L"江川省临河市清源区湖滨路八十八号";
  ExpectedFields& e = c.expected;
  e.PeopleName = L"陈思远";
  e.PeopleSex = L"男";
  e.PeopleNation = L"汉";
  e.PeopleBirthday = L"19870623";
  e.PeopleAddress = L"江川省临河市清源区望湖街道翠柳巷十七号锦绣花园三栋二单元一〇二室";
  e.PeopleIDCode = L"361102198706230359";
  e.Department = L"临河市公安局清源分局";
  e.StartDate = L"20160815";
  e.EndDate = L"20360815";
  e.NewAppMsg = L"江川省临河市清源区湖滨路八十八号";
  c.sexCode = 1;
  c.nationCode = "1";
  c.nationCodeU = L"1";
  c.certType = "";
  return c;
}

// Sex 2 on the card is expected as sexCode 0 and the text 女. The nationality CAN serves twice, as
// the nation code unchanged and as the country name 加拿大. Fields not assigned here, such as the
// address, keep their default.
TestCard ForeignOld() {
  TestCard c;
  c.label = "ForeignOld";
  c.kind = Kind::kForeignOld;
  c.values = {{TextField::kPeopleName, L"FONTAINE-MARCHAND, CLAIRE ELISABETH ANNE"},
              {TextField::kSexCode, L"2"},
              {TextField::kPeopleIDCode, L"CAN110085072215"},
              {TextField::kNationalityCode, L"CAN"},
              {TextField::kChineseName, L"方清蓝"},
              {TextField::kStartDate, L"20120910"},
              {TextField::kEndDate, L"20220909"},
              {TextField::kPeopleBirthday, L"19850722"},
              {TextField::kCertVersion, L"01"},
              {TextField::kDepartment, L"1500"}};
  c.photoSample = L"foreign-old";
  ExpectedFields& e = c.expected;
  e.PeopleName = L"FONTAINE-MARCHAND, CLAIRE ELISABETH ANNE";
  e.PeopleSex = L"女";
  e.PeopleNation = L"加拿大";
  e.PeopleBirthday = L"19850722";
  e.PeopleIDCode = L"CAN110085072215";
  e.Department = L"1500";
  e.StartDate = L"20120910";
  e.EndDate = L"20220909";
  e.ChineseName = L"方清蓝";
  e.CertVersion = L"01";
  e.NationalityCode = L"CAN";
  c.sexCode = 0;
  c.nationCode = "CAN";
  c.nationCodeU = L"CAN";
  c.certType = "I";
  return c;
}

// The name has 15 characters, so 20 spaces bring it to 35. The issue number 03 is expected as the
// integer 3, and the standby name is set but empty, which still gives it a line in the text
// export.
TestCard ForeignNew() {
  TestCard c;
  c.label = "ForeignNew";
  c.kind = Kind::kForeignNew;
  c.values = {{TextField::kChineseName, L"卡米耶"},
              {TextField::kSexCode, L"2"},
              {TextField::kIssuesNum, L"03"},
              {TextField::kPeopleBirthday, L"19910308"},
              {TextField::kPeopleName, L"DUBOIS, CAMILLE"},
              {TextField::kPeopleIDCode, L"933250199103080026"},
              {TextField::kStartDate, L"20231201"},
              {TextField::kEndDate, L"20331130"},
              {TextField::kStandbyEName, L""},
              {TextField::kNationalityCode, L"FRA"},
              {TextField::kOldIDCardNumber, L"001"}};
  c.photoSample = L"foreign-new";
  ExpectedFields& e = c.expected;
  // The name field keeps its padding up to 35 characters.
  e.PeopleName = L"DUBOIS, CAMILLE" + std::wstring(20, L' ');
  e.PeopleSex = L"女";
  e.PeopleNation = L"法国";
  e.PeopleBirthday = L"19910308";
  e.PeopleIDCode = L"933250199103080026";
  e.StartDate = L"20231201";
  e.EndDate = L"20331130";
  e.ChineseName = L"卡米耶";
  e.OldIDCardNumber = L"001";
  e.StandbyEName = L"";
  e.NationalityCode = L"FRA";
  c.sexCode = 0;
  c.issuesNum = 3;
  c.nationCode = "FRA";
  c.nationCodeU = L"FRA";
  c.certType = "Y";
  return c;
}

// Derives the expected fields from the same arguments that fill the record, so a new permit needs
// only one call. Any sex other than "2" counts as male. The count must start with a number, since
// std::stoi throws otherwise.
TestCard Permit(const std::string& label, const std::wstring& name, const std::wstring& sex,
                const std::wstring& birthday, const std::wstring& address,
                const std::wstring& idCode, const std::wstring& department,
                const std::wstring& start, const std::wstring& end, const std::wstring& pass,
                const std::wstring& count, const std::wstring& photo) {
  TestCard c;
  c.label = label;
  c.kind = Kind::kPermit;
  c.values = {{TextField::kPeopleName, name},         {TextField::kSexCode, sex},
              {TextField::kPeopleBirthday, birthday}, {TextField::kPeopleAddress, address},
              {TextField::kPeopleIDCode, idCode},     {TextField::kDepartment, department},
              {TextField::kStartDate, start},         {TextField::kEndDate, end},
              {TextField::kPassCheckID, pass},        {TextField::kIssuesNum, count}};
  c.photoSample = photo;
  ExpectedFields& e = c.expected;
  e.PeopleName = name;
  e.PeopleSex = sex == L"2" ? L"女" : L"男";
  e.PeopleBirthday = birthday;
  e.PeopleAddress = address;
  e.PeopleIDCode = idCode;
  e.Department = department;
  e.StartDate = start;
  e.EndDate = end;
  e.PassCheckID = pass;
  c.sexCode = sex == L"2" ? 0 : 1;
  c.issuesNum = std::stoi(count);
  // The wide form decides by the fields: a permit's nation code is 0, so it
  // delivers the nationality code, which a permit leaves at its reset value.
  c.nationCodeU = L" ";
  c.certType = "J";
  return c;
}

// Order matters: CardOfKind returns the first match, so the Hong Kong permit stands for all
// permits. The raw bytes must be added right after that card is pushed, because they go to
// whichever card is last.
std::vector<TestCard> MakeCards() {
  std::vector<TestCard> cards = {Resident(), ForeignOld(), ForeignNew()};
  cards.push_back(Permit("PermitHongKong", L"何嘉豪", L"1", L"19900918",
                         L"南湾市福田区海景路一百零八号滨海花园九栋一二〇三房",
                         L"810000199009180135", L"南湾市公安局福田分局", L"20220615", L"20270614",
                         L"H60213875", L"01", L"permit-hk"));
  // A permit's bytes 32 to 35, where a resident card keeps its nation code,
  // are not read: digits there must not give it a nation.
  cards.back().raw.push_back({32, Bytes{'0', 0, '1', 0}});
  cards.push_back(Permit("PermitMacao", L"梁嘉欣", L"2", L"19960503",
                         L"珠澜市香洲区南湖路二十号翠湖苑六栋八〇二房", L"820000199605030282",
                         L"珠澜市公安局香洲分局", L"20230902", L"20280901", L"M12845079", L"02",
                         L"permit-macao"));
  // The only count with two significant digits: 12 stays 12, whereas 01 and 02 lose their zero.
  cards.push_back(Permit("PermitTaiwan", L"林志伟", L"1", L"19820112",
                         L"闽江省榕城市鼓楼区温泉路五十五号东方花园二栋七〇四室",
                         L"830000198201120510", L"榕城市公安局鼓楼分局", L"20210428", L"20260427",
                         L"08154367", L"12", L"permit-taiwan"));
  return cards;
}

// Turns 19870623 into 1987-06-23. A text shorter than six characters makes substr throw.
std::wstring BirthLine(const std::wstring& birthday) {
  return birthday.substr(0, 4) + L"-" + birthday.substr(4, 2) + L"-" + birthday.substr(6, 2);
}

}  // namespace

// Pairs each export name with the member holding its expected text, so one loop can check them
// all. NationalityCode has no row. Keep the size equal to the number of rows, as a larger one
// would leave null entries at the end.
const TextAccessor kTextAccessors[15] = {
    {"GetPeopleName", &ExpectedFields::PeopleName},
    {"GetPeopleSex", &ExpectedFields::PeopleSex},
    {"GetPeopleNation", &ExpectedFields::PeopleNation},
    {"GetPeopleBirthday", &ExpectedFields::PeopleBirthday},
    {"GetPeopleAddress", &ExpectedFields::PeopleAddress},
    {"GetPeopleIDCode", &ExpectedFields::PeopleIDCode},
    {"GetDepartment", &ExpectedFields::Department},
    {"GetStartDate", &ExpectedFields::StartDate},
    {"GetEndDate", &ExpectedFields::EndDate},
    {"GetNewAppMsg", &ExpectedFields::NewAppMsg},
    {"GetPeopleChineseName", &ExpectedFields::ChineseName},
    {"GetPeopleCertVersion", &ExpectedFields::CertVersion},
    {"GetPassCheckID", &ExpectedFields::PassCheckID},
    {"GetOldIDCardNumber", &ExpectedFields::OldIDCardNumber},
    {"GetStandbyEName", &ExpectedFields::StandbyEName},
};

// Built on the first call, which keeps it usable from static initializers in other source files;
// the references stay valid until the program ends.
const std::vector<TestCard>& CardsOfEveryKind() {
  static const std::vector<TestCard> cards = MakeCards();
  return cards;
}

const TestCard& CardOfKind(Kind kind) {
  for (const TestCard& card : CardsOfEveryKind()) {
    if (card.kind == kind) return card;
  }
  throw std::logic_error("no test card of that kind");
}

Bytes TextRecordOf(const TestCard& card) {
  // The cast relies on both enumerations giving the same kind the same value.
  cardfixture::TextRecordBuilder builder(static_cast<cardfixture::CardKind>(card.kind));
  for (const auto& [field, value] : card.values) {
    // A field the kind's layout lacks stops the test here instead of vanishing from the record
    // unnoticed.
    if (!builder.Set(field, ToU16(value))) throw std::logic_error("field not in the layout");
  }
  // Applied last, so that no field written above can overwrite these bytes.
  for (const auto& [offset, bytes] : card.raw) builder.SetRaw(offset, bytes);
  return builder.Build();
}

// The photo comes from the sample file at its own length and is filled up with zeros to 1024
// bytes; a longer one would be cut.
Bytes PhotoBlockOf(const TestCard& card) {
  Bytes block = FixtureOf(card).wlt;
  block.resize(kBlockSize, 0);
  return block;
}

Bytes FingerprintOf(const TestCard& card) {
  Bytes block(kBlockSize);
  // The seed makes the pattern differ between cards. ForeignOld and ForeignNew both have
  // ten-letter labels, giving 170, and only the kind tells them apart.
  const uint8_t seed = uint8_t(card.label.size() * 17 + static_cast<int>(card.kind));
  // Arithmetic wraps at 256, so the pattern repeats every 256 bytes, four times in the block.
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 31 + seed);
  return block;
}

// Takes only the photo from the sample card; text, fingerprint and address are made from the test
// card. It throws if the sample cannot be parsed or has no photo, so tests never run on a card
// without one by accident.
sim::CardFixture FixtureOf(const TestCard& card) {
  sim::CardFixture sample;
  if (!sim::ParseCardFixture(ReadFileBytes(SampleCardPath(card.photoSample)), sample) ||
      sample.wlt.empty()) {
    throw std::runtime_error("sample card without a photo");
  }
  sim::CardFixture fixture;
  fixture.text = TextRecordOf(card);
  fixture.wlt = sample.wlt;
  fixture.fingerprint = FingerprintOf(card);
  fixture.hasFingerprint = true;
  // Cards without an appended address yield an empty text here and so an empty field.
  std::string gbk = ToGbk(card.appendedAddress);
  fixture.appendedAddress.assign(gbk.begin(), gbk.end());
  return fixture;
}

Bytes FixtureBytes(const TestCard& card) { return sim::SerializeCardFixture(FixtureOf(card)); }

// Replaces the photo by a full block of one repeated byte, leaving text and fingerprint as they
// were, so a changed result can only come from the photo.
Bytes FixtureWithGarbagePhoto(const TestCard& card) {
  sim::CardFixture fixture = FixtureOf(card);
  fixture.wlt.assign(kBlockSize, 0x5A);
  return sim::SerializeCardFixture(fixture);
}

Bytes FixtureWithoutFingerprint(const TestCard& card) {
  sim::CardFixture fixture = FixtureOf(card);
  // The bytes and the flag are reset together to keep the fixture consistent.
  fixture.fingerprint.clear();
  fixture.hasFingerprint = false;
  return sim::SerializeCardFixture(fixture);
}

// Each kind has its own line order, and fields a kind lacks get no line at all: a permit has no
// nation line, for instance.
Bytes ExpectedTextExport(const TestCard& card) {
  const ExpectedFields& f = card.expected;
  const std::wstring validity = f.StartDate + L"-" + f.EndDate;
  // Goes through the integer, so 03 on the card becomes a line reading 3. Only permits and new
  // foreign cards use it.
  const std::wstring count = std::to_wstring(card.issuesNum);
  std::vector<std::wstring> lines;
  switch (card.kind) {
    case Kind::kResident:
      lines = {f.PeopleName,    f.PeopleSex,    f.PeopleNation, BirthLine(f.PeopleBirthday),
               f.PeopleAddress, f.PeopleIDCode, f.Department,   validity};
      break;
    case Kind::kForeignOld:
      lines = {f.PeopleName,   f.ChineseName,     f.PeopleSex, BirthLine(f.PeopleBirthday),
               f.PeopleNation, f.NationalityCode, validity,    f.PeopleIDCode,
               f.Department,   f.CertVersion};
      break;
    case Kind::kPermit:
      lines = {f.PeopleName,    f.PeopleSex,    BirthLine(f.PeopleBirthday),
               f.PeopleAddress, f.PeopleIDCode, f.Department,
               validity,        f.PassCheckID,  count};
      break;
    case Kind::kForeignNew:
      lines = {f.PeopleName,      f.ChineseName,     f.PeopleSex, BirthLine(f.PeopleBirthday),
               f.PeopleNation,    f.NationalityCode, validity,    f.PeopleIDCode,
               f.OldIDCardNumber, f.StandbyEName,    count};
      break;
  }
  Bytes out;
  // Every line ends in CR LF, the last one too, and an empty field still gives a bare line end.
  // The line count therefore stays fixed for a kind whatever its values.
  for (const std::wstring& line : lines) {
    std::string gbk = ToGbk(line);
    out.insert(out.end(), gbk.begin(), gbk.end());
    out.push_back('\r');
    out.push_back('\n');
  }
  return out;
}

}  // namespace idmod::test
