# Copies app/ beside the program. dbconnect.ini is copied only when missing, so that the
# operator's settings survive a rebuild.
file(GLOB_RECURSE _files RELATIVE ${SRC} ${SRC}/*)
foreach(_f ${_files})
  if(_f STREQUAL "dbconnect.ini" AND EXISTS ${DST}/dbconnect.ini)
    continue()
  endif()
  get_filename_component(_dir ${DST}/${_f} DIRECTORY)
  file(MAKE_DIRECTORY ${_dir})
  file(COPY_FILE ${SRC}/${_f} ${DST}/${_f} ONLY_IF_DIFFERENT)
endforeach()
