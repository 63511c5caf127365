/* The two C library names that gcc 12's static libstdc++ uses and glibc 2.31 lacks, for the builds
 * against the Debian 11 sysroot. Hidden: each library and program keeps its own copy and exports
 * neither. */
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/random.h>

/* glibc 2.32 sets this once a process has a single thread; 0 is always correct: libstdc++ then
 * takes its atomic paths. */
__attribute__((visibility("hidden"))) char __libc_single_threaded = 0;

/* glibc 2.36's arc4random, for std::random_device: the kernel's random bytes (getrandom, glibc
 * 2.25), retried when interrupted; a kernel without the call ends the process, as glibc's does. */
__attribute__((visibility("hidden"))) uint32_t arc4random(void)
{
  uint32_t value;
  unsigned char* at = (unsigned char*)&value;
  size_t left = sizeof value;
  while (left > 0) {
    ssize_t got = getrandom(at, left, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      abort();
    }
    at += got;
    left -= (size_t)got;
  }
  return value;
}
