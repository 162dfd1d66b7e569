# Packages: a .deb on Linux through CPack; on Windows a ZIP and a per-user NSIS installer of the
# one self-contained qiro.exe (packaging/, `--target packages`).
if(WIN32)
  if(TARGET qiro)
    add_subdirectory(packaging)
  endif()
  return()
endif()

include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME qiro)
set(CPACK_PACKAGE_VENDOR QIRO)
set(CPACK_PACKAGE_CONTACT "QIRO developers <qiro@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small desktop address book (Japanese, Shift JIS data file)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Type a name, postal code, telephone number and address, save them, and look an entry up "
  "again by its exact name. Entries are appended to data.csv in the folder the program is "
  "started from, in code page 932.")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The Qt and C++ libraries come from dpkg-shlibdeps; the windows show Japanese text.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")

include(CPack)
