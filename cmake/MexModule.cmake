# MexModule.cmake: building a MEX module twice from the same sources, for our
# own host and for GNU Octave, and running Octave scripts as tests.
#
#   add_mex_module(NAME <name> SOURCES <src>... [INCLUDE_DIRS <dir>...]
#                  [WRAP <symbol>...])
#     target <name>:        ${CMAKE_BINARY_DIR}/mex/<name>.so, a plug-in for our
#                           host (compiled against host/include/mex.h, linked
#                           with the static support library; its mx*/mex*
#                           calls are bound to the loading process's host)
#     target <name>_octave: ${CMAKE_BINARY_DIR}/mex/<name>.mex, when GIBBS_OCTAVE
#                           is on: mkoctfile --mex over the module sources and
#                           every source of `support`, against Octave's mex.h
#     tests <name>_exports_only_mexFunction (and <name>_octave_exports_only_mexFunction)
#     Both builds export mexFunction and nothing else, and both use the same
#     floating-point semantics, so they give bit-identical results.
#     WRAP links both builds with --wrap=<symbol>: every call of <symbol> in
#     the module and the support library goes to __wrap_<symbol>, which the
#     module's sources define (and which reaches the host's own through
#     __real_<symbol>).
#
#   add_octave_test(NAME <test> SCRIPT <file.m> [LABELS <label>...])
#     runs the script with octave-cli, with the built modules (mex/), the
#     octave/ source directory and the script's own directory on the path;
#     the test fails when the script raises an error.  Label "octave".
#     Nothing is added when GIBBS_OCTAVE is off.

set(GIBBS_MEX_DIR ${CMAKE_BINARY_DIR}/mex)
file(MAKE_DIRECTORY ${GIBBS_MEX_DIR})
set(GIBBS_MEX_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/mexFunction.map)
set(GIBBS_CHECK_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/CheckExports.cmake)
# The compile flags of the Octave build: the same language level and the same
# floating-point rules as the CMake build (no contraction, no fast math),
# assertions off as in its default build type.
set(GIBBS_OCTAVE_CXXFLAGS "-std=c++17 -O2 -ffp-contract=off -fno-fast-math -DNDEBUG")

function(add_mex_module)
  cmake_parse_arguments(MEX "" "NAME" "SOURCES;INCLUDE_DIRS;WRAP" ${ARGN})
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
  target_link_options(${name} PRIVATE "LINKER:--version-script=${GIBBS_MEX_EXPORTS}")
  set(wrap_flags)
  foreach(w IN LISTS MEX_WRAP)
    target_link_options(${name} PRIVATE "LINKER:--wrap=${w}")
    list(APPEND wrap_flags "-Wl,--wrap=${w}")
  endforeach()
  set_property(GLOBAL PROPERTY GIBBS_MEX_${name}_LINK_FLAGS ${wrap_flags})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${GIBBS_MEX_DIR}
    LINK_DEPENDS ${GIBBS_MEX_EXPORTS})
  add_test(NAME ${name}_exports_only_mexFunction
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DFILE=$<TARGET_FILE:${name}>
            -P ${GIBBS_CHECK_EXPORTS})
  set_tests_properties(${name}_exports_only_mexFunction PROPERTIES LABELS exports)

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
            "-Wl,--version-script=${GIBBS_MEX_EXPORTS}" ${wrap_flags}
    DEPENDS ${sources} ${support_sources} ${headers} ${GIBBS_MEX_EXPORTS}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    COMMENT "Building GNU Octave MEX file mex/${name}.mex"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${name}_octave ALL DEPENDS ${out})
  add_test(NAME ${name}_octave_exports_only_mexFunction
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DFILE=${out} -P ${GIBBS_CHECK_EXPORTS})
  set_tests_properties(${name}_octave_exports_only_mexFunction PROPERTIES
    LABELS "exports;octave")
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
