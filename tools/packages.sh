# The Debian packages each task needs; sourced by the scripts beside it.
QIRO_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config)
# fontconfig names the Japanese face; xcb keeps the entry and browse windows off the taskbar.
QIRO_APP_PACKAGES=(qt6-base-dev libgl-dev fonts-noto-cjk libfontconfig-dev libxcb1-dev)
QIRO_TEST_PACKAGES=(libgtest-dev googletest)
# clang's runtime libraries hold libFuzzer and the sanitizers; llvm brings the symbolizer.
QIRO_FUZZ_PACKAGES=(clang libclang-rt-dev llvm)
# Windows builds of the tests, run under Wine; googletest holds the sources they build.
QIRO_WINE_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 googletest)
# tools/screenshots: a virtual X display, a window manager, and tools to drive and capture it.
QIRO_SCREENSHOT_PACKAGES=(xvfb openbox xdotool imagemagick x11-utils fonts-noto-cjk)
# Building the .deb (dpkg-shlibdeps, file) and checking its desktop entry.
QIRO_DEB_PACKAGES=(dpkg-dev file desktop-file-utils)
# tools/startup-time: a virtual X display, and fc-match to name the Japanese face.
QIRO_STARTUP_PACKAGES=(xvfb x11-utils fontconfig)
