# The Debian packages each task needs; sourced by the scripts beside it.
QIRO_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config)
# fontconfig names the Japanese face; xcb keeps the entry and browse windows off the taskbar.
QIRO_APP_PACKAGES=(qt6-base-dev libgl-dev fonts-noto-cjk libfontconfig-dev libxcb1-dev)
QIRO_TEST_PACKAGES=(libgtest-dev googletest)
# clang's runtime libraries hold libFuzzer and the sanitizers; llvm brings the symbolizer.
QIRO_FUZZ_PACKAGES=(clang libclang-rt-dev llvm)
# The Windows program and its tests, run under Wine with Japanese settings on a virtual display;
# googletest holds the sources they build.
QIRO_WINE_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 googletest locales xvfb fonts-noto-cjk)
# tools/screenshots: a virtual X display, a window manager, and tools to drive and capture it.
QIRO_SCREENSHOT_PACKAGES=(xvfb openbox xdotool imagemagick x11-utils fonts-noto-cjk)
# Building the .deb (dpkg-shlibdeps, file) and checking it, its metadata and its desktop entry.
QIRO_DEB_PACKAGES=(dpkg-dev file lintian appstream desktop-file-utils)
# tools/ci/25-spreadsheet: LibreOffice Calc without a display, to open and save the book.
QIRO_SPREADSHEET_PACKAGES=(libreoffice-calc-nogui python3-uno)
# Windows packages: NSIS makes the installer, python3 the ZIP; Wine runs it on a virtual X
# display in Japanese.
QIRO_WINDOWS_PACKAGES=(nsis xvfb locales python3)
# tools/startup-time: a virtual X display, and fc-match to name the Japanese face.
QIRO_STARTUP_PACKAGES=(xvfb x11-utils fontconfig)
# tools/ci/38-wayland: a headless Wayland compositor with Xwayland, Qt's Wayland plugin for the
# program to pass over, and tools to find and capture its window on the Xwayland display.
QIRO_WAYLAND_PACKAGES=(weston xwayland qt6-wayland xdotool x11-utils imagemagick fonts-noto-cjk)
