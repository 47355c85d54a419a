# Shared build helpers, so that a folder's CMakeLists stays one or two lines.

# Lets a target reuse the program's precompiled Qt headers (made by its lowest folder).
function(velmora_reuse_pch target)
  get_property(_pch GLOBAL PROPERTY VELMORA_PCH_TARGET)
  if(_pch AND NOT target STREQUAL _pch)
    target_precompile_headers(${target} REUSE_FROM ${_pch})
  endif()
endfunction()

# What every library of the program's own shares: the precompiled Qt headers (made once, by the
# lowest folder) and no export macro of its own (they would differ from the precompiled headers').
# Undefined symbols are refused, so that a folder cannot use one above it without including it.
function(velmora_folder_library_settings target)
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
  target_link_options(${target} PRIVATE LINKER:--no-undefined)
  velmora_reuse_pch(${target})
endfunction()

# Makes the calling folder's library (VELMORA_TARGET_<folder>, set by the layer loop) of every
# .cpp/.h below it, linked to the folders beneath it (VELMORA_BENEATH).
function(velmora_add_folder)
  get_filename_component(_dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(_target ${VELMORA_TARGET_${_dir}})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${_target} SHARED ${_src})
  target_link_libraries(${_target} PUBLIC ${VELMORA_FOLDER_BASE} ${VELMORA_BENEATH})
  target_include_directories(${_target} PUBLIC ${CMAKE_SOURCE_DIR})
  get_property(_pch GLOBAL PROPERTY VELMORA_PCH_TARGET)
  if(NOT _pch)
    # The lowest folder makes the precompiled headers that every other target reuses.
    target_precompile_headers(${_target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
    set_property(GLOBAL PROPERTY VELMORA_PCH_TARGET ${_target})
  endif()
  velmora_folder_library_settings(${_target})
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
  cmake_parse_arguments(ARG "PCH" "" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(_t ${_tests})
    get_filename_component(_name ${_t} NAME_WE)
    add_executable(${_name} ${_t} ${ARG_EXTRA_SOURCES})
    velmora_moc_own_source(${_name} ${_t})
    target_link_libraries(${_name} PRIVATE Qt6::Test ${ARG_LIBS})
    # A test's own code only drives the program's: light optimizing compiles it faster, and the
    # program's code it runs stays fully optimized.
    target_compile_options(${_name} PRIVATE $<$<CONFIG:Release>:-O1>)
    if(ARG_PCH)
      velmora_reuse_pch(${_name})
    endif()
    add_test(NAME ${_name} COMMAND ${_name} WORKING_DIRECTORY ${VELMORA_RUNTIME_DIR})
    # The limit only catches a hang: the window-layout program alone runs about four minutes on
    # a free 8-core machine, and a 2-core one runs several programs beside it.
    set_tests_properties(${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.multimedia*=false"
      TIMEOUT 1200)
  endforeach()
endfunction()
