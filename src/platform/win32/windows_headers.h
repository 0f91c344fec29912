#pragma once
// windows.h as every backend here includes it: without its rarely used parts and without the
// min and max macros, which would break std::min and std::max; with the sound (mmsystem.h)
// and shell (shellapi.h) parts, which need it included first.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// clang-format off
#include <mmsystem.h>
#include <shellapi.h>
// clang-format on

// The window layer has a CreateWindow of its own; the system's is called as CreateWindowExA.
#undef CreateWindow
