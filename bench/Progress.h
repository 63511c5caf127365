// One line on the standard error per stage of a long run, so that a person sees it move; the
// figures themselves go to the standard output.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace idmod::bench {

inline void Progress(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::fputs("idmod_bench: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  va_end(arguments);
}

}  // namespace idmod::bench
