# cross_host.cmake: the same module calls under Octave and through our own
# host must give byte-identical outputs ("%.17g" of every value).
#   cmake -DOCTAVE=<octave-cli> -DMEXRUN=<mexrun> -DMEXDIR=<dir of .so/.mex>
#         -DSCRIPTS=<dir of cross_host_octave.m> -DWORK=<scratch dir> -P cross_host.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${OCTAVE} --no-gui --norc --quiet --no-window-system
          --eval "addpath('${MEXDIR}'); addpath('${SCRIPTS}'); cross_host_octave('${WORK}')"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Octave side failed (${rc}):\n${out}\n${err}")
endif()
file(STRINGS ${WORK}/cases.txt cases)
list(LENGTH cases ncases)
if(ncases EQUAL 0)
  message(FATAL_ERROR "Octave side wrote no cases")
endif()
set(failed)
foreach(line IN LISTS cases)
  separate_arguments(fields UNIX_COMMAND "${line}")
  list(GET fields 0 id)
  list(GET fields 1 module)
  list(GET fields 2 nlhs)
  # one worker thread here, eight on the Octave side: the same outputs
  execute_process(COMMAND ${CMAKE_COMMAND} -E env GIBBS_THREADS=1
                          ${MEXRUN} ${MEXDIR}/${module}.so ${nlhs} -f ${WORK}/${id}.inputs
    RESULT_VARIABLE rc OUTPUT_FILE ${WORK}/${id}.host ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(APPEND failed "${id}: mexrun failed (${rc}): ${err}")
    continue()
  endif()
  file(READ ${WORK}/${id}.host host)
  file(READ ${WORK}/${id}.octave octave)
  if(NOT host STREQUAL octave)
    list(APPEND failed "${id}: outputs differ (${WORK}/${id}.host vs ${id}.octave)")
  else()
    message(STATUS "${id}: ${module} identical in both hosts")
  endif()
endforeach()
if(failed)
  string(REPLACE ";" "\n" failed "${failed}")
  message(FATAL_ERROR "${failed}")
endif()
