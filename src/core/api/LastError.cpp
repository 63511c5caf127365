#include "core/api/LastError.h"

#include <map>

#include "core/api/CallLog.h"
#include "core/api/LibraryState.h"
#include "platform/Platform.h"

namespace idmod {
namespace {

// Keyed by thread id and touched only under the export lock, so no
// thread-local storage has to be set up or torn down in the host's threads.
std::map<unsigned long, LastFailure>* g_failures = nullptr;

std::map<unsigned long, LastFailure>& Failures() {
  if (g_failures == nullptr) g_failures = new std::map<unsigned long, LastFailure>;
  return *g_failures;
}

std::wstring Widened(const char* text) {
  std::wstring wide;
  for (const char* c = text; *c != '\0'; ++c) wide += static_cast<wchar_t>(*c);
  return wide;
}

}  // namespace

void SetLastFailure(ReaderStatus status, int moduleCode, std::wstring subject) {
  if (moduleCode != 0) NoteModuleCode(moduleCode);
  // A missing module is named with the file or entry point and the system's error.
  if (status == ReaderStatus::NoModule && subject.empty() && State().session) {
    subject = State().session->BindingFailure();
  }
  Failures()[CurrentThreadId()] = LastFailure{status, moduleCode, std::move(subject)};
}

void ClearLastFailure() { Failures().erase(CurrentThreadId()); }

LastFailure LastFailureOfThisThread() {
  const auto& failures = Failures();
  const auto found = failures.find(CurrentThreadId());
  return found == failures.end() ? LastFailure{} : found->second;
}

std::wstring LastFailureText(const LastFailure& failure) {
  std::wstring text =
      Widened(StatusName(failure.status)) + L": " + Widened(StatusSentence(failure.status));
  if (!failure.subject.empty()) text += L": " + failure.subject;
  return text;
}

int Publish(Export exportName, const ReaderResult& result, int value) {
  if (result.moduleCode != 0) NoteModuleCode(result.moduleCode);
  if (!result.ok()) SetLastFailure(result.status, result.moduleCode);
  return PublishedCode(exportName, result, value);
}

void ForgetAllFailures() {
  delete g_failures;
  g_failures = nullptr;
}

}  // namespace idmod
