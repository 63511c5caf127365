/*
 * Idmod.h - the exports of Idmod.dll, the identity-card reading library,
 * and of libidmod.so, its Linux build (x86_64) with the same functions,
 * arguments and results; beside it the reader vendor's libsdtapi_U.so,
 * libsdtapi_D.so and libWltRS.so take the place of the DLLs named below.
 *
 * Idmod.dll comes in two builds with the same exports: a 32-bit host (x86)
 * loads the x86 Idmod.dll, a 64-bit host (x64) the x64 one; this header
 * serves both. Whatever the host's bitness, the reader vendor's module and
 * photo libraries beside Idmod.dll (sdtapi_U.dll, sdtapi_D.dll, WltRS.dll)
 * must be built for the same bitness. A library of the other bitness does
 * not load: LoadLibrary fails with error 193 (ERROR_BAD_EXE_FORMAT) and .NET
 * throws BadImageFormatException; vendor libraries of the other bitness
 * make Idmod.dll show "Could not get SDT_OpenPort address!" and report no
 * reader-module library (RDK_InitComm returns -2).
 *
 * Every function uses the standard Windows calling convention (__stdcall,
 * the callee removes the arguments; x64 has one convention and ignores the
 * keyword), takes only int values and pointers, and returns a 32-bit signed
 * int. The export table carries the plain names (no @n decoration) under
 * the fixed ordinals of Idmod.def, so a host may link libIdmod.a (mingw) or
 * Idmod.lib (MSVC-style linkers) of its architecture, or load the DLL and
 * look the names up at run time.
 *
 * Text. Functions whose name ends in U exchange UTF-16 text with a
 * terminating zero character; the others exchange 8-bit text in the ANSI
 * code page of the calling thread (936, GBK, on a system set up for
 * Simplified Chinese), with a terminating zero byte. On Linux the 8-bit text
 * is in the character set of the calling thread's locale (nl_langinfo
 * (CODESET) after the host's setlocale; ASCII in the "C" locale); the option
 * Charset=GBK makes it GBK on either system.
 *
 * Buffer contract of every accessor that takes (buffer, size):
 *   - the host passes its buffer and a pointer to an int holding the
 *     buffer's size in bytes;
 *   - on delivery the function copies the data, sets *size to the number of
 *     bytes delivered (8-bit text: its bytes + 1; UTF-16 text: 2 x its
 *     characters + 2; blocks: their length) and returns 1;
 *   - it returns 0 and writes neither the buffer nor *size when a pointer is
 *     null, the buffer is not writable for *size bytes, no card has been
 *     read successfully since the last RDK_Read_Content started, or the data
 *     does not fit into *size bytes. The needed size is not reported: the
 *     IDMOD_..._SIZE constants below are always enough.
 *   A field that the card's kind does not carry is delivered as one space.
 *   The exceptions say so at their declarations: GetWltData and GetSexCode
 *   (the size is checked, not changed), GetIssuesNum and GetIssuesNumU (one
 *   int, no size), RDK_GetSAMID, RDK_GetSAMIDU and GetEquipmentName (no size
 *   argument), RDK_Read_SDT (two buffers, sizes read, never changed, -4 for
 *   bad ones) and DecodeWltData (fixed sizes, no size arguments).
 *   The face buffers are large (IDMOD_BASE64_FACE_SIZE_U is 2 MiB): allocate
 *   them on the heap; as a local array they overflow a 1 MiB thread stack.
 *
 * The reader module. The first call that needs the reader (never the load of
 * Idmod.dll) loads sdtapi_U.dll (sdtapi_D.dll for ports 1 to 16) and
 * WltRS.dll from the folder of Idmod.dll and resolves their entry points.
 * Required: SDT_OpenPort, SDT_ClosePort, SDT_StartFindIDCard,
 * SDT_SelectIDCard, SDT_ReadBaseMsg, SDT_ReadNewAppMsg, SDT_GetSAMStatus,
 * SDT_GetSAMID, SDT_GetSAMIDToStr, SDT_SetMaxRFByte, and GetBmp or unpack in
 * WltRS.dll. Optional: SDT_ReadBaseFPMsg (without it reads deliver a zero
 * fingerprint block), SDT_SetCOMBaud (RDK_SetBaudRate -1),
 * SDT_CardInPosition and SDT_SwitchAntenna (-3 from their exports). A
 * library or required entry point missing then shows a message box (none
 * with Messages=0) and leaves the library without a reader module until it
 * is unloaded or Idmod_FindReader binds again: the exports give their "no
 * module" codes (IDMOD_..._NO_MODULE below; RDK_CardInPosition and
 * RDK_SwitchAntenna 0, RDK_GetStatus -1, RDK_SetBaudRate -1 unless only
 * WltRS.dll is missing), also after the files are put back, until the host
 * calls Idmod_FindReader (no restart needed) or unloads and loads the library.
 *
 * Threads. The library starts no thread. Every export runs under one
 * process-wide lock, so calls from several threads are serialised: a field
 * fetched while another thread reads comes whole, from the card before or the
 * card after. The state is process-wide: which card "the last read" is
 * depends on the order in which the threads got the lock.
 */
