# The 2.3 database: its tables, the hand-made sample and the generated benchmark data,
# and the mdbgen command that writes them as Access files.
add_library(mdbgen_data23 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Schema23.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sample23.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Synthetic23.cpp
)
target_include_directories(mdbgen_data23 PUBLIC ${CMAKE_SOURCE_DIR}/tools)
# The hand-made sample's rows are written once, a few hundred of them: the optimizer would
# spend most of the build on their initializer lists for nothing.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Sample23.cpp PROPERTIES COMPILE_OPTIONS -O0)
target_link_libraries(mdbgen_data23 PUBLIC zvcore)

add_executable(mdbgen ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(mdbgen PRIVATE mdbgen_data23 mdbgen_writer)
set_target_properties(mdbgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
