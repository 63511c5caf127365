// The exports are defined against the public header, so the compiler holds
// every definition to the signature that hosts are given; the .def file maps
// the names to the published ordinals.
#pragma once

#include <windows.h>

#define IDMOD_API
#include "Idmod.h"

#define IDMOD_EXPORT extern "C" int __stdcall
