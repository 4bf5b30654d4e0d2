# CheckImports.cmake: fails if the module FILE takes any of the C library's
# exponentials, logarithms, powers, complementary error function, sines or
# cosines (in any precision, or their __*_finite entry points).  Which code
# the C library runs for them depends on the processor and on the library's
# version, so a module calling them gives other draws on other machines;
# the support library has its own (xexp, xlog, ... in distributions.h).
# A Windows DLL must also not need the compiler's run-time DLLs (libgcc,
# libstdc++, winpthread), which a MATLAB user would not have.
#   cmake -DNM=<nm> [-DOBJDUMP=<objdump>] -DFILE=<module> -P CheckImports.cmake
cmake_minimum_required(VERSION 3.18)
include(${CMAKE_CURRENT_LIST_DIR}/ModuleSymbols.cmake)
module_symbols(exports names dlls)
set(found)
foreach(n IN LISTS names)
  if(n MATCHES "^(exp|log|pow|log1p|expm1|erfc|sin|cos|sincos)[fl]?$"
     OR n MATCHES "^__[a-z0-9]+_finite$")
    list(APPEND found ${n})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${FILE} takes [${found}] from the C library")
endif()
foreach(d IN LISTS dlls)
  if(d MATCHES "^lib(gcc|stdc|winpthread)")
    message(FATAL_ERROR "${FILE} needs the compiler's run-time DLL ${d}")
  endif()
endforeach()
list(LENGTH names count)
message(STATUS "${FILE}: none of its ${count} imports is a C library exponential, logarithm, power, erfc, sine or cosine")
