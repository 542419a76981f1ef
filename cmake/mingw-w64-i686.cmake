# Cross-build for 32-bit Windows with Debian's mingw-w64, posix threads variant: the win32
# variant's library has no std::thread. A 32-bit program runs on every Windows from 7 on,
# 32-bit and 64-bit alike, and uses the PC's 32-bit ODBC drivers, as the 2.3 program does.
# Programs run here under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ZV_MINGW i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ZV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZV_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their compiler's runtime, so that they run without its DLLs beside them;
# large-address-aware, they may use 4 GiB of address space on a 64-bit Windows, not 2.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--large-address-aware")
