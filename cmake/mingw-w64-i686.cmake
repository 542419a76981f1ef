# Cross-build for 32-bit Windows with Debian's mingw-w64 (cmake/mingw-w64.cmake). A 32-bit
# program runs on every Windows from 7 on, 32-bit and 64-bit alike, and uses the PC's 32-bit
# ODBC drivers, as the 2.3 program does; large-address-aware, it may use 4 GiB of address
# space on a 64-bit Windows, not 2.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZV_MINGW i686-w64-mingw32)
set(ZV_MINGW_LINK_FLAGS -Wl,--large-address-aware)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
