// stb's baseline JPEG decoder (Debian's libstb-dev), configured once for each binary that decodes
// with it: the library (the print templates) and the simulated photo decoder. Include it in one
// source file of the binary; its functions stay private to that file.
#pragma once

// From memory only, with the plain (non-SIMD) inverse transform, so that every build (native, the
// DLLs, each architecture) gets the same pixels.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_SIMD
#define STBI_NO_FAILURE_STRINGS
// stb keeps its flags in thread-local variables; in a DLL each one takes a TLS slot that no
// unload gives back.
#define STBI_NO_THREAD_LOCALS
#include <stb_image.h>
