# run_fuzz.cmake: the steps of the fuzzing tests (see CMakeLists.txt).
#   -DSTEP=build -DSOURCE=<src> -DTREE=<dir> -DCXX=<clang++> -DCC=<clang>
#       configures <dir> with clang and GIBBS_FUZZ=ON and builds the harnesses
#   -DSTEP=run -DTREE=<dir> -DHARNESS=<name> -DCORPUS=<dir> -DSECONDS=<n>
#       runs the harness over the committed corpus, then fuzzes for n seconds
#       (new inputs go to a scratch corpus in the tree, never to the sources);
#       any crash, sanitizer report, leak or call over 10 s fails the test
if(STEP STREQUAL "build")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${TREE}
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC}
            -DGIBBS_FUZZ=ON -DGIBBS_OCTAVE=OFF -DGIBBS_BENCH=OFF
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring the fuzzing tree failed (${rc})")
  endif()
  include(ProcessorCount)
  ProcessorCount(jobs)
  if(jobs EQUAL 0)
    set(jobs 2)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${TREE} -j${jobs} --target fuzz_entry_points fuzz_mexrun_args
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the fuzzing harnesses failed (${rc})")
  endif()
elseif(STEP STREQUAL "run")
  set(exe ${TREE}/tests/fuzz/${HARNESS})
  set(work ${TREE}/corpus/${HARNESS})
  set(artifacts ${TREE}/findings/${HARNESS}/)
  file(MAKE_DIRECTORY ${work} ${artifacts})
  set(ENV{ASAN_OPTIONS} "detect_leaks=1:allocator_may_return_null=1")
  set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:halt_on_error=1")
  execute_process(
    COMMAND ${exe} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=4096 -max_len=4096
            -print_final_stats=1 -artifact_prefix=${artifacts} ${work} ${CORPUS}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${HARNESS} found a fault (${rc}); the input is in ${artifacts}")
  endif()
else()
  message(FATAL_ERROR "run_fuzz.cmake: STEP must be build or run")
endif()
