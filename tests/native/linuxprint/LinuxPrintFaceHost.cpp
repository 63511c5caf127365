#include "LinuxLibraryFolder.h"
#include "PrintFaceHost.h"

namespace idmod::test {
namespace {

class LinuxPrintFaceHost final : public PrintFaceHost {
 public:
  LinuxPrintFaceHost() {
    folder_.Load();
    IDMOD_FN(folder_, RDK_InitComm)(1001);
  }
  int Read(const std::string& card, int mode) override {
    folder_.PutSampleCard(card);
    return IDMOD_FN(folder_, RDK_Read_Content)(mode);
  }
  int PrintFace(int side, int format, int dpi, unsigned char* buffer, int* size) override {
    return IDMOD_FN(folder_, Idmod_GetPrintFace)(side, format, dpi, buffer, size);
  }
  std::string LastStatus() override {
    IDMOD_WCHAR text[512] = {};
    int size = sizeof text;
    int code = 0;
    if (IDMOD_FN(folder_, Idmod_GetLastError)(&code, text, &size) != 1) return "";
    std::string status;
    for (const IDMOD_WCHAR* unit = text; *unit != 0 && *unit != ':'; ++unit) {
      status.push_back(static_cast<char>(*unit));
    }
    return status;
  }

 private:
  LinuxLibraryFolder folder_;
};

}  // namespace

std::unique_ptr<PrintFaceHost> OpenPrintFaceHost() {
  return std::make_unique<LinuxPrintFaceHost>();
}

}  // namespace idmod::test
