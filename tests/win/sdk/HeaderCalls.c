/*
 * Calls every export of Idmod.dll through Idmod.h, linked with an import library made from
 * Idmod.def: the link proves that each declaration's name and argument bytes match an import,
 * the calls prove that the DLL behind it answers with the documented codes. The one source is
 * built as C89, as C99 and as C++ (IDMOD_DIALECT names the build).
 *
 * The folder of the executable holds Idmod.dll with the simulated reader, whose settings put
 * the sample resident card (samples/cards/resident.txt) on the reader.
 */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "Idmod.h"

#define SAMPLE_SAMID "05.01-20261222-0000001-2026122201"
#define SAMPLE_SAMID_U L"05.01-20261222-0000001-2026122201"

static int failures = 0;

static void Check(int ok, const char *what, int line) {
  if (!ok) {
    printf("%s:%d: failed: %s\n", IDMOD_DIALECT, line, what);
    ++failures;
  }
}
#define CHECK(condition) Check((condition) != 0, #condition, __LINE__)

typedef int(IDMOD_CALL *AnsiAccessor)(char *, int *);
typedef int(IDMOD_CALL *WideAccessor)(wchar_t *, int *);

static long FileSize(const char *path) {
  long size = -1;
  FILE *file = fopen(path, "rb");
  if (file != NULL) {
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    fclose(file);
  }
  return size;
}

/* Both forms of one text field: the UTF-16 form holds the expected text, the 8-bit form the
   same text in the ANSI code page, each with its size; one byte less than needed delivers
   nothing and leaves buffer and size alone. */
static void CheckTextPair(const char *name, AnsiAccessor ansi, WideAccessor wide,
                          const wchar_t *expected) {
  wchar_t wideText[IDMOD_FIELD_SIZE / sizeof(wchar_t)];
  char ansiText[IDMOD_FIELD_SIZE];
  char expectedAnsi[IDMOD_FIELD_SIZE];
  int size = (int)sizeof wideText;
  int need = (int)((wcslen(expected) + 1) * sizeof(wchar_t));
  int ansiNeed;
  int ok;

  ok = wide(wideText, &size) == 1 && size == need && wcscmp(wideText, expected) == 0;
  if (!ok) printf("%s: %sU delivers another text or size (%d)\n", IDMOD_DIALECT, name, size);
  CHECK(ok);
  memset(wideText, 0x5A, sizeof wideText);
  size = need - 1;
  CHECK(wide(wideText, &size) == 0 && size == need - 1 && wideText[0] == 0x5A5A);

  ansiNeed = WideCharToMultiByte(CP_ACP, 0, expected, -1, expectedAnsi, (int)sizeof expectedAnsi,
                                 NULL, NULL);
  CHECK(ansiNeed > 0);
  size = (int)sizeof ansiText;
  ok = ansi(ansiText, &size) == 1 && size == ansiNeed && strcmp(ansiText, expectedAnsi) == 0;
  if (!ok) printf("%s: %s delivers another text or size (%d)\n", IDMOD_DIALECT, name, size);
  CHECK(ok);
  memset(ansiText, 0x5A, sizeof ansiText);
  size = ansiNeed - 1;
  CHECK(ansi(ansiText, &size) == 0 && size == ansiNeed - 1 && ansiText[0] == 0x5A);
}
#define CHECK_TEXT(ansi, wide, expected) CheckTextPair(#ansi, ansi, wide, expected)

static void CallsWithoutPort(void) {
  char samId[IDMOD_SAMID_SIZE];
  wchar_t samIdU[IDMOD_SAMID_SIZE_U / sizeof(wchar_t)];
  char name[8];
  char text[IDMOD_FIELD_SIZE];
  int size = (int)sizeof text;
  int value = 77;

  CHECK(RDK_FindCard() == -2);
  CHECK(RDK_SelectCard() == -2);
  CHECK(RDK_Authenticate() == 4);
  CHECK(RDK_AuthenticateForNoJudge() == 1);
  CHECK(RDK_CardInPosition() == 0);
  CHECK(RDK_SwitchAntenna(1) == 0);
  CHECK(RDK_GetStatus() == -1);
  CHECK(RDK_CloseComm() == -1);
  CHECK(RDK_Read_Content(IDMOD_READ_MODE_FULL) == 4);
  memset(samId, 0x5A, sizeof samId);
  CHECK(RDK_GetSAMID(samId) == 0 && samId[0] == 0x5A);
  CHECK(RDK_GetSAMIDU(samIdU) == 0);
  CHECK(GetPeopleName(text, &size) == 0 && size == (int)sizeof text);
  CHECK(GetIssuesNum(&value) == 0 && value == 77);
  CHECK(RDK_OpenLog(12345) == 1);
  memset(name, 0x5A, sizeof name);
  CHECK(GetEquipmentName(name) == 1 && memcmp(name, "PQN720", 6) == 0 && name[6] == 0x5A);
  /* The baud rate goes to the module whether or not a port is open. */
  CHECK(RDK_SetBaudRate(115200) == 144);
}

