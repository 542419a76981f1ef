# The window front end on Windows, drawn with the system's own controls, and its platform
# layers: the registry key of the 2.3 installation, the shell's dialogs, the message boxes.
add_library(zvnativewindow STATIC
  app/win32/NativeWindow.cpp
  app/win32/ShellPickers.cpp
  app/win32/SystemRegistryDefaults.cpp
  app/win32/WindowDialogs.cpp
  app/win32/WindowsApp.cpp
)
# The W functions throughout.
target_compile_definitions(zvnativewindow PUBLIC UNICODE _UNICODE)
target_link_libraries(zvnativewindow PUBLIC zvapp comctl32 ole32 uuid shell32 advapi32 gdi32 user32)

# Linked into each program that opens the window, so that the manifest, the icon and the
# version information are its own.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/app/win32/ProgramVersion.h.in ${CMAKE_BINARY_DIR}/generated/ProgramVersion.h @ONLY)
set(ZV_WINDOWS_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app/win32/zvupgrade.rc CACHE INTERNAL "")
target_include_directories(zvnativewindow PUBLIC ${CMAKE_BINARY_DIR}/generated)
