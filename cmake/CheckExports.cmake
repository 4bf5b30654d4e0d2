# CheckExports.cmake: fails unless the module FILE defines exactly one dynamic
# symbol, mexFunction.
#   cmake -DNM=<nm> [-DOBJDUMP=<objdump>] -DFILE=<module> -P CheckExports.cmake
cmake_minimum_required(VERSION 3.18)
include(${CMAKE_CURRENT_LIST_DIR}/ModuleSymbols.cmake)
module_symbols(names imports)
if(NOT names STREQUAL "mexFunction")
  message(FATAL_ERROR "${FILE} exports [${names}], expected mexFunction only")
endif()
message(STATUS "${FILE} exports mexFunction only")
