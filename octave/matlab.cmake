# matlab.cmake: the modules built for MATLAB through CMake's FindMatlab
# (cmake -DGIBBS_MATLAB=ON; MATLAB must be installed, or Matlab_ROOT_DIR
# given).  Each module is a matlab_add_mex target from the same sources as
# the other builds, linked with a copy of the support library compiled
# against MATLAB's own mex.h, with the project's compile options (no
# floating-point contraction, no fast math).  The modules and their help
# files go to build/matlab.  There is no MATLAB on the build machines: the
# test matlab_cmake_path configures and builds this against a stub MATLAB
# tree, which checks the CMake code, the compile and the exports, not the
# modules' behaviour in MATLAB.
find_package(Matlab REQUIRED COMPONENTS MX_LIBRARY)
set(GIBBS_MATLAB_DIR ${CMAKE_BINARY_DIR}/matlab)

get_target_property(matlab_support_sources support SOURCES)
list(FILTER matlab_support_sources INCLUDE REGEX "\\.(c|cc|cpp|cxx)$")
get_target_property(matlab_support_dirs support INCLUDE_DIRECTORIES)
list(FILTER matlab_support_dirs EXCLUDE REGEX "/host/include/?$")
add_library(support_matlab STATIC ${matlab_support_sources})
target_include_directories(support_matlab PUBLIC ${matlab_support_dirs} ${Matlab_INCLUDE_DIRS})
target_compile_definitions(support_matlab PUBLIC NDEBUG)
set_target_properties(support_matlab PROPERTIES POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

get_property(matlab_modules GLOBAL PROPERTY GIBBS_MEX_MODULES)
foreach(m IN LISTS matlab_modules)
  get_property(msources GLOBAL PROPERTY GIBBS_MEX_${m}_SOURCES)
  get_property(mdirs GLOBAL PROPERTY GIBBS_MEX_${m}_INCLUDE_DIRS)
  matlab_add_mex(NAME ${m}_matlab SRC ${msources} OUTPUT_NAME ${m}
                 LINK_TO support_matlab R2017b)
  target_include_directories(${m}_matlab PRIVATE ${mdirs})
  gibbs_mex_target_properties(${m}_matlab)
  set_target_properties(${m}_matlab PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${GIBBS_MATLAB_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${GIBBS_MATLAB_DIR})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${m}.m ${GIBBS_MATLAB_DIR}/${m}.m COPYONLY)
endforeach()
