#include "TestCards.h"

#include <algorithm>
#include <stdexcept>

#include "ExportsHost.h"

namespace idmod::exports {
namespace {

using cardfixture::TextField;

constexpr size_t kBlockSize = 1024;

TestCard Resident() {
  TestCard c;
  c.label = "Resident";
  c.kind = Kind::kResident;
  c.values = {{TextField::kPeopleName, u"陈思远"},
              {TextField::kSexCode, u"1"},
              {TextField::kNationCode, u"01"},
              {TextField::kPeopleBirthday, u"19870623"},
              {TextField::kPeopleAddress,
               u"江川省临河市清源区望湖街道翠柳巷十七号锦绣花园三栋二单元一〇二室"},
              {TextField::kPeopleIDCode, u"361102198706230359"},
              {TextField::kDepartment, u"临河市公安局清源分局"},
              {TextField::kStartDate, u"20160815"},
              {TextField::kEndDate, u"20360815"}};
  c.photoSample = "resident";
  c.appendedAddress = u"江川省临河市清源区湖滨路八十八号";
  ExpectedFields& e = c.expected;
  e.PeopleName = u"陈思远";
  e.PeopleSex = u"男";
  e.PeopleNation = u"汉";
  e.PeopleBirthday = u"19870623";
  e.PeopleAddress = u"江川省临河市清源区望湖街道翠柳巷十七号锦绣花园三栋二单元一〇二室";
  e.PeopleIDCode = u"361102198706230359";
  e.Department = u"临河市公安局清源分局";
  e.StartDate = u"20160815";
  e.EndDate = u"20360815";
  e.NewAppMsg = u"江川省临河市清源区湖滨路八十八号";
  c.sexCode = 1;
  c.nationCode = "1";
  c.nationCodeU = u"1";
  c.certType = "";
  return c;
}

TestCard ForeignOld() {
  TestCard c;
  c.label = "ForeignOld";
  c.kind = Kind::kForeignOld;
  c.values = {{TextField::kPeopleName, u"FONTAINE-MARCHAND, CLAIRE ELISABETH ANNE"},
              {TextField::kSexCode, u"2"},
              {TextField::kPeopleIDCode, u"CAN110085072215"},
              {TextField::kNationalityCode, u"CAN"},
              {TextField::kChineseName, u"方清蓝"},
              {TextField::kStartDate, u"20120910"},
              {TextField::kEndDate, u"20220909"},
              {TextField::kPeopleBirthday, u"19850722"},
              {TextField::kCertVersion, u"01"},
              {TextField::kDepartment, u"1500"}};
  c.photoSample = "foreign-old";
  ExpectedFields& e = c.expected;
  e.PeopleName = u"FONTAINE-MARCHAND, CLAIRE ELISABETH ANNE";
  e.PeopleSex = u"女";
  e.PeopleNation = u"加拿大";
  e.PeopleBirthday = u"19850722";
  e.PeopleIDCode = u"CAN110085072215";
  e.Department = u"1500";
  e.StartDate = u"20120910";
  e.EndDate = u"20220909";
  e.ChineseName = u"方清蓝";
  e.CertVersion = u"01";
  e.NationalityCode = u"CAN";
  c.sexCode = 0;
  c.nationCode = "CAN";
  c.nationCodeU = u"CAN";
  c.certType = "I";
  return c;
}

TestCard ForeignNew() {
  TestCard c;
  c.label = "ForeignNew";
  c.kind = Kind::kForeignNew;
  c.values = {{TextField::kChineseName, u"卡米耶"},
              {TextField::kSexCode, u"2"},
              {TextField::kIssuesNum, u"03"},
              {TextField::kPeopleBirthday, u"19910308"},
              {TextField::kPeopleName, u"DUBOIS, CAMILLE"},
              {TextField::kPeopleIDCode, u"933250199103080026"},
              {TextField::kStartDate, u"20231201"},
              {TextField::kEndDate, u"20331130"},
              {TextField::kStandbyEName, u""},
              {TextField::kNationalityCode, u"FRA"},
              {TextField::kOldIDCardNumber, u"001"}};
  c.photoSample = "foreign-new";
  ExpectedFields& e = c.expected;
  // The name field keeps its padding up to 35 characters.
  e.PeopleName = u"DUBOIS, CAMILLE" + std::u16string(20, u' ');
  e.PeopleSex = u"女";
  e.PeopleNation = u"法国";
  e.PeopleBirthday = u"19910308";
  e.PeopleIDCode = u"933250199103080026";
  e.StartDate = u"20231201";
  e.EndDate = u"20331130";
  e.ChineseName = u"卡米耶";
  e.OldIDCardNumber = u"001";
  e.StandbyEName = u"";
  e.NationalityCode = u"FRA";
  c.sexCode = 0;
  c.issuesNum = 3;
  c.nationCode = "FRA";
  c.nationCodeU = u"FRA";
  c.certType = "Y";
  return c;
}

TestCard Permit(const std::string& label, const std::u16string& name, const std::u16string& sex,
                const std::u16string& birthday, const std::u16string& address,
                const std::u16string& idCode, const std::u16string& department,
                const std::u16string& start, const std::u16string& end, const std::u16string& pass,
                const std::u16string& count, const std::string& photo) {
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
  e.PeopleSex = sex == u"2" ? u"女" : u"男";
  e.PeopleBirthday = birthday;
  e.PeopleAddress = address;
  e.PeopleIDCode = idCode;
  e.Department = department;
  e.StartDate = start;
  e.EndDate = end;
  e.PassCheckID = pass;
  c.sexCode = sex == u"2" ? 0 : 1;
  c.issuesNum = std::stoi(Utf8(count));
  // The wide form decides by the fields: a permit's nation code is 0, so it
  // delivers the nationality code, which a permit leaves at its reset value.
  c.nationCodeU = u" ";
  c.certType = "J";
  return c;
}

std::vector<TestCard> MakeCards() {
  std::vector<TestCard> cards = {Resident(), ForeignOld(), ForeignNew()};
  cards.push_back(Permit("PermitHongKong", u"何嘉豪", u"1", u"19900918",
                         u"南湾市福田区海景路一百零八号滨海花园九栋一二〇三房",
                         u"810000199009180135", u"南湾市公安局福田分局", u"20220615", u"20270614",
                         u"H60213875", u"01", "permit-hk"));
  // A permit's bytes 32 to 35, where a resident card keeps its nation code,
  // are not read: digits there must not give it a nation.
  cards.back().raw.push_back({32, Bytes{'0', 0, '1', 0}});
  cards.push_back(Permit("PermitMacao", u"梁嘉欣", u"2", u"19960503",
                         u"珠澜市香洲区南湖路二十号翠湖苑六栋八〇二房", u"820000199605030282",
                         u"珠澜市公安局香洲分局", u"20230902", u"20280901", u"M12845079", u"02",
                         "permit-macao"));
  cards.push_back(Permit("PermitTaiwan", u"林志伟", u"1", u"19820112",
                         u"闽江省榕城市鼓楼区温泉路五十五号东方花园二栋七〇四室",
                         u"830000198201120510", u"榕城市公安局鼓楼分局", u"20210428", u"20260427",
                         u"08154367", u"12", "permit-taiwan"));
  return cards;
}

std::u16string BirthLine(const std::u16string& birthday) {
  return birthday.substr(0, 4) + u"-" + birthday.substr(4, 2) + u"-" + birthday.substr(6, 2);
}

}  // namespace

const TextAccessor kFieldAccessors[15] = {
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
  cardfixture::TextRecordBuilder builder(static_cast<cardfixture::CardKind>(card.kind));
  for (const auto& [field, value] : card.values) {
    if (!builder.Set(field, value)) throw std::logic_error("field not in the layout");
  }
  for (const auto& [offset, bytes] : card.raw) builder.SetRaw(offset, bytes);
  return builder.Build();
}

Bytes PhotoBlockOf(const TestCard& card) {
  Bytes block = FixtureOf(card).wlt;
  block.resize(kBlockSize, 0);
  return block;
}

Bytes FingerprintOf(const TestCard& card) {
  Bytes block(kBlockSize);
  const uint8_t seed = uint8_t(card.label.size() * 17 + static_cast<int>(card.kind));
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 31 + seed);
  return block;
}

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
  // The module hands the appended address over in GBK whatever the host's character set.
  const std::string gbk = HostEightBit(card.appendedAddress, true);
  fixture.appendedAddress.assign(gbk.begin(), gbk.end());
  return fixture;
}

