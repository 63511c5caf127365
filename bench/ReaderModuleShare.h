// What the simulated reader module itself spends inside a read: the same SDT_ calls that a read
// makes, made directly. Shown beside the floor, as the part of a read that is neither the
// library's nor the platform's (a real module spends most of a second there instead); also the
// source of the text record the floor plans its faces from.
#pragma once

#include <string>

#include "BenchHost.h"

namespace idmod::bench {

class ReaderModuleShare {
 public:
  explicit ReaderModuleShare(const std::string& folder);
  ~ReaderModuleShare();
  ReaderModuleShare(const ReaderModuleShare&) = delete;
  ReaderModuleShare& operator=(const ReaderModuleShare&) = delete;
  bool Ready() const { return readBaseFP_ != nullptr && readBase_ != nullptr; }

  // The block reads of one card, and the appended-address read of a resident card.
  void Read(bool residentCard);
  // The 256-byte text record of the last Read.
  const unsigned char* TextRecord() const { return text_; }

 private:
  using ReadBaseFPFn = int(IDMOD_BENCH_CALL*)(int, unsigned char*, unsigned int*, unsigned char*,
                                              unsigned int*, unsigned char*, unsigned int*, int);
  using ReadBaseFn = int(IDMOD_BENCH_CALL*)(int, unsigned char*, unsigned int*, unsigned char*,
                                            unsigned int*, int);
  using ReadAppendedFn = int(IDMOD_BENCH_CALL*)(int, unsigned char*, unsigned int*, int);
  void* module_ = nullptr;
  ReadBaseFPFn readBaseFP_ = nullptr;
  ReadBaseFn readBase_ = nullptr;
  ReadAppendedFn readAppended_ = nullptr;
  unsigned char text_[256] = {};
  unsigned char photo_[1024] = {};
  unsigned char fingerprint_[1024] = {};
};

}  // namespace idmod::bench
