/*
 * A host built the MSVC way (MSVC object code, MSVC-style linker, no C run-time) against Idmod.h
 * and Idmod.lib. Taking every export's address makes the linker take every import from
 * Idmod.lib and the loader resolve every one of them in Idmod.dll; a few calls check that the
 * calling convention holds. The exit code counts the failed checks.
 */
#include "Idmod.h"

typedef int(IDMOD_CALL *AnyExport)(void);

static volatile AnyExport sink;

static void Take(AnyExport address) { sink = address; }
#define TAKE(name) Take((AnyExport)name)

static void TakeEveryExport(void) {
  TAKE(RDK_InitComm);
  TAKE(RDK_CloseComm);
  TAKE(RDK_SetBaudRate);
  TAKE(RDK_OpenLog);
  TAKE(RDK_FindCard);
  TAKE(RDK_SelectCard);
  TAKE(RDK_Authenticate);
  TAKE(RDK_AuthenticateForNoJudge);
  TAKE(RDK_CardInPosition);
  TAKE(RDK_SwitchAntenna);
  TAKE(RDK_GetStatus);
  TAKE(RDK_Read_Content);
  TAKE(RDK_Read_FPContent);
  TAKE(RDK_GetSAMID);
  TAKE(RDK_GetSAMIDU);
  TAKE(RDK_Read_SDT);
  TAKE(GetEquipmentName);
  TAKE(GetPeopleName);
  TAKE(GetPeopleNameU);
  TAKE(GetPeopleSex);
  TAKE(GetPeopleSexU);
  TAKE(GetPeopleNation);
  TAKE(GetPeopleNationU);
  TAKE(GetPeopleBirthday);
  TAKE(GetPeopleBirthdayU);
  TAKE(GetPeopleAddress);
  TAKE(GetPeopleAddressU);
  TAKE(GetPeopleIDCode);
  TAKE(GetPeopleIDCodeU);
  TAKE(GetDepartment);
  TAKE(GetDepartmentU);
  TAKE(GetStartDate);
  TAKE(GetStartDateU);
  TAKE(GetEndDate);
  TAKE(GetEndDateU);
  TAKE(GetNationCode);
  TAKE(GetNationCodeU);
  TAKE(GetPeopleChineseName);
  TAKE(GetPeopleChineseNameU);
  TAKE(GetPeopleCertVersion);
  TAKE(GetPeopleCertVersionU);
  TAKE(GetNewAppMsg);
  TAKE(GetNewAppMsgU);
  TAKE(GetCertType);
  TAKE(GetCertTypeU);
  TAKE(GetPassCheckID);
  TAKE(GetPassCheckIDU);
  TAKE(GetOldIDCardNumber);
  TAKE(GetOldIDCardNumberU);
  TAKE(GetStandbyEName);
  TAKE(GetStandbyENameU);
  TAKE(GetSexCode);
  TAKE(GetIssuesNum);
  TAKE(GetIssuesNumU);
  TAKE(GetBMPData);
  TAKE(GetJpgData);
  TAKE(GetFPDate);
  TAKE(GetWltData);
  TAKE(Getbase64BMPData);
  TAKE(Getbase64BMPDataU);
  TAKE(Getbase64JpgData);
  TAKE(Getbase64JpgDataU);
  TAKE(Getbase64FrontBMPDataU);
  TAKE(Getbase64backBMPData);
  TAKE(Getbase64backBMPDataU);
  TAKE(DecodeWltData);
  TAKE(Idmod_GetVersion);
  TAKE(Idmod_SetOption);
  TAKE(Idmod_GetLastError);
  TAKE(Idmod_FindReader);
  TAKE(Idmod_WaitForCard);
  TAKE(Idmod_GetFaceImage);
  TAKE(Idmod_DeleteOutputFiles);
  TAKE(Idmod_GetLastStatus);
  TAKE(Idmod_GetPrintFace);
}

/* The process's entry point; what it returns becomes the exit code. */
int Start(void) {
  char name[8] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
  int value = 77;
  int failed = 0;
  TakeEveryExport();
  if (RDK_OpenLog(3) != 1) ++failed;
  if (GetEquipmentName(name) != 1 || name[0] != 'P' || name[5] != '0' || name[6] != 0x5A) ++failed;
  if (RDK_FindCard() != -2) ++failed;
  if (GetIssuesNum(&value) != 0 || value != 77) ++failed;
  return failed;
}
