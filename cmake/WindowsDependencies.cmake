# What Debian cannot give as Windows libraries, built here: SQLite from its amalgamation and
# googletest from its source; ODBC is the system's odbc32.
enable_language(C)

set(ZV_SQLITE_SOURCE "" CACHE PATH "Folder with SQLite's amalgamation (sqlite3.c, sqlite3.h)")
if(NOT EXISTS "${ZV_SQLITE_SOURCE}/sqlite3.c")
  message(FATAL_ERROR "ZV_SQLITE_SOURCE must name a folder with sqlite3.c (scripts/build-windows fetches one)")
endif()
add_library(zv_sqlite_headers INTERFACE)
target_include_directories(zv_sqlite_headers SYSTEM INTERFACE ${ZV_SQLITE_SOURCE})
add_library(zv_sqlite STATIC ${ZV_SQLITE_SOURCE}/sqlite3.c)
target_link_libraries(zv_sqlite PUBLIC zv_sqlite_headers)
# The embedded target watches row changes through the pre-update hook, which the header
# declares only when asked.
target_compile_definitions(zv_sqlite PRIVATE SQLITE_ENABLE_COLUMN_METADATA SQLITE_THREADSAFE=1 SQLITE_DQS=0)
target_compile_definitions(zv_sqlite_headers INTERFACE SQLITE_ENABLE_PREUPDATE_HOOK)
target_compile_options(zv_sqlite PRIVATE -w)

add_library(zv_odbc INTERFACE)
target_link_libraries(zv_odbc INTERFACE odbc32)

set(ZV_GTEST_SOURCE /usr/src/googletest CACHE PATH "googletest's source (Debian package googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZV_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Programs of this build run here under wine, in one prefix of the build's own: its first
# start takes a while, later ones do not.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all wine)
endif()
