// The exports are defined against the public header, so the compiler holds
// every definition to the signature that hosts are given. On Windows the .def
// file maps the names to the published ordinals; on Linux a version script
// exports exactly the same names.
#pragma once

#if defined(_WIN32)
#define IDMOD_API
#include "Idmod.h"

#define IDMOD_EXPORT extern "C" int __stdcall
#else
#define IDMOD_API __attribute__((visibility("default")))
#include "Idmod.h"

#define IDMOD_EXPORT extern "C" __attribute__((visibility("default"))) int
#endif
