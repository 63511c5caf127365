/* The start of a program built against glibc 2.34 or newer for desks with an older one. The newer
 * start file (Scrt1.o) hands __libc_start_main no function to run the program's constructors,
 * since the newer glibc finds them itself; an older glibc runs only what it is handed, so this
 * start hands it the constructors, which the newer one then runs the same way. In a static
 * library: only a program, whose start file names __libc_start_main, takes it in. */
#include <features.h>

#if __GLIBC_PREREQ(2, 34)
typedef int (*idmod_main_function)(int, char**, char**);

int idmod_older___libc_start_main(idmod_main_function, int, char**, idmod_main_function,
                                  void (*)(void), void (*)(void), void*);
__asm__(".symver idmod_older___libc_start_main,__libc_start_main@" IDMOD_OLDER_GLIBC_VERSION___libc_start_main);

extern void _init(void);
extern void (*__init_array_start[])(int, char**, char**) __attribute__((visibility("hidden")));
extern void (*__init_array_end[])(int, char**, char**) __attribute__((visibility("hidden")));

/* What glibc before 2.34 linked into each program as __libc_csu_init: the program's .init, then
 * its constructors in order (the loader has run the preinit ones already). */
static int idmod_run_constructors(int count, char** arguments, char** environment)
{
  _init();
  for (unsigned long at = 0; at < (unsigned long)(__init_array_end - __init_array_start); ++at) {
    (*__init_array_start[at])(count, arguments, environment);
  }
  return 0;
}

__attribute__((visibility("hidden"))) int __libc_start_main(
  idmod_main_function main, int count, char** arguments, idmod_main_function init,
  void (*fini)(void), void (*loader_fini)(void), void* stack_end)
{
  (void)init;
  return idmod_older___libc_start_main(main, count, arguments, idmod_run_constructors, fini,
                                       loader_fini, stack_end);
}
#endif
