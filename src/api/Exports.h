// The stdcall exports of Idmod.dll, with the C names that the .def file maps
// to the published ordinals.
#pragma once

#include <windows.h>

#define IDMOD_EXPORT extern "C" int __stdcall

IDMOD_EXPORT RDK_InitComm(int port);
IDMOD_EXPORT RDK_CloseComm();
IDMOD_EXPORT RDK_SetBaudRate(int baudRate);
IDMOD_EXPORT RDK_OpenLog(int ignored);
IDMOD_EXPORT RDK_FindCard();
IDMOD_EXPORT RDK_SelectCard();
IDMOD_EXPORT RDK_Authenticate();
IDMOD_EXPORT RDK_AuthenticateForNoJudge();
IDMOD_EXPORT RDK_CardInPosition();
IDMOD_EXPORT RDK_SwitchAntenna(int antenna);
IDMOD_EXPORT RDK_GetStatus();
