# Two builds of one commit give the same bytes, wherever they are made (Debian's
# reproducible-builds practice): the executables hold no time of the build, and every time in the
# packages is QIRO_SOURCE_DATE_EPOCH. That is SOURCE_DATE_EPOCH if the environment sets it, else
# the time of the commit checked out, else (a tree without git) the date of CHANGELOG's first
# entry, as dpkg takes it. Configure again after a new commit for the packages to take its time.
if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(QIRO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if("${commit_time}" MATCHES "^[0-9]+$")
    set(QIRO_SOURCE_DATE_EPOCH "${commit_time}")
  else()
    file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG" trailer REGEX "^ -- " LIMIT_COUNT 1)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    if(NOT trailer MATCHES
       ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
      message(FATAL_ERROR "CHANGELOG's first entry ends in no date: \"${trailer}\"")
    endif()
    list(FIND months "${CMAKE_MATCH_2}" month)
    # Days since 1970-01-01 of the civil date (H. Hinnant's days_from_civil), then the time.
    set(y ${CMAKE_MATCH_3})
    if(month LESS 2)
      math(EXPR y "${y} - 1")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    math(EXPR doy "(153 * ((${month} + 10) % 12) + 2) / 5 + ${CMAKE_MATCH_1} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR days "${era} * 146097 + ${doe} - 719468")
    math(EXPR QIRO_SOURCE_DATE_EPOCH
         "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6} \
          - (${CMAKE_MATCH_7}1) * (${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  endif()
endif()

# GNU ld stamps a PE executable with the time it was linked.
if(MINGW)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
