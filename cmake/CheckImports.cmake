# CheckImports.cmake: fails if the module FILE takes any of the C library's
# exponentials, logarithms, powers, complementary error function, sines or
# cosines (in any precision, or their __*_finite entry points).  Which code
# the C library runs for them depends on the processor and on the library's
# version, so a module calling them gives other draws on other machines;
# the support library has its own (xexp, xlog, ... in distributions.h).
#   cmake -DNM=<nm> [-DOBJDUMP=<objdump>] -DFILE=<module> -P CheckImports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ModuleSymbols.cmake)
module_symbols(exports names)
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
list(LENGTH names count)
message(STATUS "${FILE}: none of its ${count} imports is a C library exponential, logarithm, power, erfc, sine or cosine")
