#include <windows.h>

#include "LibraryFolder.h"
#include "PrintFaceHost.h"

namespace idmod::test {
namespace {

using PrintFaceFn = int(__stdcall*)(int, int, int, unsigned char*, int*);
using LastErrorFn = int(__stdcall*)(int*, wchar_t*, int*);

class WinPrintFaceHost final : public PrintFaceHost {
 public:
  WinPrintFaceHost() {
    lib_.Load();
    lib_.Call("RDK_InitComm", 1001);
  }
  int Read(const std::string& card, int mode) override {
    lib_.PutCardFile(SampleCardPath(std::wstring(card.begin(), card.end())));
    return lib_.Call("RDK_Read_Content", mode);
  }
  int PrintFace(int side, int format, int dpi, unsigned char* buffer, int* size) override {
    return lib_.Export<PrintFaceFn>("Idmod_GetPrintFace")(side, format, dpi, buffer, size);
  }
  std::string LastStatus() override {
    wchar_t text[512] = {};
    int size = sizeof text;
    int code = 0;
    if (lib_.Export<LastErrorFn>("Idmod_GetLastError")(&code, text, &size) != 1) return "";
    const std::wstring message(text);
    const std::wstring status = message.substr(0, message.find(L':'));
    return std::string(status.begin(), status.end());
  }

 private:
  LibraryFolder lib_;
};

}  // namespace

std::unique_ptr<PrintFaceHost> OpenPrintFaceHost() { return std::make_unique<WinPrintFaceHost>(); }

}  // namespace idmod::test
