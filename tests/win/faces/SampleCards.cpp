#include "SampleCards.h"

#include "core/faces/PhotoRules.h"
#include "core/imaging/CardImages.h"

namespace idmod {
namespace test {

std::unique_ptr<CardRecord> SampleResidentCard() {
  auto card = std::make_unique<CardRecord>();
  card->PeopleName = u"张晓明";
  card->PeopleSex = u"男";
  card->PeopleNation = u"汉";
  card->PeopleBirthday = u"19800105";
  // Sixteen characters, one more than the fifteen the resident front is expected to fit on a line,
  // so the last one wraps.
  card->PeopleAddress = u"北京市东城区景山前街四号院二号楼";
  card->PeopleIDCode = u"11010119800105001X";
  card->Department = u"北京市公安局东城分局";
  card->StartDate = u"20150301";
  card->EndDate = u"20350301";
  return card;
}

std::unique_ptr<CardRecord> SamplePermitCard() {
  auto card = std::make_unique<CardRecord>();
  card->PeopleName = u"陈家豪";
  card->PeopleSex = u"男";
  card->PeopleBirthday = u"19921130";
  card->PeopleAddress = u"广东省深圳市福田区福华路一号";
  card->PeopleIDCode = u"810000199211300019";
  card->Department = u"深圳市公安局";
  card->StartDate = u"20200101";
  card->EndDate = u"20250101";
  card->PassCheckID = u"H01234567";
  // A single digit, expected on the permit back as 01.
  card->IssuesNum = 1;
  return card;
}

std::unique_ptr<CardRecord> SampleForeignOldCard() {
  auto card = std::make_unique<CardRecord>();
  card->PeopleName = u"SMITH JOHN";
  card->ChineseName = u"约翰";
  card->PeopleSex = u"男";
  card->PeopleNation = u"美国";
  card->PeopleBirthday = u"19750604";
  card->PeopleIDCode = u"USA110075060401";
  card->Department = u"1100";
  card->StartDate = u"20100101";
  card->EndDate = u"20200101";
  card->NationalityCode = u"USA";
  return card;
}

std::unique_ptr<CardRecord> SampleForeignNewCard() {
  auto card = std::make_unique<CardRecord>();
  // The card keeps the 35-character field of the English name with its trailing spaces.
  card->PeopleName = u"MARTIN SOPHIE" + std::u16string(22, u' ');
  card->StandbyEName = u"";
  card->ChineseName = u"苏菲";
  card->PeopleSex = u"女";
  card->PeopleNation = u"法国";
  card->NationalityCode = u"FRA";
  card->PeopleBirthday = u"19850715";
  card->PeopleIDCode = u"931250198507150029";
  card->StartDate = u"20231201";
  card->EndDate = u"20331201";
  return card;
}

bool FaceDrawer::HasPhoto() const {
  return UsablePhotoPixels(photo_.data(), photo_.size()).has_value();
}

FaceImage FaceDrawer::Draw(bool front, int jpegQuality) const {
  return DrawFaceImage(GetModuleHandleW(nullptr), faces_, front, photo_.data(), photo_.size(),
                       jpegQuality);
}

std::unique_ptr<CardRecord> DrawerFactory::Record() const {
  auto card = sample_();
  if (change_) change_(*card);
  return card;
}

std::unique_ptr<FaceDrawer> DrawerFactory::operator()(const std::vector<uint8_t>& photoFile) const {
  return std::make_unique<FaceDrawer>(CardFacesFromRecord(*Record(), kind_), photoFile);
}

}  // namespace test
}  // namespace idmod