#ifndef IDMOD_H
#define IDMOD_H

#include <stddef.h>

/* The U functions exchange UTF-16 code units: wchar_t on Windows, where it
   is 16 bits wide, and uint16_t in libidmod.so on Linux, where wchar_t is
   32 bits. Linux has one calling convention, so IDMOD_CALL is empty there. */
#if defined(_WIN32)
#ifndef IDMOD_API
#define IDMOD_API __declspec(dllimport)
#endif
#define IDMOD_CALL __stdcall
typedef wchar_t IDMOD_WCHAR;
#else
#include <stdint.h>
#ifndef IDMOD_API
#define IDMOD_API
#endif
#define IDMOD_CALL
typedef uint16_t IDMOD_WCHAR;
#endif

typedef char IdmodWideCharIsUtf16[sizeof(IDMOD_WCHAR) == 2 ? 1 : -1];

/* Read modes of RDK_Read_Content and the files each writes into the folder
   of Idmod.dll (the OutputFolder option's folder when set; none with
   WriteFiles=0) after a successful read. A file that the mode does not write
   keeps what an earlier read left in it, possibly of another card. */
#define IDMOD_READ_MODE_FULL 1     /* wz.txt, faces, front.jpg, back.jpg, xp.wlt, fp.dat */
#define IDMOD_READ_MODE_RAW 2      /* wz.txt = the raw 256-byte text record, xp.wlt, fp.dat */
#define IDMOD_READ_MODE_NO_FILES 3 /* nothing; the same as RDK_Read_FPContent */
#define IDMOD_READ_MODE_TEXT_AND_PHOTO 4 /* wz.txt, zp.bmp, fp.dat */

/* Card kinds, and the letters that GetCertType delivers for them (the
   resident identity card delivers the empty text). */
#define IDMOD_CARD_RESIDENT 0    /* resident identity card */
#define IDMOD_CARD_FOREIGN_OLD 1 /* foreign permanent-resident card, old generation */
#define IDMOD_CARD_PERMIT 2      /* residence permit for Hong Kong, Macao, Taiwan residents */
#define IDMOD_CARD_FOREIGN_NEW 3 /* foreign permanent-resident card, new generation */
#define IDMOD_CERT_LETTER_FOREIGN_OLD 'I'
#define IDMOD_CERT_LETTER_PERMIT 'J'
#define IDMOD_CERT_LETTER_FOREIGN_NEW 'Y'

/* Port numbers: serial readers (sdtapi_D.dll) and USB readers (sdtapi_U.dll). */
#define IDMOD_PORT_SERIAL_FIRST 1
#define IDMOD_PORT_SERIAL_LAST 16
#define IDMOD_PORT_USB_FIRST 1001
#define IDMOD_PORT_USB_LAST 1016

/* Result codes, by the export (or group of exports) that returns them. Where
   an export passes the reader module's own value on, any other value is that
   module's: IDMOD_MODULE_SUCCESS (144) is its success, IDMOD_MODULE_FOUND (159)
   that of the card search. "No module" means the reader-module library or the
   photo decoder, or one of their required entry points, is missing. */
#define IDMOD_MODULE_SUCCESS 144
#define IDMOD_MODULE_FOUND 159

/* RDK_InitComm; other values are the module's own refusal of the port */
#define IDMOD_INITCOMM_OPENED 1
#define IDMOD_INITCOMM_NOT_OPENED 0 /* the module answered 1: the port did not open */
#define IDMOD_INITCOMM_NO_MODULE (-2)
#define IDMOD_INITCOMM_SECURITY_MODULE_NOT_READY 144 /* the port was closed again */

