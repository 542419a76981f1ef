# The window front end (Qt Widgets) and its platform layers: registry defaults, SQL Server
# discovery and the file and folder pickers.
find_package(Qt6 REQUIRED COMPONENTS Widgets Network)

add_library(zvwindow STATIC
  app/BrowserDiscovery.cpp
  app/ChineseFileColumns.cpp
  app/DialogPickers.cpp
  app/FolderDialog.cpp
  app/IniRegistryDefaults.cpp
  app/MainWindow.cpp
  app/RegistryFile.cpp
  app/ServerComboBox.cpp
  app/WindowApp.cpp
)
set_target_properties(zvwindow PROPERTIES AUTOMOC ON)
target_link_libraries(zvwindow PUBLIC zvapp Qt6::Widgets Qt6::Network)
