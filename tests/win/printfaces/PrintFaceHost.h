// What the print-face cases ask of a host of the library, so that the same cases run against
// Idmod.dll under wine (x86, x64) and against libidmod.so natively.
#pragma once

#include <memory>
#include <string>

namespace idmod::test {

class PrintFaceHost {
 public:
  virtual ~PrintFaceHost() = default;
  // Puts the sample card (samples/cards/<card>.card) on the reader and reads it in `mode`;
  // RDK_Read_Content's result.
  virtual int Read(const std::string& card, int mode) = 0;
  virtual int PrintFace(int side, int format, int dpi, unsigned char* buffer, int* size) = 0;
  // The status name of the calling thread's last error ("BadArgument").
  virtual std::string LastStatus() = 0;
};

// A fresh library folder with the simulated reader, the library loaded and port 1001 open.
std::unique_ptr<PrintFaceHost> OpenPrintFaceHost();

}  // namespace idmod::test
