# CPack: a .deb on Linux; on Windows a ZIP and an NSIS installer of the program.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME qiro)
set(CPACK_PACKAGE_VENDOR QIRO)
set(CPACK_PACKAGE_CONTACT "QIRO developers <qiro@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small desktop address book (Japanese, Shift JIS data file)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Type a name, postal code, telephone number and address, save them, and look an entry up "
  "again by its exact name. Entries are appended to data.csv in the folder the program is "
  "started from, in code page 932.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY QIRO)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The Qt and C++ libraries come from dpkg-shlibdeps; the windows show Japanese text.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")

if(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
elseif(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_NSIS_DISPLAY_NAME QIRO)
  set(CPACK_NSIS_PACKAGE_NAME QIRO)
  set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/resources/qiro.ico")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "${CMAKE_INSTALL_BINDIR}\\\\qiro.exe")
  # A shortcut starts in the folder SetOutPath named last: the profile, where data.csv may go.
  set(CPACK_NSIS_CREATE_ICONS_EXTRA
      "SetOutPath '$PROFILE'
  CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\QIRO.lnk' '$INSTDIR\\\\${CMAKE_INSTALL_BINDIR}\\\\qiro.exe'
  SetOutPath '$INSTDIR'")
  set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\QIRO.lnk'")

  if(MSVC)
    # The MSVC runtime DLLs, for machines without the Visual C++ redistributable.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
    include(InstallRequiredSystemLibraries)
  endif()
endif()

include(CPack)
