#include "core/api/PublishedCodes.h"

#include <iterator>

namespace idmod {
namespace {

using S = ReaderStatus;
using E = Export;
constexpr int kAny = kAnyModuleCode;

const PublishedCodeRow kRows[] = {
    {E::InitComm, S::Ok, kAny, 1},
    {E::InitComm, S::NoModule, kAny, -2},
    // The port opened but the security module did not answer; the port is closed again.
    {E::InitComm, S::SecurityModuleNotReady, kAny, 144},
    // The module answers 1 when the port cannot be opened; hosts read that as 0.
    {E::InitComm, S::ModuleRefused, 1, 0},
    {E::InitComm, S::ModuleRefused, kAny, kPassModuleCode},

    {E::CloseComm, S::Ok, kAny, 1},
    {E::CloseComm, S::ModuleRefused, kAny, 0},
    {E::CloseComm, S::PortClosed, kAny, -1},
    {E::CloseComm, S::NoModule, kAny, -2},

    {E::SetBaudRate, S::Ok, kAny, kPassModuleCode},
    {E::SetBaudRate, S::ModuleRefused, kAny, kPassModuleCode},
    {E::SetBaudRate, S::NoEntryPoint, kAny, -1},

    {E::FindCard, S::Ok, kAny, 0},
    {E::FindCard, S::ModuleRefused, kAny, -1},
    {E::FindCard, S::PortClosed, kAny, -2},
    {E::FindCard, S::NoModule, kAny, -3},

    {E::SelectCard, S::Ok, kAny, 0},
    {E::SelectCard, S::ModuleRefused, kAny, -1},
    {E::SelectCard, S::PortClosed, kAny, -2},
    {E::SelectCard, S::NoModule, kAny, -3},

    {E::AuthenticateFind, S::Ok, kAny, kAuthenticateContinues},
    {E::AuthenticateFind, S::NoModule, kAny, 0},
    {E::AuthenticateFind, S::PortClosed, kAny, 4},
    {E::AuthenticateFind, S::ModuleRefused, kAny, 2},
    {E::AuthenticateSelect, S::Ok, kAny, 1},
    {E::AuthenticateSelect, S::NoModule, kAny, 0},
    {E::AuthenticateSelect, S::PortClosed, kAny, 4},
    {E::AuthenticateSelect, S::ModuleRefused, kAny, 3},

    {E::CardInPosition, S::Ok, kAny, kPassValue},
    {E::CardInPosition, S::PortClosed, kAny, 0},
    {E::CardInPosition, S::ModuleRefused, kAny, -1},
    {E::CardInPosition, S::NoModule, kAny, -3},
    {E::CardInPosition, S::NoEntryPoint, kAny, -3},

    {E::SwitchAntenna, S::Ok, kAny, kPassModuleCode},
    {E::SwitchAntenna, S::ModuleRefused, kAny, kPassModuleCode},
    {E::SwitchAntenna, S::PortClosed, kAny, 0},
    {E::SwitchAntenna, S::NoModule, kAny, -3},
    {E::SwitchAntenna, S::NoEntryPoint, kAny, -3},

    {E::GetStatus, S::Ok, kAny, 1},

    {E::ReadContent, S::Ok, kAny, 1},
    {E::ReadContent, S::ModuleRefused, kAny, 0},
    {E::ReadContent, S::NoCardKind, kAny, 0},
    {E::ReadContent, S::PortClosed, kAny, 4},
    {E::ReadContent, S::NoModule, kAny, 99},

    {E::GetSAMID, S::Ok, kAny, 1},

    {E::ReadSDT, S::Ok, kAny, 0},
    {E::ReadSDT, S::ModuleRefused, kAny, -1},
    {E::ReadSDT, S::PortClosed, kAny, -2},
    {E::ReadSDT, S::NoModule, kAny, -3},
    {E::ReadSDT, S::BadBuffer, kAny, -4},
    {E::ReadSDT, S::PhotoNotDecoded, kAny, -5},

    {E::DecodeWltData, S::Ok, kAny, 1},
};

}  // namespace

const PublishedCodeRow* PublishedCodeRows(int& count) {
  count = static_cast<int>(std::size(kRows));
  return kRows;
}

int OtherStatusCode(Export exportName) {
  switch (exportName) {
    case E::InitComm:
    case E::CloseComm:
      return -2;
    case E::SetBaudRate:
    case E::GetStatus:
    case E::ReadSDT:
      return -1;
    case E::FindCard:
    case E::SelectCard:
    case E::CardInPosition:
    case E::SwitchAntenna:
      return -3;
    case E::ReadContent:
      return 99;
    case E::AuthenticateFind:
    case E::AuthenticateSelect:
    case E::GetSAMID:
    case E::DecodeWltData:
      return 0;
  }
  return 0;
}

ReaderStatus PublishedStatus(ReaderStatus status) {
  return status == S::NoCard || status == S::NoReader ? S::ModuleRefused : status;
}

int PublishedCode(Export exportName, const ReaderResult& result, int value) {
  const ReaderStatus status = PublishedStatus(result.status);
  for (const PublishedCodeRow& row : kRows) {
    if (row.exportName != exportName || row.status != status) continue;
    if (row.moduleCode != kAnyModuleCode && row.moduleCode != result.moduleCode) continue;
    if (row.code == kPassModuleCode) return result.moduleCode;
    if (row.code == kPassValue) return value;
    return row.code;
  }
  return OtherStatusCode(exportName);
}

}  // namespace idmod
