#pragma once

// How POSIX names an open file and a failure: a descriptor, and errno's number.
namespace FileIo::Platform {

using NativeFile = int;
inline constexpr NativeFile kNoFile = -1;

// 0 for none.
using Error = int;

}  // namespace FileIo::Platform
