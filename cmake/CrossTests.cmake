# CrossTests.cmake: the same module calls through our own host built for
# this machine, for Windows (MinGW-w64, run under Wine) and for 64-bit ARM
# Linux (run under qemu), and through this build with another variant of
# the C library's math code forced; each comparison requires identical
# output bytes (tests/cross/compare_builds.py).
#
# The cross builds are made by tests of their own (scripts/cross-build into
# cross-windows/ and cross-arm64/ of this tree), which the comparisons
# require as fixtures, so a plain ctest builds and runs everything.  Each
# pair of comparisons:
#   cross_<system>_exact  the generators and factorisations that use no
#                         exponential or logarithm
#   cross_<system>_libm   the draws and chains that do (identical only once
#                         every such call is the library's own)
# Label "cross"; tools that are not installed leave their tests out, with
# a notice.  libm_variants_same_draws (label "libm") needs no cross tools.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  message(STATUS "Cross-build comparisons left out: no Python 3")
  return()
endif()

set(_cmp ${CMAKE_CURRENT_LIST_DIR}/../tests/cross/compare_builds.py)
set(_native $<TARGET_FILE:mexrun> ${GIBBS_MEX_DIR} ${CMAKE_BINARY_DIR}/cross-probes .so)
set(_native_targets mexrun nuvask tembrik cross_stream_probe cross_matrix_probe)

# cross_compare(<test> <set> <other build's mexrun> <its tree> <suffix> <fixtures>
#               [RUNNER <cmd>...] [ENV <NAME=VALUE>...] [LABELS <label>...])
function(cross_compare test set mexrun tree suffix fixtures)
  cmake_parse_arguments(CC "" "" "RUNNER;ENV;LABELS" ${ARGN})
  string(REPLACE ";" " " runner "${CC_RUNNER}")
  set(envs)
  foreach(e IN LISTS CC_ENV)
    list(APPEND envs --env ${e})
  endforeach()
  add_test(NAME ${test}
    COMMAND ${Python3_EXECUTABLE} ${_cmp} ${set} --work ${CMAKE_CURRENT_BINARY_DIR}/${test}
            --native ${_native} --other ${mexrun} ${tree}/mex ${tree}/cross-probes ${suffix}
            --runner "${runner}" ${envs})
  set_tests_properties(${test} PROPERTIES LABELS "${CC_LABELS}" TIMEOUT 900)
  if(fixtures)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endif()
endfunction()

# cross_build(<system> <tree>): the test that makes the tree, fixture cross_<system>
function(cross_build system tree)
  add_test(NAME cross_${system}_build
    COMMAND ${CMAKE_COMMAND} -E env JOBS=4
            ${PROJECT_SOURCE_DIR}/scripts/cross-build ${system} ${tree})
  set_tests_properties(cross_${system}_build PROPERTIES
    LABELS cross TIMEOUT 1200 FIXTURES_SETUP cross_${system})
endfunction()

# --- the C library's variants on this machine -------------------------------
# glibc picks its exp/log/pow code by processor; the tunable below (this
# spelling; glibc 2.36 ignores the older "AVX2_Usable,FMA_Usable") makes it
# take the code for processors without AVX2 and FMA.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  cross_compare(libm_variants_same_draws chains $<TARGET_FILE:mexrun> ${CMAKE_BINARY_DIR} .so ""
    ENV GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA LABELS libm)
endif()

# --- Windows under Wine -------------------------------------------------------
find_program(GIBBS_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(GIBBS_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(GIBBS_WINE64 wine64)
if(GIBBS_MINGW_CXX AND GIBBS_WINE64)
  set(tree ${CMAKE_BINARY_DIR}/cross-windows)
  set(prefix ${CMAKE_BINARY_DIR}/wineprefix)
  cross_build(windows ${tree})
  add_test(NAME cross_wine_prefix
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tests/cross/wine_prefix.sh ${GIBBS_WINE64} ${prefix})
  set_tests_properties(cross_wine_prefix PROPERTIES LABELS cross TIMEOUT 300
    FIXTURES_SETUP cross_wine)
  foreach(m nuvask tembrik)
    gibbs_module_symbol_tests(cross_windows_${m} ${tree}/mex/${m}.mexw64 cross)
    set_tests_properties(cross_windows_${m}_exports_only_mexFunction
      cross_windows_${m}_imports_no_libm_functions PROPERTIES FIXTURES_REQUIRED cross_windows)
  endforeach()
  foreach(set exact libm)
    cross_compare(cross_windows_${set} ${set} ${tree}/host/mexrun.exe ${tree} .mexw64
      "cross_windows;cross_wine" RUNNER ${GIBBS_WINE64}
      ENV WINEPREFIX=${prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LABELS cross)
  endforeach()
else()
  message(STATUS "Windows comparisons left out: need x86_64-w64-mingw32-g++-posix and wine64 (scripts/install-deps)")
endif()

# --- 64-bit ARM under qemu ------------------------------------------------------
find_program(GIBBS_AARCH64_CXX aarch64-linux-gnu-g++)
find_program(GIBBS_QEMU_AARCH64 qemu-aarch64-static)
if(GIBBS_AARCH64_CXX AND GIBBS_QEMU_AARCH64 AND EXISTS /usr/aarch64-linux-gnu)
  set(tree ${CMAKE_BINARY_DIR}/cross-arm64)
  cross_build(arm64 ${tree})
  foreach(set exact libm)
    cross_compare(cross_arm64_${set} ${set} ${tree}/host/mexrun ${tree} .so cross_arm64
      RUNNER ${GIBBS_QEMU_AARCH64} -L /usr/aarch64-linux-gnu LABELS cross)
  endforeach()
else()
  message(STATUS "ARM64 comparisons left out: need aarch64-linux-gnu-g++ and qemu-aarch64-static (scripts/install-deps)")
endif()
