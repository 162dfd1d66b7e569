#pragma once

#include <cstdint>

// How Windows names an open file and a failure: a HANDLE and a DWORD, spelled as windows.h
// spells them, so that its macros reach no file but file_win32.cpp.
namespace FileIo::Platform {

using NativeFile = void*;
inline const NativeFile kNoFile =
    reinterpret_cast<NativeFile>(static_cast<std::intptr_t>(-1));  // INVALID_HANDLE_VALUE

// 0 (ERROR_SUCCESS) for none.
using Error = unsigned long;

}  // namespace FileIo::Platform
