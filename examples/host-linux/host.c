/* The smallest Linux host: opens the first USB reader, reads the card on it without writing a
 * file and prints the holder's name, or why it could not. Built against an installed libidmod:
 *   gcc host.c $(pkg-config --cflags --libs idmod) -o host
 * or with CMake (CMakeLists.txt beside it): find_package(Idmod), target Idmod::Idmod. */
#include <locale.h>
#include <stdio.h>

#include "Idmod.h"

int main(void) {
    char name[IDMOD_FIELD_SIZE];
    int size = (int)sizeof name;
    int opened;
    /* The 8-bit functions deliver text in the locale's character set. */
    setlocale(LC_ALL, "");
    opened = RDK_InitComm(1001);
    if (opened == IDMOD_INITCOMM_OPENED && RDK_Authenticate() == IDMOD_AUTH_SELECTED &&
        RDK_Read_Content(IDMOD_READ_MODE_NO_FILES) == IDMOD_READ_DONE &&
        GetPeopleName(name, &size) == 1) {
        printf("%s\n", name);
        RDK_CloseComm();
        return 0;
    }
    {
        IDMOD_WCHAR why[512];
        int whySize = (int)sizeof why;
        int moduleCode = 0;
        int i;
        fprintf(stderr, "RDK_InitComm %d: ", opened);
        if (Idmod_GetLastError(&moduleCode, why, &whySize) == 1) {
            /* UTF-16; the status names and sentences are ASCII. */
            for (i = 0; i < whySize / 2 - 1; ++i) fputc(why[i] < 128 ? (int)why[i] : '?', stderr);
        }
        fprintf(stderr, " (module %d)\n", moduleCode);
    }
    if (opened == IDMOD_INITCOMM_OPENED) RDK_CloseComm();
    return 1;
}
