# MexModule.cmake: building a MEX module twice from the same sources, for our
# own host and for GNU Octave, and running Octave scripts as tests.
#
#   add_mex_module(NAME <name> SOURCES <src>... [INCLUDE_DIRS <dir>...])
#     target <name>:        ${CMAKE_BINARY_DIR}/mex/<name>${GIBBS_MEX_SUFFIX}, a
#                           plug-in for our own host (compiled against
#                           host/include/mex.h, linked with the static support
#                           library; on ELF systems its mx*/mex* calls are bound
#                           to the loading process's host, on Windows to the
#                           host's DLL)
#     target <name>_octave: ${CMAKE_BINARY_DIR}/mex/<name>.mex, when GIBBS_OCTAVE
#                           is on: mkoctfile --mex over the module sources and
#                           every source of `support`, against Octave's mex.h
#     tests <name>_exports_only_mexFunction (and <name>_octave_exports_only_mexFunction)
#     and <name>_imports_no_libm_functions (and <name>_octave_...)
#     Both builds export mexFunction and nothing else: everything is compiled
#     with hidden symbols (GIBBS_MEX_VISIBILITY_FLAGS; on Windows a DLL
#     exports only what is marked) and the module marks its mexFunction with
#     MEX_EXPORT (modules/common/mex_export.h).  No linker option is needed,
#     so any linker builds them.  Both use the same floating-point semantics,
#     so they give bit-identical results.
#
#   add_octave_test(NAME <test> SCRIPT <file.m> [LABELS <label>...])
#     runs the script with octave-cli, with the built modules (mex/), the
#     octave/ source directory and the script's own directory on the path;
#     the test fails when the script raises an error.  Label "octave".
#     Nothing is added when GIBBS_OCTAVE is off.

set(GIBBS_MEX_DIR ${CMAKE_BINARY_DIR}/mex)
file(MAKE_DIRECTORY ${GIBBS_MEX_DIR})
set(GIBBS_CHECK_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/CheckExports.cmake)
set(GIBBS_CHECK_IMPORTS ${CMAKE_CURRENT_LIST_DIR}/CheckImports.cmake)
# Our own host's plug-ins: .so on ELF systems, .mexw64 DLLs on Windows.
if(WIN32)
  set(GIBBS_MEX_SUFFIX .mexw64)
else()
  set(GIBBS_MEX_SUFFIX .so)
endif()
# Hidden symbols for everything linked into a module (see above).
set(GIBBS_MEX_VISIBILITY_FLAGS -fvisibility=hidden -fvisibility-inlines-hidden)
# The compile flags of the Octave build: the same language level, the same
# floating-point rules (no contraction, no fast math) and the same
# optimisation as the CMake build of this build type (mkoctfile's own
# default is -g -O2), assertions off.  mkoctfile takes one set of flags for
# every source, so the options that the CMake build gives the truncated
# draws and the error function alone (-fno-trapping-math, -fno-math-errno:
# their per-element loops run in vector instructions only with them) apply
# here to all of them; neither changes a value, and without them those
# loops run one element at a time (6 % more instructions a nuvask draw at
# (10^5, 10)).
string(TOUPPER "${CMAKE_BUILD_TYPE}" _gibbs_bt)
set(_gibbs_opt "${CMAKE_CXX_FLAGS_${_gibbs_bt}}")
if(NOT _gibbs_opt MATCHES "-O")
  set(_gibbs_opt "-O2 ${_gibbs_opt}")
endif()
string(REPLACE ";" " " _gibbs_fp "${GIBBS_FP_FLAGS};${GIBBS_CODEGEN_FLAGS};${GIBBS_MEX_VISIBILITY_FLAGS};-fno-trapping-math;-fno-math-errno")
if(NOT _gibbs_opt MATCHES "-DNDEBUG")
  set(_gibbs_opt "${_gibbs_opt} -DNDEBUG")
endif()
set(GIBBS_OCTAVE_CXXFLAGS "-std=c++17 ${_gibbs_opt} ${_gibbs_fp}")

