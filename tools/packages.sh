# The Debian packages each task needs; sourced by the scripts beside it.
QIRO_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config)
QIRO_APP_PACKAGES=(qt6-base-dev libgl-dev fonts-noto-cjk)
QIRO_TEST_PACKAGES=(libgtest-dev googletest)
# clang's runtime libraries hold libFuzzer and the sanitizers; llvm brings the symbolizer.
QIRO_FUZZ_PACKAGES=(clang libclang-rt-dev llvm)
# Windows builds of the tests, run under Wine; googletest holds the sources they build.
QIRO_WINE_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 googletest)
# Building the .deb (dpkg-shlibdeps, file) and checking its desktop entry.
QIRO_DEB_PACKAGES=(dpkg-dev file desktop-file-utils)