static void CallsOnOpenPort(void) {
  char samId[IDMOD_SAMID_SIZE];
  wchar_t samIdU[IDMOD_SAMID_SIZE_U / sizeof(wchar_t)];
  static unsigned char textRecord[IDMOD_TEXT_RECORD_SIZE];
  static unsigned char fingerprint[IDMOD_FP_SIZE];
  int textSize = IDMOD_TEXT_RECORD_SIZE;
  int fingerprintSize = IDMOD_FP_SIZE;

  CHECK(RDK_InitComm(IDMOD_PORT_USB_FIRST) == 1);
  CHECK(RDK_GetStatus() == 1);
  CHECK(RDK_SetBaudRate(9600) == 144);
  CHECK(RDK_FindCard() == 0);
  CHECK(RDK_SelectCard() == 0);
  CHECK(RDK_Authenticate() == 1);
  CHECK(RDK_AuthenticateForNoJudge() == 1);
  CHECK(RDK_CardInPosition() == 1);
  CHECK(RDK_SwitchAntenna(1) == 144);
  CHECK(RDK_GetSAMID(samId) == 1 && strcmp(samId, SAMPLE_SAMID) == 0);
  CHECK(RDK_GetSAMIDU(samIdU) == 1 && wcscmp(samIdU, SAMPLE_SAMID_U) == 0);

  remove("raw-photo.bmp");
  CHECK(RDK_Read_SDT("raw-photo.bmp", textRecord, &textSize, fingerprint, &fingerprintSize) == 0);
  CHECK(textSize == IDMOD_TEXT_RECORD_SIZE && fingerprintSize == IDMOD_FP_SIZE);
  CHECK(FileSize("raw-photo.bmp") == IDMOD_BMP_SIZE);
  /* The text record opens with the name in UTF-16LE. */
  CHECK(memcmp(textRecord, "\x48\x96\x1D\x60\xDC\x8F", 6) == 0);
  textSize = IDMOD_TEXT_RECORD_SIZE - 1;
  CHECK(RDK_Read_SDT("raw-photo.bmp", textRecord, &textSize, fingerprint, &fingerprintSize) == -4);
}

static void CheckTextFields(void) {
  static const wchar_t space[] = L" ";
  CHECK_TEXT(GetPeopleName, GetPeopleNameU, L"\x9648\x601D\x8FDC");
  CHECK_TEXT(GetPeopleSex, GetPeopleSexU, L"\x7537");
  CHECK_TEXT(GetPeopleNation, GetPeopleNationU, L"\x6C49");
  CHECK_TEXT(GetPeopleBirthday, GetPeopleBirthdayU, L"19870623");
  CHECK_TEXT(GetPeopleAddress, GetPeopleAddressU,
             L"\x6C5F\x5DDD\x7701\x4E34\x6CB3\x5E02\x6E05\x6E90\x533A\x671B\x6E56\x8857\x9053"
             L"\x7FE0\x67F3\x5DF7\x5341\x4E03\x53F7\x9526\x7EE3\x82B1\x56ED\x4E09\x680B\x4E8C"
             L"\x5355\x5143\x4E00\x3007\x4E8C\x5BA4");
  CHECK_TEXT(GetPeopleIDCode, GetPeopleIDCodeU, L"361102198706230359");
  CHECK_TEXT(GetDepartment, GetDepartmentU,
             L"\x4E34\x6CB3\x5E02\x516C\x5B89\x5C40\x6E05\x6E90\x5206\x5C40");
  CHECK_TEXT(GetStartDate, GetStartDateU, L"20160815");
  CHECK_TEXT(GetEndDate, GetEndDateU, L"20360815");
  CHECK_TEXT(GetNewAppMsg, GetNewAppMsgU,
             L"\x6C5F\x5DDD\x7701\x4E34\x6CB3\x5E02\x6E05\x6E90\x533A\x6E56\x6EE8"
             L"\x8DEF\x516B\x5341\x516B\x53F7");
  CHECK_TEXT(GetNationCode, GetNationCodeU, L"1");
  CHECK_TEXT(GetCertType, GetCertTypeU, L"");
  /* Fields a resident card does not carry keep their reset value, one space. */
  CHECK_TEXT(GetPeopleChineseName, GetPeopleChineseNameU, space);
  CHECK_TEXT(GetPeopleCertVersion, GetPeopleCertVersionU, space);
  CHECK_TEXT(GetPassCheckID, GetPassCheckIDU, space);
  CHECK_TEXT(GetOldIDCardNumber, GetOldIDCardNumberU, space);
  CHECK_TEXT(GetStandbyEName, GetStandbyENameU, space);
}

