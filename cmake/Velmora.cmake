# Shared build helpers, so that a folder's CMakeLists stays one or two lines.

# Adds every .cpp/.h below the calling folder to the main program's static library.
function(velmora_add_folder)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  target_sources(VelmoraLib PRIVATE ${_src})
endfunction()

# A test's class is declared in its own source, which includes the moc output at its end. moc reads
# that one file alone: a class of private slots needs nothing of the headers, and AUTOMOC would
# read every header the test includes again, for each of the hundred-odd test programs.
function(velmora_moc_own_source target source)
  get_filename_component(_base ${source} NAME_WE)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  set(_out ${_dir}/${_base}.moc)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND Qt6::moc ${source} -o ${_out}
    DEPENDS ${source} Qt6::moc
    VERBATIM)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_sources(${target} PRIVATE ${_out})
  target_include_directories(${target} PRIVATE ${_dir})
endfunction()

# One test program per tst_*.cpp in the calling folder, linked to LIBS and run by CTest
# offscreen, from the runtime folder so that app files are found beside it.
function(velmora_add_tests)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA_SOURCES;PCH_FROM" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(_t ${_tests})
    get_filename_component(_name ${_t} NAME_WE)
    add_executable(${_name} ${_t} ${ARG_EXTRA_SOURCES})
    velmora_moc_own_source(${_name} ${_t})
    target_link_libraries(${_name} PRIVATE Qt6::Test ${ARG_LIBS})
    if(ARG_PCH_FROM)
      target_precompile_headers(${_name} REUSE_FROM ${ARG_PCH_FROM})
    endif()
    add_test(NAME ${_name} COMMAND ${_name} WORKING_DIRECTORY ${VELMORA_RUNTIME_DIR})
    set_tests_properties(${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.multimedia*=false"
      TIMEOUT 300)
  endforeach()
endfunction()
