#include "core/api/ValueExpansion.h"

#include "platform/Platform.h"

namespace idmod {
namespace {

bool NameStart(wchar_t c) { return c == L'_' || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool NamePart(wchar_t c) { return NameStart(c) || (c >= L'0' && c <= L'9'); }

}  // namespace

ExpandedValue ExpandEnvironmentVariables(const std::wstring& value) {
  ExpandedValue result;
  const auto variable = [&result](const std::wstring& name) {
    std::wstring setting;
    if (EnvironmentValue(name, setting)) {
      result.value += setting;
    } else if (result.complete) {
      result.complete = false;
      result.missing = name;
    }
  };
  size_t at = 0;
  if (kShellVariableForms && !value.empty() && value[0] == L'~' &&
      (value.size() == 1 || value[1] == L'/')) {
    variable(L"HOME");
    at = 1;
  }
  while (at < value.size()) {
    const wchar_t c = value[at];
    if (c == L'%') {
      const size_t close = value.find(L'%', at + 1);
      if (close != std::wstring::npos && close > at + 1) {
        variable(value.substr(at + 1, close - at - 1));
        at = close + 1;
        continue;
      }
      if (close == at + 1) {
        result.value += L"%%";
        at += 2;
        continue;
      }
    } else if (c == L'$' && kShellVariableForms && at + 1 < value.size()) {
      if (value[at + 1] == L'{') {
        const size_t close = value.find(L'}', at + 2);
        if (close != std::wstring::npos && close > at + 2) {
          variable(value.substr(at + 2, close - at - 2));
          at = close + 1;
          continue;
        }
      } else if (NameStart(value[at + 1])) {
        size_t end = at + 1;
        while (end < value.size() && NamePart(value[end])) ++end;
        variable(value.substr(at + 1, end - at - 1));
        at = end;
        continue;
      }
    }
    result.value += c;
    ++at;
  }
  if (!result.complete) result.value.clear();
  return result;
}

}  // namespace idmod
