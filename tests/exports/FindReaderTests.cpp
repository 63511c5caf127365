// Idmod_FindReader through the library: the simulated reader answers on the
// ports its settings name; discovery reports the first, closes every port it
// opened and leaves the host to open the one it found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

using FindReaderFn = int(IDMOD_CALL*)(int*);

constexpr int kUntouched = -7;

// The module files' names as the trace gives them.
const std::string kUsb = LibraryFile("sdtapi_U");
const std::string kSerial = LibraryFile("sdtapi_D");

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

int FindReader(const HostFolder& lib, int* port) {
  return lib.Export<FindReaderFn>("Idmod_FindReader")(port);
}

// The ports of `entry`'s calls, in order, with the file that received each.
std::vector<std::string> PortsOf(const HostFolder& lib, const std::string& entry) {
  std::vector<std::string> ports;
  for (const ModuleCall& call : lib.CallsTo(entry)) {
    ports.push_back(call.flavour + " " + (call.args.empty() ? "" : call.args[0]));
  }
  return ports;
}

std::vector<std::string> Opens(const std::string& flavour, int first, int last) {
  std::vector<std::string> ports;
  for (int port = first; port <= last; ++port)
    ports.push_back(flavour + " " + std::to_string(port));
  return ports;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct PortsCase {
  const char* label;
  const char* ports;  // [Module] Ports, or null for none
  int result;
  int port;
  std::vector<std::string> opens;
  std::vector<std::string> closes;
};

TEST(FindReader, ReportsTheFirstPortWithAReaderAndClosesItAgain) {
  const std::vector<std::string> allUsb = Opens(kUsb, 1001, 1016);
  const PortsCase cases[] = {
      {"every port answers", nullptr, 1, 1001, {kUsb + " 1001"}, {kUsb + " 1001"}},
      {"a USB and a serial reader",
       "1003 5",
       1,
       1003,
       Opens(kUsb, 1001, 1003),
       {kUsb + " 1003"}},
      {"a serial reader only",
       "12",
       1,
       12,
       Joined(allUsb, Opens(kSerial, 1, 12)),
       {kSerial + " 12"}},
      {"no reader", "", 0, kUntouched, Joined(allUsb, Opens(kSerial, 1, 16)), {}},
      {"readers outside both ranges",
       "0 17 1017",
       0,
       kUntouched,
       Joined(allUsb, Opens(kSerial, 1, 16)),
       {}},
  };
  for (const PortsCase& c : cases) {
    OptionFolder folder;
    if (c.ports != nullptr) folder.Lib().SetSetting("Module", "Ports", c.ports);
    folder.Lib().Load();
    ASSERT_EQ(1, folder.SetOption("Messages", "0"));
    folder.Lib().ClearCalls();
    int port = kUntouched;
    EXPECT_EQ(c.result, FindReader(folder.Lib(), &port)) << c.label;
    EXPECT_EQ(c.port, port) << c.label;
    if (c.result == 0) {
      EXPECT_TRUE(StartsWith(folder.LastError(), "NoReader: "))
          << c.label << ": " << folder.LastError();
    }
    EXPECT_EQ(c.opens, PortsOf(folder.Lib(), "SDT_OpenPort")) << c.label;
    EXPECT_EQ(c.closes, PortsOf(folder.Lib(), "SDT_ClosePort")) << c.label;
    // Discovery leaves no port open.
    EXPECT_EQ(-1, folder.Lib().Call("RDK_CloseComm")) << c.label;
    if (c.result == 1) {
      EXPECT_EQ(1, folder.Lib().Call("RDK_InitComm", port)) << c.label;
      EXPECT_EQ(1, folder.Lib().Call("RDK_Read_Content", 3)) << c.label;
    }
  }
}

struct NoModuleCase {
  const char* label;
  bool usb;
  bool serial;
};

TEST(FindReader, NoModuleLibraryFindsNothing) {
  const NoModuleCase cases[] = {
      {"neither library", false, false},
  };
  for (const NoModuleCase& c : cases) {
    HostSetup setup;
    if (!c.usb) setup.usbModule.clear();
    if (!c.serial) setup.serialModule.clear();
    OptionFolder folder(setup);
    folder.Lib().SetSetting("Module", "Ports", "5");
    folder.Lib().Load();
    ASSERT_EQ(1, folder.SetOption("Messages", "0"));
    int port = kUntouched;
    EXPECT_EQ(0, FindReader(folder.Lib(), &port)) << c.label;
    EXPECT_EQ(kUntouched, port) << c.label;
    EXPECT_TRUE(StartsWith(folder.LastError(), "NoModule: "))
        << c.label << ": " << folder.LastError();
    EXPECT_TRUE(folder.Lib().CallsTo("SDT_OpenPort").empty()) << c.label;
  }
}

TEST(FindReader, MissingSerialLibraryStillFindsAndLaterOpensUsbReaders) {
  HostSetup setup;
  setup.serialModule.clear();
  OptionFolder folder(setup);
  folder.Lib().SetSetting("Module", "Ports", "5");
  folder.Lib().Load();
  ASSERT_EQ(1, folder.SetOption("Messages", "0"));
  int port = kUntouched;
  EXPECT_EQ(0, FindReader(folder.Lib(), &port));
  EXPECT_EQ(kUntouched, port);
  EXPECT_TRUE(StartsWith(folder.LastError(), "NoReader: ")) << folder.LastError();
  // The failed switch to the serial flavour does not disable the USB one.
  folder.Lib().SetSetting("Module", "Ports", "1009");
  EXPECT_EQ(1, FindReader(folder.Lib(), &port));
  EXPECT_EQ(1009, port);
  EXPECT_EQ(1, folder.Lib().Call("RDK_InitComm", 1009));
}

TEST(FindReader, AnOpenPortIsReportedWithoutTouchingThePorts) {
  OptionFolder folder;
  folder.Lib().SetSetting("Module", "Ports", "1003 5");
  folder.Lib().Load();
  ASSERT_EQ(1, folder.Lib().Call("RDK_InitComm", 5));
  folder.Lib().ClearCalls();
  int port = kUntouched;
  EXPECT_EQ(1, FindReader(folder.Lib(), &port));
  EXPECT_EQ(5, port);
  EXPECT_TRUE(folder.Lib().Calls().empty());
  EXPECT_EQ(1, folder.Lib().Call("RDK_Read_Content", 3));
  EXPECT_EQ(1, folder.Lib().Call("RDK_CloseComm"));
}

TEST(FindReader, UnusablePortPointerIsRefused) {
  OptionFolder folder;
  folder.Lib().Load();
  folder.Lib().ClearCalls();
  // A read-only page (the executable's own header page: tests/win).
  HostPages pages(Access::kReadOnly, Access::kReadOnly);
  int* const unwritable[] = {nullptr, reinterpret_cast<int*>(pages.Second())};
  for (int* port : unwritable) {
    EXPECT_EQ(0, FindReader(folder.Lib(), port));
    EXPECT_TRUE(StartsWith(folder.LastError(), "BadBuffer: ")) << folder.LastError();
  }
  EXPECT_TRUE(folder.Lib().CallsTo("SDT_OpenPort").empty());
}

// The USB flavour is bound first and, missing, disables the catalogue calls;
// discovery binds again, skips it and finds the serial reader, which then opens.
TEST(FindReader, WithoutTheUsbLibraryDiscoveryFindsTheSerialReader) {
  HostSetup setup;
  setup.usbModule.clear();
  OptionFolder folder(setup);
  folder.Lib().SetSetting("Module", "Ports", "5");
  folder.Lib().Load();
  ASSERT_EQ(1, folder.SetOption("Messages", "0"));
  EXPECT_EQ(-2, folder.Lib().Call("RDK_InitComm", 5));
  int port = kUntouched;
  ASSERT_EQ(1, FindReader(folder.Lib(), &port)) << folder.LastError();
  EXPECT_EQ(5, port);
  EXPECT_EQ(1, folder.Lib().Call("RDK_InitComm", port));
}

}  // namespace
}  // namespace idmod::exports
