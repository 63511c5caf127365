// Profile files as hosts write them, and what the Windows profile functions give for each: the
// table that the core's reader is held to, natively and under wine beside GetPrivateProfileString.
#pragma once

#include <string>
#include <vector>

namespace idmod::profilecases {

// The native test compares value only when found is true, so rows with found false carry an empty
// string there.
struct ValueCase {
  const char* file;     // the file's bytes
  const char* section;  // asked for
  const char* key;
  bool found;           // false: GetPrivateProfileString gives the fallback
  const char* value;
};

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. The first match wins for sections as well as keys: with two [Options] sections and Log
// only in the second, the result is not found. One matching pair of quotes around a value is taken
// off, so "a" "b" gives a" "b, while a lone quote stays.
inline const std::vector<ValueCase>& ValueCases() {
  static const std::vector<ValueCase> cases = {
      {"[Options]\nLog=a.log\n", "Options", "Log", true, "a.log"},
      {"[options]\nLOG=a.log\n", "OPTIONS", "log", true, "a.log"},
      {"[Options]\r\nLog=a.log\r\n", "Options", "Log", true, "a.log"},
      {"  [Options]  \n  Log  =  a b  \n", "Options", "Log", true, "a b"},
      {"[Options]\n\tLog\t=\ta\t\n", "Options", "Log", true, "a"},
      {"[Options]\nLog=first\nLog=second\n", "Options", "Log", true, "first"},
      {"[Options]\nLog=first\n[Options]\nLog=second\n", "Options", "Log", true, "first"},
      {"[Options]\nOther=1\n[Options]\nLog=second\n", "Options", "Log", false, ""},
      {"[Options]\nLog=\"quoted value\"\n", "Options", "Log", true, "quoted value"},
      {"[Options]\nLog='single'\n", "Options", "Log", true, "single"},
      {"[Options]\nLog=\"open\n", "Options", "Log", true, "\"open"},
      {"[Options]\nLog=\"\n", "Options", "Log", true, "\""},
      {"[Options]\nLog=\"a\" \"b\"\n", "Options", "Log", true, "a\" \"b"},
      {"[Options]\nLog=\n", "Options", "Log", true, ""},
      {"[Options]\n;Log=commented\n", "Options", "Log", false, ""},
      {"[Options]\n; a comment\nLog=x ; not a comment\n", "Options", "Log", true,
       "x ; not a comment"},
      {"[Options]\n#Log=hash\n", "Options", "Log", false, ""},
      {"[Options]\nLog=a=b\n", "Options", "Log", true, "a=b"},
      {"[Options]\nLog\n", "Options", "Log", false, ""},
      {"Log=outside\n[Options]\n", "Options", "Log", false, ""},
      {"[Other]\nLog=other\n", "Options", "Log", false, ""},
      {"[Options]x\nLog=after\n", "Options", "Log", true, "after"},
      {"[Options\nLog=no section\n", "Options", "Log", false, ""},
      {"\xEF\xBB\xBF[Options]\nLog=marked\n", "Options", "Log", true, "marked"},
      {"[Options]\nLog=\xE9\x99\x88\n", "Options", "Log", true, "\xE9\x99\x88"},
      {"", "Options", "Log", false, ""},
  };
  return cases;
}

// The entries are a vector of pairs and not a map because file order and repeated keys count: A=1
// followed by A=2 gives both.
struct SectionCase {
  const char* file;
  const char* section;
  std::vector<std::pair<std::string, std::string>> entries;  // as GetPrivateProfileSection
};

// Unlike in the single-value cases, quotes around a value are kept here. A line without an equals
// sign is dropped, yet B= stays as an entry with an empty value. A second section of the same name
// adds nothing, and an absent section gives an empty list.
inline const std::vector<SectionCase>& SectionCases() {
  static const std::vector<SectionCase> cases = {
      {"[Options]\nA=1\nB = 2 \n", "Options", {{"A", "1"}, {"B", "2"}}},
      {"[Options]\nA=\"q\"\n;c=3\nno value\n\nB=\n", "options", {{"A", "\"q\""}, {"B", ""}}},
      {"[Options]\nA=1\n[Next]\nB=2\n[Options]\nC=3\n", "Options", {{"A", "1"}}},
      {"[Options]\nA=1\nA=2\n", "Options", {{"A", "1"}, {"A", "2"}}},
      {"[Other]\nA=1\n", "Options", {}},
  };
  return cases;
}

}  // namespace idmod::profilecases
