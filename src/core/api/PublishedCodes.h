// One table from (export, reader status) to the code that export publishes.
// Every export translates through it; the demo hosts' words and the
// troubleshooting page are checked against it.
#pragma once

#include <climits>

#include "core/reader/ReaderStatus.h"

namespace idmod {

// The exports whose result comes from a reader status. Authenticate is two
// steps: the find's status decides unless it is Ok, then the select's does.
enum class Export {
  InitComm,
  CloseComm,
  SetBaudRate,
  FindCard,
  SelectCard,
  AuthenticateFind,
  AuthenticateSelect,
  CardInPosition,
  SwitchAntenna,
  GetStatus,
  ReadContent,
  GetSAMID,
  ReadSDT,
  DecodeWltData,
};

// Row codes that stand for a value rather than a number.
constexpr int kPassModuleCode = INT_MIN;             // the module's own result, unchanged
constexpr int kPassValue = INT_MIN + 1;              // the operation's value (the card position)
constexpr int kAnyModuleCode = INT_MIN;              // the row matches whatever the module answered
constexpr int kAuthenticateContinues = INT_MIN + 2;  // find gave Ok: the select decides

struct PublishedCodeRow {
  Export exportName;
  ReaderStatus status;
  int moduleCode;  // kAnyModuleCode, or the one module answer the row is for
  int code;
};

// The rows in order; the first row that matches decides.
const PublishedCodeRow* PublishedCodeRows(int& count);
// The code for a status that no row of the export names.
int OtherStatusCode(Export exportName);

// NoCard and NoReader name what a module's failure meant; the exports publish them as the
// module failures they always were, so the catalogue's codes stay as they are.
ReaderStatus PublishedStatus(ReaderStatus status);

int PublishedCode(Export exportName, const ReaderResult& result, int value = 0);

}  // namespace idmod
