# Fails when a folder includes a header of a folder to its right in the
# layering platform <- database <- core <- services <- subsystems <- app,
# when a subsystem includes another (masters, documents, ledger, reports,
# maintenance and assets are siblings), or
# when a platform library includes a platform library it may not use: sys is
# the lowest (with the progress interface every layer reports through),
# crash and db stand on it, report and ui (the widget kit) stand on db
# (the report windows also on the kit's prompter), zip
# (archives) on sys for its durable file operations, mail (the SMTP client)
# and paradox (Paradox tables) stand alone. Each library links
# exactly the libraries it may use, so an include these rules refuse would
# also be a link the build does not have.
# Run with -DSOURCE_DIR=<source root>.
cmake_minimum_required(VERSION 3.25)
set(LAYERS "platform;database;core;services;masters documents ledger reports maintenance assets;app")
# The subsystems stand side by side: none includes another, they reach each
# other's windows through the window registry and share work through the
# services, so that each can be built, tested and changed on its own.
set(SIBLINGS masters documents ledger reports maintenance assets)
set(RANK 0)
set(FAILURES "")
foreach(LAYER ${LAYERS})
  string(REPLACE " " ";" FOLDERS "${LAYER}")
  foreach(F ${FOLDERS})
    set(RANK_${F} ${RANK})
  endforeach()
  math(EXPR RANK "${RANK} + 1")
endforeach()
foreach(LAYER ${LAYERS})
  string(REPLACE " " ";" FOLDERS "${LAYER}")
  foreach(F ${FOLDERS})
    file(GLOB_RECURSE FILES "${SOURCE_DIR}/${F}/*.cpp" "${SOURCE_DIR}/${F}/*.h")
    foreach(FILE ${FILES})
      file(STRINGS "${FILE}" INCLUDES REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
      foreach(LINE ${INCLUDES})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" TARGET "${LINE}")
        if(DEFINED RANK_${TARGET} AND RANK_${TARGET} GREATER RANK_${F})
          list(APPEND FAILURES "${FILE}: ${LINE}")
        elseif(NOT "${TARGET}" STREQUAL "${F}" AND "${F}" IN_LIST SIBLINGS AND "${TARGET}" IN_LIST SIBLINGS)
          list(APPEND FAILURES "${FILE}: ${LINE} (a sibling subsystem)")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
set(PLATFORM_USES_sys "")
set(PLATFORM_USES_crash "sys")
set(PLATFORM_USES_db "sys")
set(PLATFORM_USES_ui "sys;db")
set(PLATFORM_USES_mail "")
set(PLATFORM_USES_report "sys;db;ui")
set(PLATFORM_USES_zip "sys")
set(PLATFORM_USES_paradox "")
foreach(P sys crash db ui mail report zip paradox)
  file(GLOB_RECURSE FILES "${SOURCE_DIR}/platform/${P}/*.cpp" "${SOURCE_DIR}/platform/${P}/*.h")
  foreach(FILE ${FILES})
    file(STRINGS "${FILE}" INCLUDES REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/[a-z]+/")
    foreach(LINE ${INCLUDES})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"platform/([a-z]+)/.*" "\\1" USED "${LINE}")
      if(NOT USED STREQUAL P AND NOT USED IN_LIST PLATFORM_USES_${P})
        list(APPEND FAILURES "${FILE}: ${LINE}")
      endif()
    endforeach()
  endforeach()
endforeach()

# The engine's connection (SQLite's own dialect and handles) is internal to
# platform/db: the program, its tests and its benchmarks reach the engine
# through the Database-level API. Only the engine, its own tests, the shared
# test support and the benchmarks (raw SQLite baselines) include it.
file(GLOB_RECURSE ALL_SOURCES "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
foreach(FILE ${ALL_SOURCES})
  file(RELATIVE_PATH REL "${SOURCE_DIR}" "${FILE}")
  if(REL MATCHES "^(platform/db|tests/platform/db|tests/support|bench|build[^/]*)/")
    continue()
  endif()
  file(STRINGS "${FILE}" INCLUDES REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/db/connection\\.h\"")
  foreach(LINE ${INCLUDES})
    list(APPEND FAILURES "${FILE}: ${LINE} (internal to platform/db)")
  endforeach()
endforeach()

if(FAILURES)
  string(REPLACE ";" "\n" TEXT "${FAILURES}")
  message(FATAL_ERROR "Includes against the layering:\n${TEXT}")
endif()
message(STATUS "Layering kept")