function(add_mex_module)
  cmake_parse_arguments(MEX "" "NAME" "SOURCES;INCLUDE_DIRS" ${ARGN})
  if(NOT MEX_NAME OR NOT MEX_SOURCES)
    message(FATAL_ERROR "add_mex_module: NAME and SOURCES are required")
  endif()
  set(name ${MEX_NAME})

  set(sources)
  foreach(s IN LISTS MEX_SOURCES)
    get_filename_component(abs ${s} ABSOLUTE)
    list(APPEND sources ${abs})
  endforeach()
  set(include_dirs)
  foreach(d IN LISTS MEX_INCLUDE_DIRS)
    get_filename_component(abs ${d} ABSOLUTE)
    list(APPEND include_dirs ${abs})
  endforeach()

  # Remembered for the Octave package, which builds the same modules from a
  # copy of these sources with its own Makefile.
  set_property(GLOBAL APPEND PROPERTY GIBBS_MEX_MODULES ${name})
  set_property(GLOBAL PROPERTY GIBBS_MEX_${name}_SOURCES ${sources})
  set_property(GLOBAL PROPERTY GIBBS_MEX_${name}_INCLUDE_DIRS ${include_dirs})

  # --- plug-in for our own host ---------------------------------------------
  add_library(${name} MODULE ${sources})
  target_include_directories(${name} PRIVATE ${include_dirs})
  target_link_libraries(${name} PRIVATE support)
  gibbs_mex_target_properties(${name})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ${GIBBS_MEX_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${GIBBS_MEX_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${GIBBS_MEX_DIR})
  gibbs_module_symbol_tests(${name} $<TARGET_FILE:${name}> exports)

  # --- GNU Octave MEX file -----------------------------------------------------
  if(NOT GIBBS_OCTAVE)
    return()
  endif()
  set(out ${GIBBS_MEX_DIR}/${name}.mex)
  # Support sources and include directories as the support target has them at
  # generation time; host/include is left out so that Octave's own mex.h is
  # the one found.
  set(support_sources
    "$<FILTER:$<TARGET_PROPERTY:support,SOURCES>,INCLUDE,\\.(c|cc|cpp|cxx)$>")
  set(support_includes
    "$<FILTER:$<TARGET_PROPERTY:support,INCLUDE_DIRECTORIES>,EXCLUDE,/host/include/?$>")
  set(include_flags "-I$<JOIN:${support_includes},$<SEMICOLON>-I>")
  foreach(d IN LISTS include_dirs)
    list(APPEND include_flags -I${d})
  endforeach()
  # mkoctfile writes no dependency information: rebuild when any header of
  # the support library or of the module's directories changes.
  get_target_property(support_dirs support INCLUDE_DIRECTORIES)
  set(header_dirs ${support_dirs} ${include_dirs})
  foreach(s IN LISTS sources)
    get_filename_component(d ${s} DIRECTORY)
    list(APPEND header_dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES header_dirs)
  set(headers)
  foreach(d IN LISTS header_dirs)
    file(GLOB found CONFIGURE_DEPENDS ${d}/*.h)
    list(APPEND headers ${found})
  endforeach()

  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E env "CXXFLAGS=${GIBBS_OCTAVE_CXXFLAGS}"
            ${MKOCTFILE} --mex -o ${out} ${include_flags}
            ${sources} ${support_sources}
    DEPENDS ${sources} ${support_sources} ${headers}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    COMMENT "Building GNU Octave MEX file mex/${name}.mex"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${name}_octave ALL DEPENDS ${out})
  gibbs_module_symbol_tests(${name}_octave ${out} "exports;octave")
endfunction()

# What every plug-in target of ours has: hidden symbols, a DLL carrying its
# own C and C++ run-time support (MATLAB users need no MinGW DLLs beside it).
function(gibbs_mex_target_properties target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(MINGW)
    target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++ -static)
  endif()
endfunction()

# <name>_exports_only_mexFunction: the file defines one dynamic symbol,
# mexFunction.  <name>_imports_no_libm_functions: it takes no exponential,
# logarithm, power, error function or sine/cosine from the C library.
function(gibbs_module_symbol_tests name file labels)
  add_test(NAME ${name}_exports_only_mexFunction
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DNM=${CMAKE_NM} -DFILE=${file}
            -P ${GIBBS_CHECK_EXPORTS})
  add_test(NAME ${name}_imports_no_libm_functions
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DNM=${CMAKE_NM} -DFILE=${file}
            -P ${GIBBS_CHECK_IMPORTS})
  set_tests_properties(${name}_exports_only_mexFunction ${name}_imports_no_libm_functions
    PROPERTIES LABELS "${labels}")
endfunction()

function(add_octave_test)
  cmake_parse_arguments(OT "" "NAME;SCRIPT" "LABELS" ${ARGN})
  if(NOT OT_NAME OR NOT OT_SCRIPT)
    message(FATAL_ERROR "add_octave_test: NAME and SCRIPT are required")
  endif()
  if(NOT GIBBS_OCTAVE)
    return()
  endif()
  get_filename_component(script ${OT_SCRIPT} ABSOLUTE)
  get_filename_component(script_dir ${script} DIRECTORY)
  get_filename_component(script_name ${script} NAME_WE)
  # addpath puts each directory at the head of the path: the built modules
  # come first, so a .mex wins over a help-only .m file of the same name.
  set(setup "addpath('${CMAKE_SOURCE_DIR}/octave'); addpath('${script_dir}'); addpath('${GIBBS_MEX_DIR}');")
  add_test(NAME ${OT_NAME}
    COMMAND ${OCTAVE_CLI} --no-gui --norc --quiet --no-window-system --no-history
            --eval "${setup} ${script_name}")
  set_tests_properties(${OT_NAME} PROPERTIES LABELS "octave;${OT_LABELS}" TIMEOUT 600)
endfunction()