Bytes FixtureBytes(const TestCard& card) { return sim::SerializeCardFixture(FixtureOf(card)); }

Bytes FixtureWithGarbagePhoto(const TestCard& card) {
  sim::CardFixture fixture = FixtureOf(card);
  fixture.wlt.assign(kBlockSize, 0x5A);
  return sim::SerializeCardFixture(fixture);
}

Bytes FixtureWithoutFingerprint(const TestCard& card) {
  sim::CardFixture fixture = FixtureOf(card);
  fixture.fingerprint.clear();
  fixture.hasFingerprint = false;
  return sim::SerializeCardFixture(fixture);
}

Bytes ExpectedTextExport(const TestCard& card) {
  const ExpectedFields& f = card.expected;
  const std::u16string validity = f.StartDate + u"-" + f.EndDate;
  const std::u16string count = Utf16(std::to_string(card.issuesNum));
  std::vector<std::u16string> lines;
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
  for (const std::u16string& line : lines) {
    const std::string text = HostEightBit(line);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\r');
    out.push_back('\n');
  }
  return out;
}

Bytes EightBitDelivery(const std::u16string& text) {
  const std::string bytes = HostEightBit(text);
  Bytes out(bytes.begin(), bytes.end());
  out.push_back(0);
  return out;
}

Bytes WideDelivery(const std::u16string& text) {
  Bytes out;
  for (char16_t c : text) {
    out.push_back(uint8_t(c & 0xFF));
    out.push_back(uint8_t(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

namespace {

const Bytes kMarker = {'n', 'o', 't', ' ', 'w', 'r', 'i', 't', 't', 'e', 'n'};

}  // namespace

const char* const kReadFiles[4] = {"wz.txt", "xp.wlt", "fp.dat", "zp.bmp"};

void PrepareReader(HostFolder& lib) {
  lib.TraceCalls();
  lib.PutCard(MinimalCardFixture());
}

std::unique_ptr<CardHost> LoadedFolder(const HostSetup& setup, bool openPort) {
  auto lib = std::make_unique<CardHost>(setup);
  PrepareReader(*lib);
  lib->Load();
  if (openPort && lib->Call("RDK_InitComm", kUsbPort) != 1) {
    throw std::runtime_error("the simulated reader's port did not open");
  }
  return lib;
}

int ReadCard(HostFolder& lib, const Bytes& fixture, int mode) {
  lib.PutCard(fixture);
  return lib.Call("RDK_Read_Content", mode);
}

void PlaceMarkers(const HostFolder& lib) {
  for (const char* name : kReadFiles) WriteFileBytes(lib.File(name), kMarker);
}

bool HoldsMarker(const HostFolder& lib, const std::string& name) {
  return ReadFileBytes(lib.File(name)) == kMarker;
}

bool Reply::UntouchedFrom(size_t offset) const {
  for (size_t i = offset; i < buffer.size(); ++i) {
    if (buffer[i] != kFill) return false;
  }
  return true;
}

Reply CallBufferExport(const HostFolder& lib, const std::string& name, int declared) {
  auto fn = lib.Export<int(IDMOD_CALL*)(void*, int*)>(name.c_str());
  Reply reply;
  reply.buffer.assign(declared > 0 ? size_t(declared) : 0, kFill);
  reply.size = declared;
  reply.result = fn(reply.buffer.data(), &reply.size);
  return reply;
}

std::string EightBitText(const Reply& reply) {
  if (reply.size < 1) return std::string();
  return std::string(reply.buffer.begin(), reply.buffer.begin() + reply.size - 1);
}

void ExpectFieldsDelivered(const HostFolder& lib, const TestCard& card) {
  for (const TextAccessor& accessor : kFieldAccessors) {
    const std::u16string& value = card.expected.*accessor.field;
    const Bytes eightBit = EightBitDelivery(value);
    Reply reply = CallBufferExport(lib, accessor.name);
    ASSERT_EQ(1, reply.result) << accessor.name;
    EXPECT_EQ(int(eightBit.size()), reply.size) << accessor.name;
    EXPECT_EQ(eightBit, reply.Delivered()) << accessor.name;
    EXPECT_TRUE(reply.UntouchedFrom(size_t(reply.size))) << accessor.name;

    const std::string wideName = std::string(accessor.name) + "U";
    const Bytes wide = WideDelivery(value);
    reply = CallBufferExport(lib, wideName);
    ASSERT_EQ(1, reply.result) << wideName;
    EXPECT_EQ(int(wide.size()), reply.size) << wideName;
    EXPECT_EQ(wide, reply.Delivered()) << wideName;
    EXPECT_TRUE(reply.UntouchedFrom(size_t(reply.size))) << wideName;
  }
}

const char16_t kSampleName[] = u"\x9648\x601D\x8FDC";

namespace {

std::u16string WideField(const HostFolder& lib, const char* name, size_t capacity) {
  std::vector<IDMOD_WCHAR> text(capacity, 0);
  int size = static_cast<int>(capacity * sizeof(IDMOD_WCHAR));
  if (lib.Export<int(IDMOD_CALL*)(IDMOD_WCHAR*, int*)>(name)(text.data(), &size) != 1) {
    return std::u16string();
  }
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()));
}

}  // namespace

OptionFolder::OptionFolder(const HostSetup& setup) : lib_(setup) {
  lib_.TraceCalls();
  lib_.PutSampleCard("resident");
}

std::u16string OptionFolder::PeopleName() const { return WideField(lib_, "GetPeopleNameU", 64); }

std::u16string OptionFolder::FrontFaceBase64() const {
  return WideField(lib_, "Getbase64FrontBMPDataU", 1 << 20);
}

void OptionFolder::WriteIni(const std::string& content) { lib_.WriteOptions(content); }

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().u8string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace idmod::exports