/* RDK_CloseComm */
#define IDMOD_CLOSECOMM_CLOSED 1
#define IDMOD_CLOSECOMM_MODULE_FAILED 0 /* the port counts as closed all the same */
#define IDMOD_CLOSECOMM_NO_PORT (-1)
#define IDMOD_CLOSECOMM_NO_MODULE (-2)

/* RDK_SetBaudRate; other values are the module's own (144: set) */
#define IDMOD_BAUDRATE_NO_ENTRY_POINT (-1) /* also: no reader-module library */

/* RDK_FindCard and RDK_SelectCard */
#define IDMOD_PRESENCE_DONE 0
#define IDMOD_PRESENCE_REFUSED (-1) /* no card found, or it could not be selected */
#define IDMOD_PRESENCE_NO_PORT (-2)
#define IDMOD_PRESENCE_NO_MODULE (-3)

/* RDK_Authenticate (RDK_AuthenticateForNoJudge always returns 1) */
#define IDMOD_AUTH_SELECTED 1
#define IDMOD_AUTH_NO_CARD 2
#define IDMOD_AUTH_NOT_SELECTED 3
#define IDMOD_AUTH_NO_PORT 4
#define IDMOD_AUTH_NO_MODULE 0

/* RDK_CardInPosition; other values are the module's position value, which
   may be 0 as well (no card in position) */
#define IDMOD_POSITION_NO_PORT 0 /* also: no reader-module library */
#define IDMOD_POSITION_MODULE_FAILED (-1) /* the position query answered other than 144 */
#define IDMOD_POSITION_NO_ENTRY_POINT (-3) /* the module has no SDT_CardInPosition */
#define IDMOD_POSITION_NO_MODULE IDMOD_POSITION_NO_ENTRY_POINT /* earlier name of -3 */

/* RDK_SwitchAntenna; other values are the module's own */
#define IDMOD_ANTENNA_NO_PORT 0 /* also: no reader-module library */
#define IDMOD_ANTENNA_NO_ENTRY_POINT (-3) /* the module has no SDT_SwitchAntenna */
#define IDMOD_ANTENNA_NO_MODULE IDMOD_ANTENNA_NO_ENTRY_POINT /* earlier name of -3 */

/* RDK_GetStatus */
#define IDMOD_STATUS_READY 1
#define IDMOD_STATUS_NOT_READY (-1) /* also: no port open, no reader-module library */

/* RDK_Read_Content and RDK_Read_FPContent */
#define IDMOD_READ_DONE 1
#define IDMOD_READ_FAILED 0 /* the module could not read the card, or its kind is unknown */
#define IDMOD_READ_NO_PORT 4
#define IDMOD_READ_NO_MODULE 99

/* RDK_GetSAMID and RDK_GetSAMIDU */
#define IDMOD_SAMID_DELIVERED 1
#define IDMOD_SAMID_FAILED 0

/* RDK_Read_SDT */
#define IDMOD_RAW_DONE 0
#define IDMOD_RAW_READ_FAILED (-1)
#define IDMOD_RAW_NO_PORT (-2)
#define IDMOD_RAW_NO_MODULE (-3)
#define IDMOD_RAW_BAD_BUFFERS (-4)
#define IDMOD_RAW_PHOTO_NOT_DECODED (-5)

/* DecodeWltData */
#define IDMOD_DECODE_DONE 1
#define IDMOD_DECODE_FAILED 0

/* Buffer sizes in bytes that always hold what the functions deliver. */
#define IDMOD_TEXT_RECORD_SIZE 256       /* RDK_Read_SDT text buffer, at least */
#define IDMOD_WLT_SIZE 1024              /* compressed photo: GetWltData, DecodeWltData */
#define IDMOD_FP_SIZE 1024               /* fingerprint block: GetFPDate, RDK_Read_SDT */
#define IDMOD_BMP_SIZE 38862             /* photo bitmap file, 102 x 126, 24 bits */
#define IDMOD_JPG_SIZE 38862             /* photo as JPEG: GetJpgData */
#define IDMOD_FIELD_SIZE 512             /* any text field, 8-bit or UTF-16 */
#define IDMOD_BASE64_PHOTO_SIZE 51817    /* Getbase64BMPData, Getbase64JpgData */
#define IDMOD_BASE64_PHOTO_SIZE_U 103634 /* their U forms */
#define IDMOD_BASE64_FACE_SIZE 1048576   /* Getbase64backBMPData; 1 MiB: on the heap */
#define IDMOD_BASE64_FACE_SIZE_U 2097152 /* Getbase64FrontBMPDataU, Getbase64backBMPDataU;
                                            2 MiB: allocate it on the heap, not the stack */
