# What both Windows toolchains share: Debian's mingw-w64 for the processor ZV_MINGW names,
# posix threads variant (the win32 variant's library has no std::thread). Programs run here
# under wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${ZV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZV_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their compiler's runtime, so that they run without its DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static ${ZV_MINGW_LINK_FLAGS}")
