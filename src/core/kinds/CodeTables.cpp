#include "core/kinds/CodeTables.h"

#include <array>
#include <iterator>
#include <string_view>

namespace idmod {

SexEntry SexFromCode(int32_t code) {
  switch (code) {
    case 0:
      return {u"未知", 1};
    case 1:
      return {u"男", 1};
    case 2:
      return {u"女", 0};
    case 9:
      return {u"未说明", 1};
    default:
      return {u"不详", 1};
  }
}

namespace {

struct NationEntry {
  int code;
  std::u16string_view name;
};

// By code, as the cards carry them: 1 to 56 the nationalities, then the codes that some cards
// carry beside them.
constexpr NationEntry kNations[] = {
    {1, u"汉"},
    {2, u"蒙古"},
    {3, u"回"},
    {4, u"藏"},
    {5, u"维吾尔"},
    {6, u"苗"},
    {7, u"彝"},
    {8, u"壮"},
    {9, u"布依"},
    {10, u"朝鲜"},
    {11, u"满"},
    {12, u"侗"},
    {13, u"瑶"},
    {14, u"白"},
    {15, u"土家"},
    {16, u"哈尼"},
    {17, u"哈萨克"},
    {18, u"傣"},
    {19, u"黎"},
    {20, u"傈僳"},
    {21, u"佤"},
    {22, u"畲"},
    {23, u"高山"},
    {24, u"拉祜"},
    {25, u"水"},
    {26, u"东乡"},
    {27, u"纳西"},
    {28, u"景颇"},
    {29, u"柯尔克孜"},
    {30, u"土"},
    {31, u"达斡尔"},
    {32, u"仫佬"},
    {33, u"羌"},
    {34, u"布朗"},
    {35, u"撒拉"},
    {36, u"毛南"},
    {37, u"仡佬"},
    {38, u"锡伯"},
    {39, u"阿昌"},
    {40, u"普米"},
    {41, u"塔吉克"},
    {42, u"怒"},
    {43, u"乌孜别克"},
    {44, u"俄罗斯"},
    {45, u"鄂温克"},
    {46, u"德昂"},
    {47, u"保安"},
    {48, u"裕固"},
    {49, u"京"},
    {50, u"塔塔尔"},
    {51, u"独龙"},
    {52, u"鄂伦春"},
    {53, u"赫哲"},
    {54, u"门巴"},
    {55, u"珞巴"},
    {56, u"基诺"},
    {59, u"穿青人"},
    {60, u"亻革家人"},
    {81, u"穿青人"},
    {97, u"其他"},
    {98, u"外国血统中国籍人士"},
};

constexpr std::u16string_view kOther = u"其他";

constexpr bool AscendingCodes() {
  for (size_t i = 1; i < std::size(kNations); ++i) {
    if (kNations[i - 1].code >= kNations[i].code) return false;
  }
  return true;
}

static_assert(AscendingCodes(), "each code has one entry, in ascending order");

}  // namespace

std::u16string NationName(int code) {
  for (const NationEntry& entry : kNations) {
    if (entry.code == code) return std::u16string(entry.name);
  }
  return std::u16string(kOther);
}

namespace {

struct CountryEntry {
  std::u16string_view code;
  std::u16string_view name;
};

// Codes as the cards carry them, which is not always today's alpha-3 list (CSR, TMP, ROM, PST,
// ANT, YUG): stored cards keep these, so they stay. The current codes follow them.
// The parentheses of HKG, MAC, COG and COD are full-width, those of CCK and FLK ASCII.
constexpr CountryEntry kCountries[] = {
    {u"AFG", u"阿富汗"},
    {u"ALB", u"阿尔巴尼亚"},
    {u"DZA", u"阿尔及利亚"},
    {u"ASM", u"美属萨摩亚"},
    {u"AND", u"安道尔"},
    {u"AGO", u"安哥拉"},
    {u"AIA", u"安圭拉"},
    {u"ATA", u"南极洲"},
    {u"ATG", u"安提瓜和巴布达"},
    {u"ARG", u"阿根廷"},
    {u"ARM", u"亚美尼亚"},
    {u"ABW", u"阿鲁巴"},
    {u"AUS", u"澳大利亚"},
    {u"AUT", u"奥地利"},
    {u"AZE", u"阿塞拜疆"},
    {u"BHS", u"巴哈马"},
    {u"BHR", u"巴林"},
    {u"BGD", u"孟加拉国"},
    {u"BRB", u"巴巴多斯"},
    {u"BLR", u"白俄罗斯"},
    {u"BEL", u"比利时"},
    {u"BLZ", u"伯利兹"},
    {u"BEN", u"贝宁"},
    {u"BMU", u"百慕大"},
    {u"BTN", u"不丹"},
    {u"BOL", u"玻利维亚"},
    {u"BIH", u"波黑"},
    {u"BWA", u"博茨瓦纳"},
    {u"BVT", u"布维岛"},
    {u"BRA", u"巴西"},
    {u"IOT", u"英属印度洋领土"},
    {u"BRN", u"文莱"},
    {u"BGR", u"保加利亚"},
    {u"BFA", u"布基纳法索"},
    {u"BDI", u"布隆迪"},
    {u"KHM", u"柬埔寨"},
    {u"CMR", u"喀麦隆"},
    {u"CAN", u"加拿大"},
    {u"CPV", u"佛得角"},
    {u"CYM", u"开曼群岛"},
    {u"CAF", u"中非"},
    {u"TCD", u"乍得"},
    {u"CHL", u"智利"},
    {u"CHN", u"中国"},
    {u"HKG", u"中国香港（香港特别行政区）"},
    {u"MAC", u"中国澳门（澳门特别行政区）"},
    {u"TWN", u"中国台湾"},
    {u"CSR", u"圣诞岛"},
    {u"CCK", u"科科斯(基林)群岛"},
    {u"COL", u"哥伦比亚"},
    {u"COM", u"科摩罗"},
    {u"COG", u"刚果（布）"},
    {u"COD", u"刚果（金）"},
    {u"COK", u"库克群岛"},
    {u"CRI", u"哥斯达黎加"},
    {u"CIV", u"科特迪瓦"},
    {u"HRV", u"克罗地亚"},
    {u"CUB", u"古巴"},
    {u"CYP", u"塞浦路斯"},
    {u"CZE", u"捷克"},
    {u"DNK", u"丹麦"},
    {u"DJI", u"吉布提"},
    {u"DMA", u"多米尼克"},
    {u"DOM", u"多米尼加共和国"},
    {u"TMP", u"东帝汶"},
    {u"ECU", u"厄瓜多尔"},
    {u"EGY", u"埃及"},
    {u"SLV", u"萨尔瓦多"},
    {u"GNQ", u"赤道几内亚"},
    {u"ERI", u"厄立特里亚"},
    {u"EST", u"爱沙尼亚"},
    {u"ETH", u"埃塞俄比亚"},
    {u"FLK", u"福克兰群岛(马尔维纳斯)"},
    {u"FRO", u"法罗群岛"},
    {u"FJI", u"斐济"},
    {u"FIN", u"芬兰"},
    {u"FRA", u"法国"},
    {u"GUF", u"法属圭亚那"},
    {u"PYF", u"法属波利尼西亚"},
    {u"ATF", u"法属南部领土"},
    {u"GAB", u"加蓬"},
    {u"GMB", u"冈比亚"},
    {u"GEO", u"格鲁吉亚"},
    {u"DEU", u"德国"},
    {u"GHA", u"加纳"},
    {u"GIB", u"直布罗陀"},
    {u"GRC", u"希腊"},
    {u"GRL", u"格陵兰"},
    {u"GRD", u"格林纳达"},
    {u"GLP", u"瓜德罗普"},
    {u"GUM", u"关岛"},
    {u"GTM", u"危地马拉"},
    {u"GIN", u"几内亚"},
    {u"GNB", u"几内亚比绍"},
    {u"GUY", u"圭亚那"},
    {u"HTI", u"海地"},
    {u"HMD", u"赫德岛和麦克唐纳岛"},
    {u"HND", u"洪都拉斯"},
    {u"HUN", u"匈牙利"},
    {u"ISL", u"冰岛"},
    {u"IND", u"印度"},
    {u"IDN", u"印度尼西亚"},
    {u"IRN", u"伊朗"},
    {u"IRQ", u"伊拉克"},
    {u"IRL", u"爱尔兰"},
    {u"ISR", u"以色列"},
    {u"ITA", u"意大利"},
    {u"JAM", u"牙买加"},
    {u"JPN", u"日本"},
    {u"JOR", u"约旦"},
    {u"KAZ", u"哈萨克斯坦"},
    {u"KEN", u"肯尼亚"},
    {u"KIR", u"基里巴斯"},
    {u"PRK", u"朝鲜"},
    {u"KOR", u"韩国"},
    {u"KWT", u"科威特"},
    {u"KGZ", u"吉尔吉斯斯坦"},
    {u"LAO", u"老挝"},
    {u"LVA", u"拉脱维亚"},
    {u"LBN", u"黎巴嫩"},
    {u"LSO", u"莱索托"},
    {u"LBR", u"利比里亚"},
    {u"LBY", u"利比亚"},
    {u"LIE", u"列支敦士登"},
    {u"LTU", u"立陶宛"},
    {u"LUX", u"卢森堡"},
    {u"MKD", u"前南马其顿"},
    {u"MDG", u"马达加斯加"},
    {u"MWI", u"马拉维"},
    {u"MYS", u"马来西亚"},
    {u"MDV", u"马尔代夫"},
    {u"MLI", u"马里"},
    {u"MLT", u"马耳他"},
    {u"MHL", u"马绍尔群岛"},
    {u"MTQ", u"马提尼克"},
    {u"MRT", u"毛里塔尼亚"},
    {u"MUS", u"毛里求斯"},
    {u"MYT", u"马约特"},
    {u"MEX", u"墨西哥"},
    {u"FSM", u"密克罗尼西亚联邦"},
    {u"MDA", u"摩尔多瓦"},
    {u"MCO", u"摩纳哥"},
    {u"MNG", u"蒙古"},
    {u"MSR", u"蒙特塞拉特"},
    {u"MAR", u"摩洛哥"},
    {u"MOZ", u"莫桑比克"},
    {u"MMR", u"缅甸"},
    {u"NAM", u"纳米比亚"},
    {u"NRU", u"瑙鲁"},
    {u"NPL", u"尼泊尔"},
    {u"NLD", u"荷兰"},
    {u"ANT", u"荷属安的列斯"},
    {u"NCL", u"新喀里多尼亚"},
    {u"NZL", u"新西兰"},
    {u"NIC", u"尼加拉瓜"},
    {u"NER", u"尼日尔"},
    {u"NGA", u"尼日利亚"},
    {u"NIU", u"纽埃"},
    {u"NFK", u"诺福克岛"},
    {u"MNP", u"北马里亚纳"},
    {u"NOR", u"挪威"},
    {u"OMN", u"阿曼"},
    {u"PAK", u"巴基斯坦"},
    {u"PLW", u"帕劳"},
    {u"PST", u"巴勒斯坦"},
    {u"PAN", u"巴拿马"},
    {u"PNG", u"巴布亚新几内亚"},
    {u"PRY", u"巴拉圭"},
    {u"PER", u"秘鲁"},
    {u"PHL", u"菲律宾"},
    {u"PCN", u"皮特凯恩群岛"},
    {u"POL", u"波兰"},
    {u"PRT", u"葡萄牙"},
    {u"PRI", u"波多黎各"},
    {u"QAT", u"卡塔尔"},
    {u"REU", u"留尼汪"},
    {u"ROM", u"罗马尼亚"},
    {u"RUS", u"俄罗斯联邦"},
    {u"RWA", u"卢旺达"},
    {u"SHN", u"圣赫勒拿"},
    {u"KNA", u"圣基茨和尼维斯"},
    {u"LCA", u"圣卢西亚"},
    {u"SPM", u"圣皮埃尔和密克隆"},
    {u"VCT", u"圣文森特和格林纳丁斯"},
    {u"WSM", u"萨摩亚"},
    {u"SMR", u"圣马力诺"},
    {u"STP", u"圣多美和普林西比"},
    {u"SAU", u"沙特阿拉伯"},
    {u"SEN", u"塞内加尔"},
    {u"SYC", u"塞舌尔"},
    {u"SLE", u"塞拉利昂"},
    {u"SGP", u"新加坡"},
    {u"SVK", u"斯洛伐克"},
    {u"SVN", u"斯洛文尼亚"},
    {u"SLB", u"所罗门群岛"},
    {u"SOM", u"索马里"},
    {u"ZAF", u"南非"},
    {u"SGS", u"南乔治亚岛和南桑德韦奇岛"},
    {u"ESP", u"西班牙"},
    {u"LKA", u"斯里兰卡"},
    {u"SDN", u"苏丹"},
    {u"SUR", u"苏里南"},
    {u"SJM", u"斯瓦尔巴群岛"},
    {u"SWZ", u"斯威士兰"},
    {u"SWE", u"瑞典"},
    {u"CHE", u"瑞士"},
    {u"SYR", u"叙利亚"},
    {u"TJK", u"塔吉克斯坦"},
    {u"TZA", u"坦桑尼亚"},
    {u"THA", u"泰国"},
    {u"TGO", u"多哥"},
    {u"TKL", u"托克劳"},
    {u"TON", u"汤加"},
    {u"TTO", u"特立尼达和多巴哥"},
    {u"TUN", u"突尼斯"},
    {u"TUR", u"土耳其"},
    {u"TKM", u"土库曼斯坦"},
    {u"TCA", u"特克斯科斯群岛"},
    {u"TUV", u"图瓦卢"},
    {u"UGA", u"乌干达"},
    {u"UKR", u"乌克兰"},
    {u"ARE", u"阿联酋"},
    {u"GBR", u"英国"},
    {u"USA", u"美国"},
    {u"UMI", u"美国本土外小岛屿"},
    {u"URY", u"乌拉圭"},
    {u"UZB", u"乌兹别克斯坦"},
    {u"VUT", u"瓦努阿图"},
    {u"VAT", u"梵蒂冈"},
    {u"VEN", u"委内瑞拉"},
    {u"VNM", u"越南"},
    {u"VGB", u"英属维尔京群岛"},
    {u"VIR", u"美属维尔京群岛"},
    {u"WLF", u"瓦利斯和富图纳"},
    {u"ESH", u"西撒哈拉"},
    {u"YEM", u"也门"},
    {u"YUG", u"南斯拉夫"},
    {u"ZMB", u"赞比亚"},
    {u"ZWE", u"津巴布韦"},
    // Current codes the list above lacks: holders from these countries would get no nationality.
    {u"SRB", u"塞尔维亚"},
    {u"MNE", u"黑山"},
    {u"ROU", u"罗马尼亚"},
    {u"TLS", u"东帝汶"},
    {u"PSE", u"巴勒斯坦"},
    {u"SSD", u"南苏丹"},
    {u"CXR", u"圣诞岛"},
    {u"CUW", u"库拉索"},
    {u"SXM", u"荷属圣马丁"},
    {u"BES", u"荷兰加勒比区"},
    {u"BLM", u"圣巴泰勒米"},
    {u"MAF", u"法属圣马丁"},
    {u"ALA", u"奥兰群岛"},
    {u"GGY", u"根西岛"},
    {u"IMN", u"马恩岛"},
    {u"JEY", u"泽西岛"},
};

static_assert(std::size(kCountries) == kCountryTableEntries,
              "the country list has 239 codes from the cards and 16 current ones");

// The list above ordered by code for a binary search, ordered when the library is compiled.
constexpr std::array<CountryEntry, kCountryTableEntries> SortedByCode() {
  std::array<CountryEntry, kCountryTableEntries> sorted{};
  for (size_t i = 0; i < sorted.size(); ++i) {
    size_t at = i;
    for (; at > 0 && kCountries[i].code < sorted[at - 1].code; --at) sorted[at] = sorted[at - 1];
    sorted[at] = kCountries[i];
  }
  return sorted;
}

constexpr std::array<CountryEntry, kCountryTableEntries> kByCode = SortedByCode();

constexpr bool EachCodeOnce() {
  for (size_t i = 1; i < kByCode.size(); ++i) {
    if (!(kByCode[i - 1].code < kByCode[i].code)) return false;
  }
  return true;
}

static_assert(EachCodeOnce(), "every code has one entry, so the first match is the only one");

// The entry whose code is exactly `code`, or nullptr.
constexpr const CountryEntry* FindEntry(std::u16string_view code) {
  size_t low = 0;
  size_t high = kByCode.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (kByCode[middle].code < code) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < kByCode.size() && kByCode[low].code == code ? &kByCode[low] : nullptr;
}

constexpr bool EveryEntryIsFound() {
  for (const CountryEntry& entry : kCountries) {
    const CountryEntry* found = FindEntry(entry.code);
    if (found == nullptr || found->name != entry.name) return false;
  }
  return true;
}

static_assert(EveryEntryIsFound(), "the search finds every entry of the list with its name");

}  // namespace

std::u16string CountryName(const std::u16string& code) {
  std::u16string key = code;
  for (char16_t& c : key) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  const CountryEntry* found = FindEntry(key);
  return found == nullptr ? std::u16string() : std::u16string(found->name);
}

size_t CountryTableSize() { return kByCode.size(); }

}  // namespace idmod