static void CheckNumbers(void) {
  int value = -7;
  int size = 4;
  CHECK(GetSexCode(&value, &size) == 1 && value == 1 && size == 4);
  size = 8;
  value = -7;
  CHECK(GetSexCode(&value, &size) == 0 && value == -7);
  value = -7;
  CHECK(GetIssuesNum(&value) == 1 && value == 0);
  value = -7;
  CHECK(GetIssuesNumU(&value) == 1 && value == 0);
}

static int StartsWith(const char *text, const char *prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

/* A Base64 text in both forms: same characters, sizes by the contract; returns its length. */
static long CheckBase64Pair(AnsiAccessor ansi, WideAccessor wide, char *text, wchar_t *wideText,
                            const char *prefix) {
  int size = IDMOD_BASE64_FACE_SIZE;
  int wideSize = IDMOD_BASE64_FACE_SIZE_U;
  long length;
  long i;
  int same = 1;
  if (ansi(text, &size) != 1 || wide(wideText, &wideSize) != 1) {
    CHECK(!"Base64 text delivered in both forms");
    return -1;
  }
  length = (long)strlen(text);
  CHECK(size == length + 1 && wideSize == 2 * length + 2 && StartsWith(text, prefix));
  for (i = 0; i <= length; ++i) same = same && wideText[i] == (wchar_t)(unsigned char)text[i];
  CHECK(same);
  return length;
}

static void CheckPhotoAndFaces(void) {
  static unsigned char bitmap[IDMOD_BMP_SIZE];
  static unsigned char decoded[IDMOD_BMP_SIZE];
  static unsigned char jpeg[IDMOD_JPG_SIZE];
  static unsigned char compressed[IDMOD_WLT_SIZE + 16];
  static unsigned char fingerprint[IDMOD_FP_SIZE];
  static char text[IDMOD_BASE64_FACE_SIZE];
  static wchar_t wideText[IDMOD_BASE64_FACE_SIZE_U / sizeof(wchar_t)];
  int size = IDMOD_BMP_SIZE;
  int jpegSize = IDMOD_JPG_SIZE;
  int any = 0;
  int i;
  long length;

  CHECK(GetBMPData(bitmap, &size) == 1 && size == IDMOD_BMP_SIZE);
  CHECK(bitmap[0] == 'B' && bitmap[1] == 'M');
  CHECK(GetJpgData(jpeg, &jpegSize) == 1 && jpegSize > 4);
  CHECK(jpeg[0] == 0xFF && jpeg[1] == 0xD8 && jpeg[jpegSize - 2] == 0xFF &&
        jpeg[jpegSize - 1] == 0xD9);
  size = IDMOD_FP_SIZE;
  CHECK(GetFPDate(fingerprint, &size) == 1 && size == IDMOD_FP_SIZE);
  for (i = 0; i < IDMOD_FP_SIZE; ++i) any = any || fingerprint[i] != 0;
  CHECK(any);
  size = (int)sizeof compressed;
  CHECK(GetWltData(compressed, &size) == 1 && size == (int)sizeof compressed);
  CHECK(DecodeWltData(compressed, decoded) == 1 && memcmp(decoded, bitmap, IDMOD_BMP_SIZE) == 0);

  length = CheckBase64Pair(Getbase64BMPData, Getbase64BMPDataU, text, wideText, "Qk");
  CHECK(length == 4 * ((IDMOD_BMP_SIZE + 2) / 3));
  length = CheckBase64Pair(Getbase64JpgData, Getbase64JpgDataU, text, wideText, "/9j/");
  CHECK(length == 4 * ((jpegSize + 2) / 3));
  CheckBase64Pair(Getbase64backBMPData, Getbase64backBMPDataU, text, wideText, "/9j/");
  size = IDMOD_BASE64_FACE_SIZE_U;
  CHECK(Getbase64FrontBMPDataU(wideText, &size) == 1 && wcsncmp(wideText, L"/9j/", 4) == 0);
}

static void CallsAfterRead(void) {
  wchar_t name[IDMOD_FIELD_SIZE / sizeof(wchar_t)];
  wchar_t front[8];
  int size;

  CHECK(RDK_Read_Content(IDMOD_READ_MODE_FULL) == 1);
  CheckTextFields();
  CheckNumbers();
  CheckPhotoAndFaces();
  CHECK(FileSize("front.jpg") > 0 && FileSize("wz.txt") > 0);

  /* Without files no faces are made: the front face's text is one space. */
  CHECK(RDK_Read_FPContent() == 1);
  size = (int)sizeof front;
  CHECK(Getbase64FrontBMPDataU(front, &size) == 1 && wcscmp(front, L" ") == 0);

  CHECK(RDK_CloseComm() == 1);
  size = (int)sizeof name;
  CHECK(GetPeopleNameU(name, &size) == 1 && wcscmp(name, L"\x9648\x601D\x8FDC") == 0);
}

#ifdef IDMOD_EXPECTED_VERSION
/* The version resource carries the project's version, e.g. "1.0.0" as 1,0,0,0. */
static void CheckVersionResource(void) {
  static char data[8192];
  VS_FIXEDFILEINFO *fixed = NULL;
  char *product = NULL;
  char *fileVersion = NULL;
  UINT length = 0;
  char numbers[64];
  HMODULE module = GetModuleHandleA("Idmod.dll");
  char path[MAX_PATH];
  DWORD handle = 0;
  CHECK(module != NULL && GetModuleFileNameA(module, path, MAX_PATH) > 0);
  CHECK(GetFileVersionInfoA(path, handle, sizeof data, data));
  CHECK(VerQueryValueA(data, "\\", (void **)&fixed, &length) && fixed != NULL);
  if (fixed == NULL) return;
  sprintf(numbers, "%u.%u.%u", (unsigned)HIWORD(fixed->dwFileVersionMS),
          (unsigned)LOWORD(fixed->dwFileVersionMS), (unsigned)HIWORD(fixed->dwFileVersionLS));
  CHECK(strcmp(numbers, IDMOD_EXPECTED_VERSION) == 0);
  CHECK(Idmod_GetVersion() ==
        (int)(HIWORD(fixed->dwFileVersionMS) * 10000 + LOWORD(fixed->dwFileVersionMS) * 100 +
              HIWORD(fixed->dwFileVersionLS)));
  CHECK(fixed->dwProductVersionMS == fixed->dwFileVersionMS &&
        fixed->dwProductVersionLS == fixed->dwFileVersionLS);
  CHECK(
      VerQueryValueA(data, "\\StringFileInfo\\040904B0\\ProductName", (void **)&product, &length) &&
      strcmp(product, "Idmod") == 0);
  CHECK(VerQueryValueA(data, "\\StringFileInfo\\040904B0\\FileVersion", (void **)&fileVersion,
                       &length) &&
        strcmp(fileVersion, IDMOD_EXPECTED_VERSION) == 0);
}
#endif

/* The extensions: the version number, an option refused and accepted, and the last error that
   the refusal left, in a buffer of exactly its size and one byte short. */
static void CallsToExtensions(void) {
  wchar_t text[256];
  int size = (int)sizeof text;
  int moduleCode = -1;
  int need;

  CHECK(Idmod_GetVersion() >= 10000);
  CHECK(Idmod_SetOption(L"NoSuchOption", L"1") == 0);
  CHECK(Idmod_GetLastError(&moduleCode, text, &size) == 1);
  CHECK(wcsncmp(text, L"BadOption: ", 11) == 0 && moduleCode == 0);
  CHECK(Idmod_GetLastStatus() == IDMOD_STATUS_BADOPTION);
  need = (int)((wcslen(text) + 1) * sizeof(wchar_t));
  CHECK(size == need);
  size = need - 1;
  CHECK(Idmod_GetLastError(NULL, text, &size) == 0 && size == need - 1);
  CHECK(Idmod_SetOption(L"Messages", L"1") == 1);
}

/* Discovery with the simulated reader answering on every port: the first USB port, and no port
   left open; a null port pointer is refused. */
static void CallsToFindReader(void) {
  int port = -1;
  CHECK(Idmod_FindReader(&port) == 1 && port == IDMOD_PORT_USB_FIRST);
  CHECK(RDK_CloseComm() == -1);
  CHECK(Idmod_FindReader(NULL) == 0);
}

/* Waiting for a card: refused without an open port, at once for the card on the simulated
   reader, and the time runs out waiting for it to be taken away. */
static void CallsToWaitForCard(void) {
  CHECK(Idmod_WaitForCard(1, 0) == IDMOD_WAIT_FAILED);
  CHECK(RDK_InitComm(IDMOD_PORT_USB_FIRST) == 1);
  CHECK(Idmod_WaitForCard(1, 2000) == IDMOD_WAIT_DONE);
  CHECK(Idmod_WaitForCard(0, 0) == IDMOD_WAIT_TIMED_OUT);
  CHECK(Idmod_WaitForCard(2, 0) == IDMOD_WAIT_FAILED);
  CHECK(RDK_CloseComm() == 1);
}

/* The faces in memory: refused after a read that draws none, delivered after a mode-1 read as
   exactly the bytes of front.jpg, in a buffer of exactly their size and not one byte short;
   then the read's files are removed. */
static void CallsToFaceExtensions(void) {
  static unsigned char face[1 << 20];
  static unsigned char file[1 << 20];
  int size = (int)sizeof face;
  long fileLength;
  FILE *stream;

  CHECK(Idmod_GetFaceImage(0, 1, face, &size) == 0 && size == (int)sizeof face);
  CHECK(RDK_InitComm(IDMOD_PORT_USB_FIRST) == 1);
  CHECK(RDK_Read_Content(IDMOD_READ_MODE_FULL) == 1);
  CHECK(Idmod_GetFaceImage(0, 1, face, &size) == 1);
  fileLength = 0;
  stream = fopen("front.jpg", "rb");
  CHECK(stream != NULL);
  if (stream != NULL) {
    fileLength = (long)fread(file, 1, sizeof file, stream);
    fclose(stream);
  }
  CHECK(fileLength > 0 && size == fileLength && memcmp(face, file, (size_t)size) == 0);
  size = (int)fileLength - 1;
  CHECK(Idmod_GetFaceImage(0, 1, face, &size) == 0 && size == (int)fileLength - 1);
  size = (int)fileLength;
  CHECK(Idmod_GetFaceImage(0, 1, face, &size) == 1 && size == (int)fileLength);
  CHECK(Idmod_GetFaceImage(2, 1, face, &size) == 0);
  size = (int)sizeof face;
  CHECK(Idmod_GetPrintFace(0, 1, IDMOD_PRINT_DPI_DEFAULT, face, &size) == 1 && size > 0 &&
        face[0] == 0xFF && face[1] == 0xD8);
  size = (int)sizeof face;
  CHECK(Idmod_GetPrintFace(1, 1, IDMOD_PRINT_DPI_MAX + 1, face, &size) == 0 &&
        size == (int)sizeof face);
  CHECK(Idmod_DeleteOutputFiles() == 1);
  CHECK(FileSize("front.jpg") == -1 && FileSize("wz.txt") == -1);
  CHECK(RDK_CloseComm() == 1);
}

int main(void) {
  CallsWithoutPort();
  CallsOnOpenPort();
  CallsAfterRead();
  CallsToExtensions();
  CallsToFindReader();
  CallsToWaitForCard();
  CallsToFaceExtensions();
#ifdef IDMOD_EXPECTED_VERSION
  CheckVersionResource();
#endif
  printf("%s: %d failures\n", IDMOD_DIALECT, failures);
  return failures == 0 ? 0 : 1;
}
