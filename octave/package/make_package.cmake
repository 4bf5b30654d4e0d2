# make_package.cmake: assembles the Octave package folder and its tarball.
# Run at build time as
#   cmake -DMANIFEST=<manifest.cmake> -P make_package.cmake
# The manifest (written when the build is configured) sets PKG_STAGE (the
# folder to fill, named after the package), PKG_TARBALL, and PKG_FILES, a
# list of <source>|<path in the package> pairs.
include(${MANIFEST})
get_filename_component(stage_parent ${PKG_STAGE} DIRECTORY)
get_filename_component(stage_name ${PKG_STAGE} NAME)
file(REMOVE_RECURSE ${PKG_STAGE})
foreach(entry IN LISTS PKG_FILES)
  string(REPLACE "|" ";" pair "${entry}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  get_filename_component(to_dir ${PKG_STAGE}/${to} DIRECTORY)
  get_filename_component(to_name ${to} NAME)
  get_filename_component(from_name ${from} NAME)
  file(COPY ${from} DESTINATION ${to_dir})
  if(NOT from_name STREQUAL to_name)
    file(RENAME ${to_dir}/${from_name} ${to_dir}/${to_name})
  endif()
endforeach()
# A fixed order and time stamp, so the same sources give the same tarball.
file(GLOB_RECURSE members RELATIVE ${stage_parent} ${PKG_STAGE}/*)
list(SORT members)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar czf ${PKG_TARBALL} --mtime=2026-01-01 -- ${members}
  WORKING_DIRECTORY ${stage_parent}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write ${PKG_TARBALL}")
endif()
