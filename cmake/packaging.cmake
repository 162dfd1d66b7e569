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
# Debian's control file keeps the description's lines as they are: at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Type a name, postal code, telephone number and address, save them, and look\n"
  "an entry up again by its exact name. The windows are in Japanese.\n"
  "Entries are appended to data.csv in the folder the program is started from\n"
  "(the home folder, from the desktop's menu), in Shift JIS (code page 932),\n"
  "which spreadsheets open as four columns.")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The Qt and C++ libraries come from dpkg-shlibdeps; the windows show Japanese text.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")

# The copyright file in Debian's machine-readable form, made from LICENSE.
set(deb_docs "${CMAKE_CURRENT_BINARY_DIR}/deb")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) …\" followed by the license text")
endif()
set(copyright_holders "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" license_body "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " license_body " ${license_body}")
file(CONFIGURE OUTPUT ${deb_docs}/copyright @ONLY CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: QIRO
Upstream-Contact: @CPACK_PACKAGE_CONTACT@

Files: *
Copyright: @copyright_holders@
License: Expat
@license_body@
]])

# CHANGELOG is in Debian's format; its first entry must be the version being packaged.
file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG" changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^qiro \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "CHANGELOG starts with \"${changelog_top}\", not version ${PROJECT_VERSION}")
endif()

# gzip -n keeps the build's time out of the package.
find_program(QIRO_GZIP gzip REQUIRED)
foreach(doc CHANGELOG resources/qiro.1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${doc}")
endforeach()
execute_process(COMMAND ${QIRO_GZIP} -9nc INPUT_FILE "${PROJECT_SOURCE_DIR}/CHANGELOG"
                OUTPUT_FILE ${deb_docs}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${QIRO_GZIP} -9nc INPUT_FILE "${PROJECT_SOURCE_DIR}/resources/qiro.1"
                OUTPUT_FILE ${deb_docs}/qiro.1.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${deb_docs}/copyright ${deb_docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${deb_docs}/qiro.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# dpkg-deb's way: every time in the package (the ar members, the tar entries, gzip's header) is
# SOURCE_DATE_EPOCH, which cpack reads from its environment; this gives it the commit's.
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/cpack-project.cmake @ONLY CONTENT [[
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(ENV{SOURCE_DATE_EPOCH} @QIRO_SOURCE_DATE_EPOCH@)
endif()
]])
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack-project.cmake)

include(CPack)