#define IDMOD_SAMID_SIZE 71              /* RDK_GetSAMID */
#define IDMOD_SAMID_SIZE_U 142           /* RDK_GetSAMIDU */
#define IDMOD_EQUIPMENT_NAME_SIZE 6      /* GetEquipmentName, no terminator */

#ifdef __cplusplus
extern "C" {
#endif

/* Port session. */

/* 1 port open; 0 the module could not open it; -2 no reader-module library;
   144 the security module is not ready (port closed again); any other value
   is the module's own failure code. Also starts GDI+ for the faces. */
IDMOD_API int IDMOD_CALL RDK_InitComm(int port);
/* 1 closed; 0 the module reported a failure (closed all the same);
   -1 no port was open; -2 no reader-module library. Shuts GDI+ down. */
IDMOD_API int IDMOD_CALL RDK_CloseComm(void);
/* The module's own result (144 success); -1 the module has no SDT_SetCOMBaud
   or there is no reader-module library. Needs no open port. */
IDMOD_API int IDMOD_CALL RDK_SetBaudRate(int baudRate);
/* Always 1; the library keeps no log. */
IDMOD_API int IDMOD_CALL RDK_OpenLog(int ignored);

/* Card presence. */

/* 0 card found; -1 no card; -2 no port open; -3 no reader-module library. */
IDMOD_API int IDMOD_CALL RDK_FindCard(void);
/* 0 card selected; -1 not selected; -2 no port open; -3 no library. */
IDMOD_API int IDMOD_CALL RDK_SelectCard(void);
/* Find, then select: 1 done; 2 no card; 3 found but not selected;
   4 no port open; 0 no reader-module library. */
IDMOD_API int IDMOD_CALL RDK_Authenticate(void);
/* Find, then select, whatever either gives; always 1. */
IDMOD_API int IDMOD_CALL RDK_AuthenticateForNoJudge(void);
/* The module's position value when its position query answers 144 (may be
   0: no card); 0 also when no port is open or there is no reader-module
   library; -1 the position query failed; -3 the module has no position
   query (SDT_CardInPosition). */
IDMOD_API int IDMOD_CALL RDK_CardInPosition(void);
/* The module's own result (144 success); 0 no port open or no reader-module
   library; -3 the module has no antenna switch (SDT_SwitchAntenna). */
IDMOD_API int IDMOD_CALL RDK_SwitchAntenna(int antenna);
/* 1 the security module is ready; -1 not ready, no port open or no
   reader-module library. */
IDMOD_API int IDMOD_CALL RDK_GetStatus(void);

/* Reading. */

/* Reads the card on the reader and replaces the previous one (even when it
   fails). 1 read; 0 the module could not read the card; 4 no port open;
   99 no reader-module library. readMode: IDMOD_READ_MODE_... */
IDMOD_API int IDMOD_CALL RDK_Read_Content(int readMode);
/* RDK_Read_Content(IDMOD_READ_MODE_NO_FILES). */
IDMOD_API int IDMOD_CALL RDK_Read_FPContent(void);
/* The security module's identity as 8-bit text; no size argument: buffer of
   IDMOD_SAMID_SIZE bytes. 1 delivered; 0 no port, no library or failure. */
IDMOD_API int IDMOD_CALL RDK_GetSAMID(char *buffer);
/* The same as UTF-16 text; no size argument either: buffer of
   IDMOD_SAMID_SIZE_U bytes. */
IDMOD_API int IDMOD_CALL RDK_GetSAMIDU(IDMOD_WCHAR *buffer);
/* Raw read into the host's buffers (text at least IDMOD_TEXT_RECORD_SIZE,
   fingerprint at least IDMOD_FP_SIZE bytes; the sizes are read, never
   changed) and the decoded photo written as a bitmap file to bitmapPath
   (8-bit text, any length; no file with WriteFiles=0). Leaves
   the card of the last RDK_Read_Content alone. 0 done; -1 the module could
   not read; -2 no port open; -3 no library; -4 unusable buffers; -5 the
   photo could not be decoded. */
IDMOD_API int IDMOD_CALL RDK_Read_SDT(const char *bitmapPath, unsigned char *text, int *textSize,
                                      unsigned char *fingerprint, int *fingerprintSize);
/* Writes the 6 bytes "PQN720" without a terminator. 1 done; 0 buffer unusable. */
IDMOD_API int IDMOD_CALL GetEquipmentName(char *buffer);

/* Text fields of the last card read: buffer contract above, 1 delivered, 0 not. */

/* PeopleName: the name; the English name on foreign cards. */
IDMOD_API int IDMOD_CALL GetPeopleName(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetPeopleNameU(IDMOD_WCHAR *buffer, int *size);
/* PeopleSex: the sex as Chinese text. */
IDMOD_API int IDMOD_CALL GetPeopleSex(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetPeopleSexU(IDMOD_WCHAR *buffer, int *size);
/* PeopleNation: the nation; the country name on foreign cards. */
IDMOD_API int IDMOD_CALL GetPeopleNation(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetPeopleNationU(IDMOD_WCHAR *buffer, int *size);
/* PeopleBirthday: the birth date, 8 digits YYYYMMDD. */
IDMOD_API int IDMOD_CALL GetPeopleBirthday(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetPeopleBirthdayU(IDMOD_WCHAR *buffer, int *size);
/* PeopleAddress: the address (resident card, residence permit). */
IDMOD_API int IDMOD_CALL GetPeopleAddress(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetPeopleAddressU(IDMOD_WCHAR *buffer, int *size);
/* PeopleIDCode: the identity number; the card number on foreign cards. */
IDMOD_API int IDMOD_CALL GetPeopleIDCode(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetPeopleIDCodeU(IDMOD_WCHAR *buffer, int *size);
/* Department: the issuing authority; its 4-character code on the old foreign card. */
IDMOD_API int IDMOD_CALL GetDepartment(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetDepartmentU(IDMOD_WCHAR *buffer, int *size);
/* StartDate: the first day of validity, as on the card. */
IDMOD_API int IDMOD_CALL GetStartDate(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetStartDateU(IDMOD_WCHAR *buffer, int *size);
/* EndDate: the last day of validity, as on the card. */
IDMOD_API int IDMOD_CALL GetEndDate(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetEndDateU(IDMOD_WCHAR *buffer, int *size);
/* NationCode in decimal (resident card) or NationalityCode, 3 letters
   (foreign cards); 0 for a residence permit. */
IDMOD_API int IDMOD_CALL GetNationCode(char *buffer, int *size);
/* Decided by the fields instead: NationCode in decimal when not 0, else
   NationalityCode; a residence permit has neither and delivers NationalityCode's
   empty value, one space (1, size 4). */
IDMOD_API int IDMOD_CALL GetNationCodeU(IDMOD_WCHAR *buffer, int *size);
/* ChineseName: the Chinese name on foreign cards. */
IDMOD_API int IDMOD_CALL GetPeopleChineseName(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetPeopleChineseNameU(IDMOD_WCHAR *buffer, int *size);
/* CertVersion: the card version of the old foreign card. */
IDMOD_API int IDMOD_CALL GetPeopleCertVersion(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetPeopleCertVersionU(IDMOD_WCHAR *buffer, int *size);
/* NewAppMsg: the appended address of a resident card; empty when none. */
IDMOD_API int IDMOD_CALL GetNewAppMsg(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetNewAppMsgU(IDMOD_WCHAR *buffer, int *size);
/* The card kind's letter (IDMOD_CERT_LETTER_...); empty for the resident card. */
IDMOD_API int IDMOD_CALL GetCertType(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetCertTypeU(IDMOD_WCHAR *buffer, int *size);
/* PassCheckID: the pass number of a residence permit. */
IDMOD_API int IDMOD_CALL GetPassCheckID(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetPassCheckIDU(IDMOD_WCHAR *buffer, int *size);
/* OldIDCardNumber: the old-card-number field of the new foreign card. */
IDMOD_API int IDMOD_CALL GetOldIDCardNumber(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetOldIDCardNumberU(IDMOD_WCHAR *buffer, int *size);
/* StandbyEName: the continuation of the English name on the new foreign card. */
IDMOD_API int IDMOD_CALL GetStandbyEName(char *buffer, int *size);
IDMOD_API int IDMOD_CALL GetStandbyENameU(IDMOD_WCHAR *buffer, int *size);

/* Numbers of the last card read. */

/* SexCode: 0 for sex code 2 (female), 1 for any other. *size must hold
   exactly 4 and is not changed. 1 delivered; 0 not. */
IDMOD_API int IDMOD_CALL GetSexCode(int *value, int *size);
/* IssuesNum: the issue count (residence permit, new foreign card). One
   function under two names, one int and no size argument. 1 delivered; 0 no
   card read or a value pointer that is not writable. */
IDMOD_API int IDMOD_CALL GetIssuesNum(int *value);
IDMOD_API int IDMOD_CALL GetIssuesNumU(int *value);

/* Photo, fingerprint and faces of the last card read: buffer contract, 1 delivered, 0 not. */

/* BMPData: the photo as a bitmap file, IDMOD_BMP_SIZE bytes. */
IDMOD_API int IDMOD_CALL GetBMPData(unsigned char *buffer, int *size);
/* JpgData: the photo as a JPEG file; 0 also when the photo did not decode. */
IDMOD_API int IDMOD_CALL GetJpgData(unsigned char *buffer, int *size);
/* FPData: the fingerprint block, IDMOD_FP_SIZE bytes (zero when the card holds none). */
IDMOD_API int IDMOD_CALL GetFPDate(unsigned char *buffer, int *size);
/* WltData: the compressed photo, IDMOD_WLT_SIZE bytes; *size must hold at
   least that and is not changed. */
IDMOD_API int IDMOD_CALL GetWltData(unsigned char *buffer, int *size);
/* Base64Bmp: Base64 text of the photo bitmap; one space when it did not decode. */
IDMOD_API int IDMOD_CALL Getbase64BMPData(char *buffer, int *size);
IDMOD_API int IDMOD_CALL Getbase64BMPDataU(IDMOD_WCHAR *buffer, int *size);
/* Base64Jpg: Base64 text of the photo JPEG; one space when it did not decode. */
IDMOD_API int IDMOD_CALL Getbase64JpgData(char *buffer, int *size);
IDMOD_API int IDMOD_CALL Getbase64JpgDataU(IDMOD_WCHAR *buffer, int *size);
/* Base64Front: Base64 text of the front face as JPEG (read mode 1, else one
   space). There is no 8-bit form. */
IDMOD_API int IDMOD_CALL Getbase64FrontBMPDataU(IDMOD_WCHAR *buffer, int *size);
/* Base64Back: Base64 text of the back face as JPEG (read mode 1, else one space). */
IDMOD_API int IDMOD_CALL Getbase64backBMPData(char *buffer, int *size);
IDMOD_API int IDMOD_CALL Getbase64backBMPDataU(IDMOD_WCHAR *buffer, int *size);
/* Decodes a compressed photo (IDMOD_WLT_SIZE bytes, probed as writable) into
   a bitmap file image (IDMOD_BMP_SIZE bytes); no size arguments; needs no
   port and no card.
   1 decoded; 0 unusable buffers, no decoder or a block it cannot decode. */
IDMOD_API int IDMOD_CALL DecodeWltData(unsigned char *compressed, unsigned char *bitmap);

/*
 * Extensions (prefix Idmod_, ordinals 101 up). The catalogue functions above
 * behave as documented unless an option below is set.
 */

/* The library's version as one number: major x 10000 + minor x 100 + patch
   (1.0.0 is 10000), the same as the version resource. */
IDMOD_API int IDMOD_CALL Idmod_GetVersion(void);

/* Sets one option; 1 accepted, 0 refused (unknown name, bad value, unusable
   folder), and a refused option changes nothing. The same options may stand
   in Idmod.ini beside Idmod.dll, section [Options], one name=value a line;
   the file is read once, at the library's first call, so a later
   Idmod_SetOption overrides it. The file's values may name environment
   variables (%LOCALAPPDATA%), which are expanded.
   Names ignore case.
     Messages=0      never show a message box; a missing reader-module
                     library or entry point is reported by the result codes
                     and Idmod_GetLastError only (1: as documented). On
                     Linux there is no message box: Messages=1 prints the
                     message as one line on standard error.
     WriteFiles=0    reads still decode, draw and encode everything, but no
                     file is written anywhere, the temp work folder's
                     config.ini and decoded photo included (1: as documented).
     Faces=0         mode-1 reads neither draw nor encode the faces: no face
                     file, front.jpg or back.jpg is written (those of an
                     earlier read stay), and Getbase64FrontBMPDataU,
                     Getbase64backBMPData(U) and Idmod_GetFaceImage deliver
                     nothing, with the last status NoContent (1: as
                     documented). The photo, its JPEG and the text are read
                     as ever.
     OutputFolder=P  every file that reads put in the folder of Idmod.dll
                     goes to folder P instead, created if missing; an empty
                     value returns to the folder of Idmod.dll.
     Charset=GBK     8-bit text and wz.txt in GBK whatever the code page
                     or locale says; empty: as they say.
     Log=P           one line per export call appended to file P (its folder
                     must exist): time, thread, export, numeric arguments,
                     result and the module's own code; never card content.
                     Past 1 MiB the file becomes P.1 and a new one starts;
                     empty stops the log. */
IDMOD_API int IDMOD_CALL Idmod_SetOption(const IDMOD_WCHAR *name, const IDMOD_WCHAR *value);

/* What made the calling thread's last failing call fail. A failing call sets
   it, a successful one leaves it, and every RDK_Read_Content clears it when
   it starts. text receives UTF-16 "<Status>: <sentence>", for example
   "NoModule: the reader-module library or one of its required entry points
   is missing", followed by ": <subject>" where the failure concerns a file
   or an option; with no failure it is "Ok: no failure". The status names are
   stable: Ok, NoModule, NoEntryPoint, PortClosed, ModuleRefused,
   SecurityModuleNotReady, NoCardKind, PhotoNotDecoded, BadBuffer,
   FileNotWritten, BadOption, NoContent, NoReader, FileNotDeleted,
   BadArgument, NoField, NoCard. A module failure is named by what it
   means: NoCard when the find, the select or a read reports no card (also
   a card pulled away in the middle of a read), NoReader when the port does
   not open or the reader on it stops answering, ModuleRefused for any other
   answer; the result codes stay the module failure's. NoModule's subject
   names the file that did not load with the system's error, or the entry
   point that is missing. An accessor that delivers nothing sets it too
   (NoContent, BadBuffer with "needs N bytes", NoField, NoCardKind,
   PhotoNotDecoded). A read whose output file could not
   be written still returns 1; right after it the status is FileNotWritten
   and the subject the file's full path. *moduleCode (may be NULL) receives
   the reader module's own result where one decided the failure, else 0.
   Buffer contract as the accessors: *size in bytes, 0 and nothing written
   when the text does not fit; 1 delivered. */
IDMOD_API int IDMOD_CALL Idmod_GetLastError(int *moduleCode, IDMOD_WCHAR *text, int *size);

/* The status of the calling thread's last failing call as a number, under
   the same rules as Idmod_GetLastError (IDMOD_STATUS_OK when none failed
   since the last RDK_Read_Content started), so that a host can branch on it
   without reading the text. Numbers are append-only: a later version may
   return one that this header does not name. (RDK_GetStatus's results are
   IDMOD_STATUS_READY and IDMOD_STATUS_NOT_READY above, not these.) */
#define IDMOD_STATUS_OK 0
#define IDMOD_STATUS_NOMODULE 1
#define IDMOD_STATUS_NOENTRYPOINT 2
#define IDMOD_STATUS_PORTCLOSED 3
#define IDMOD_STATUS_MODULEREFUSED 4
#define IDMOD_STATUS_SECURITYMODULENOTREADY 5
#define IDMOD_STATUS_NOCARDKIND 6
#define IDMOD_STATUS_PHOTONOTDECODED 7
#define IDMOD_STATUS_BADBUFFER 8
#define IDMOD_STATUS_FILENOTWRITTEN 9
#define IDMOD_STATUS_BADOPTION 10
#define IDMOD_STATUS_NOCONTENT 11
#define IDMOD_STATUS_NOREADER 12
#define IDMOD_STATUS_FILENOTDELETED 13
#define IDMOD_STATUS_BADARGUMENT 14
#define IDMOD_STATUS_NOFIELD 15
#define IDMOD_STATUS_NOCARD 16
IDMOD_API int IDMOD_CALL Idmod_GetLastStatus(void);

/* Finds the port of the attached reader: tries the USB ports 1001 to 1016,
   then the serial ports 1 to 16, each with the reader-module flavour that
   RDK_InitComm would use for it, and stops at the first whose module opens
   it. That port is closed again at once, so the host opens it next with
   RDK_InitComm. 1 and *port set; 0 and *port untouched when no port has a
   reader (last error NoReader), when no reader-module library can be loaded
   (NoModule) or when port is not writable (BadBuffer). While a port is open
   the call touches no port and reports that one (the host need not open it
   again). A flavour that is missing is skipped (its message box, unless
   Messages=0, is shown once), and the loaded flavour afterwards is the one
   of the last port tried. After a failed first binding (a module library or
   required entry point missing) each call binds again, so a host that
   started before the files were installed recovers without a restart. */
IDMOD_API int IDMOD_CALL Idmod_FindReader(int *port);

/* Idmod_WaitForCard */
#define IDMOD_WAIT_DONE 1
#define IDMOD_WAIT_TIMED_OUT 0
#define IDMOD_WAIT_FAILED (-1)

/* Waits until a card lies on the reader (present 1) or none does (present 0),
   polling the open port with the find of RDK_FindCard every 300 ms, as the
   integration guide's loop does; any find answer but "found" counts as no
   card. Between polls the export lock is free, so other threads may call the
   library while one waits. IDMOD_WAIT_DONE as soon as the wish holds (also at
   the first poll); IDMOD_WAIT_TIMED_OUT when timeoutMs (0 or more; 0: one
   poll) ran out first; IDMOD_WAIT_FAILED when the reader cannot tell, with
   the last error: PortClosed, NoReader (the reader stopped answering, a
   pulled cable), NoModule, or BadArgument for a present other than 0 or 1
   or a negative timeoutMs. */
IDMOD_API int IDMOD_CALL Idmod_WaitForCard(int present, int timeoutMs);
/* The current card's front (side 0) or back (side 1) face, as the last
   successful RDK_Read_Content(1) drew it: format 0 gives the bytes of the
   face's bitmap file (front.bmp, back.bmp or the card kind's own face file
   names), format 1 those of front.jpg or back.jpg. Delivered from memory,
   whether or not the read wrote its files (WriteFiles=0 or a folder that
   cannot be written). Buffer contract as the accessors: *size in bytes,
   1 delivered with *size the face's length. 0 and nothing written, with the
   last error set, for a side or format that is neither 0 nor 1
   (BadArgument), when no mode-1 read has succeeded since the last
   RDK_Read_Content started (NoContent: before any read, after a read in
   another mode or a failed read) and for an unusable or too small buffer
   (BadBuffer). A face is some hundreds of KB: allocate it on the heap. */
IDMOD_API int IDMOD_CALL Idmod_GetFaceImage(int side, int format, unsigned char *buffer, int *size);

/* Removes every file that reads wrote since the library was loaded or
   since the last removal: the files of each read mode in the output folder
   and the decoded photo in the temp work folder. Files the library did not
   write stay (the host's own files, config.ini, the photo file at the path
   passed to RDK_Read_SDT). 1 when none of them is left behind; 0 otherwise,
   with the last error FileNotDeleted naming the first file that stays (for
   example one that another program holds open without delete sharing); a
   later call tries that file again. */
IDMOD_API int IDMOD_CALL Idmod_DeleteOutputFiles(void);

/* The current card's front (side 0) or back (side 1) face for print: drawn
   at true card size, 85.6 x 54.0 mm, at dpi dots per inch (150 to 600;
   IDMOD_PRINT_DPI_DEFAULT, 300, gives 1011 x 638 pixels), every item at its
   place on the face that Idmod_GetFaceImage gives, scaled, with its text at
   the scaled size; a value too long for its place is narrowed (the new
   foreign card's English name is first wrapped at word breaks over its two
   lines) so that it stays on the card. Format 0 gives the bytes of a 24-bit
   bitmap file, format 1 those of a JPEG file; both say their resolution.
   Drawn at the call, from the last successful RDK_Read_Content(1), whether
   or not it wrote its files. Buffer contract as Idmod_GetFaceImage: *size in
   bytes, 1 delivered with *size the image's length; 0 and nothing written,
   with the last error set, for a side or format that is neither 0 nor 1 or a
   dpi outside 150 to 600 (BadArgument), when no mode-1 read has succeeded
   since the last RDK_Read_Content started (NoContent) and for an unusable or
   too small buffer (BadBuffer, "needs N bytes"). A bitmap at 600 dpi is
   about 7.7 MB: allocate it on the heap. */
#define IDMOD_PRINT_DPI_MIN 150
#define IDMOD_PRINT_DPI_MAX 600
#define IDMOD_PRINT_DPI_DEFAULT 300
IDMOD_API int IDMOD_CALL Idmod_GetPrintFace(int side, int format, int dpi, unsigned char *buffer, int *size);

#ifdef __cplusplus
}
#endif

#endif /* IDMOD_H */
