/* The C library names that gcc 12's static libstdc++ and the start files use and glibc 2.31 lacks
 * or holds under older versions, for the builds that must load with glibc 2.31: against the
 * Debian 11 sysroot, the two names 2.31 lacks; against a newer sysroot, also the names it moved.
 * Hidden: each library and program keeps its own copy and exports none of them. */
#define _GNU_SOURCE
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

#if __GLIBC_PREREQ(2, 34)
/* Built against a newer C library than the desks' (cmake/linux/older_glibc_header.py): the names
 * that gcc 12's static libstdc++ calls and the newer library moved into libc.so.6 are bound here to
 * their older versions, which an older glibc has in libpthread.so.0 (each binary names it). Each
 * replacement calls the old version under a name of its own, bound by .symver. */
#include <pthread.h>

#define IDMOD_OLDER(name) \
  __asm__(".symver idmod_older_" #name "," #name "@" IDMOD_OLDER_GLIBC_VERSION_##name)
#define IDMOD_HIDDEN __attribute__((visibility("hidden")))

int idmod_older_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
IDMOD_OLDER(pthread_create);
IDMOD_HIDDEN int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                                void* (*start)(void*), void* argument)
{
  return idmod_older_pthread_create(thread, attributes, start, argument);
}

int idmod_older_pthread_detach(pthread_t);
IDMOD_OLDER(pthread_detach);
IDMOD_HIDDEN int pthread_detach(pthread_t thread) { return idmod_older_pthread_detach(thread); }

int idmod_older_pthread_join(pthread_t, void**);
IDMOD_OLDER(pthread_join);
IDMOD_HIDDEN int pthread_join(pthread_t thread, void** result)
{
  return idmod_older_pthread_join(thread, result);
}

int idmod_older_pthread_once(pthread_once_t*, void (*)(void));
IDMOD_OLDER(pthread_once);
IDMOD_HIDDEN int pthread_once(pthread_once_t* once, void (*routine)(void))
{
  return idmod_older_pthread_once(once, routine);
}

int idmod_older_pthread_key_create(pthread_key_t*, void (*)(void*));
IDMOD_OLDER(pthread_key_create);
IDMOD_HIDDEN int pthread_key_create(pthread_key_t* key, void (*destructor)(void*))
{
  return idmod_older_pthread_key_create(key, destructor);
}

int idmod_older_pthread_key_delete(pthread_key_t);
IDMOD_OLDER(pthread_key_delete);
IDMOD_HIDDEN int pthread_key_delete(pthread_key_t key) { return idmod_older_pthread_key_delete(key); }

void* idmod_older_pthread_getspecific(pthread_key_t);
IDMOD_OLDER(pthread_getspecific);
IDMOD_HIDDEN void* pthread_getspecific(pthread_key_t key) { return idmod_older_pthread_getspecific(key); }

int idmod_older_pthread_setspecific(pthread_key_t, const void*) __attribute__((access(none, 2)));
IDMOD_OLDER(pthread_setspecific);
IDMOD_HIDDEN int pthread_setspecific(pthread_key_t key, const void* value)
{
  return idmod_older_pthread_setspecific(key, value);
}

int idmod_older_pthread_rwlock_rdlock(pthread_rwlock_t*);
IDMOD_OLDER(pthread_rwlock_rdlock);
IDMOD_HIDDEN int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
  return idmod_older_pthread_rwlock_rdlock(lock);
}

int idmod_older_pthread_rwlock_wrlock(pthread_rwlock_t*);
IDMOD_OLDER(pthread_rwlock_wrlock);
IDMOD_HIDDEN int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
  return idmod_older_pthread_rwlock_wrlock(lock);
}

int idmod_older_pthread_rwlock_unlock(pthread_rwlock_t*);
IDMOD_OLDER(pthread_rwlock_unlock);
IDMOD_HIDDEN int pthread_rwlock_unlock(pthread_rwlock_t* lock)
{
  return idmod_older_pthread_rwlock_unlock(lock);
}
#endif

#if __GLIBC_PREREQ(2, 33)
/* glibc 2.33 made stat, fstat, lstat and fstatat functions of their own; before, they were inline
 * calls of __xstat and its siblings with the version of struct stat the headers describe, which
 * every later glibc still serves. */
#include <fcntl.h>
#include <sys/stat.h>

#if defined(__mips__) && _MIPS_SIM == _ABI64
#define IDMOD_STAT_VERSION 3
#elif defined(__aarch64__)
#define IDMOD_STAT_VERSION 0
#else
#error "the struct stat version of glibc before 2.33 is not known for this architecture"
#endif

int __xstat(int, const char*, struct stat*);
int __lxstat(int, const char*, struct stat*);
int __fxstat(int, int, struct stat*);
int __fxstatat(int, int, const char*, struct stat*, int);
int __xstat64(int, const char*, struct stat64*);
int __lxstat64(int, const char*, struct stat64*);
int __fxstat64(int, int, struct stat64*);
int __fxstatat64(int, int, const char*, struct stat64*, int);

__attribute__((visibility("hidden"))) int stat(const char* path, struct stat* status)
{
  return __xstat(IDMOD_STAT_VERSION, path, status);
}
__attribute__((visibility("hidden"))) int lstat(const char* path, struct stat* status)
{
  return __lxstat(IDMOD_STAT_VERSION, path, status);
}
__attribute__((visibility("hidden"))) int fstat(int descriptor, struct stat* status)
{
  return __fxstat(IDMOD_STAT_VERSION, descriptor, status);
}
__attribute__((visibility("hidden"))) int fstatat(int folder, const char* path, struct stat* status,
                                                  int flags)
{
  return __fxstatat(IDMOD_STAT_VERSION, folder, path, status, flags);
}
__attribute__((visibility("hidden"))) int stat64(const char* path, struct stat64* status)
{
  return __xstat64(IDMOD_STAT_VERSION, path, status);
}
__attribute__((visibility("hidden"))) int lstat64(const char* path, struct stat64* status)
{
  return __lxstat64(IDMOD_STAT_VERSION, path, status);
}
__attribute__((visibility("hidden"))) int fstat64(int descriptor, struct stat64* status)
{
  return __fxstat64(IDMOD_STAT_VERSION, descriptor, status);
}
__attribute__((visibility("hidden"))) int fstatat64(int folder, const char* path,
                                                    struct stat64* status, int flags)
{
  return __fxstatat64(IDMOD_STAT_VERSION, folder, path, status, flags);
}
#endif
