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

# Compiles a library's sources in batches of VELMORA_UNITY_BATCH_SIZE files, one compile each:
# most of a compile is reading the same Qt and program headers, which a batch reads once.
function(velmora_unity_build target)
  if(VELMORA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${VELMORA_UNITY_BATCH_SIZE})
  endif()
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
  velmora_unity_build(${_target})
endfunction()

# A test's class is declared in its own source, which includes the moc output at its end. moc reads
# that one file alone: a class of private slots needs nothing of the headers, and AUTOMOC would
# read every header the test includes again, for each of the hundred-odd tests.
function(velmora_moc_own_source target source)
  get_filename_component(_base ${source} NAME_WE)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  set(_out ${_dir}/${_base}.moc)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND Qt6::moc ${source} -o ${_out}
    DEPENDS ${source} Qt6::moc
    VERBATIM)
  target_sources(${target} PRIVATE ${_out})
  target_include_directories(${target} PRIVATE ${_dir})
endfunction()

# How many tests of a folder share one compile: the headers they include cost most of a test's
# compile, and a batch reads them once; eight keep a changed test's rebuild short.
set(VELMORA_TESTS_PER_COMPILE 8)

# The tests of the calling folder (tst_*.cpp), linked into one program, tests_<folder>, that runs
# one of them by name: `tests_doors tst_doorpasswords [QTest arguments]`, or through the link
# bin/tst_doorpasswords. Each test is still a CTest test of its own, run offscreen from the runtime
# folder so that app files are found beside it. A test's source stays a whole program: its `main`
# is renamed <test>_main where the batch includes it. Sets VELMORA_TEST_PROGRAM for the caller.
function(velmora_add_tests)
  cmake_parse_arguments(ARG "PCH" "" "LIBS" ${ARGN})
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(_program tests_${_folder})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  # As many batches as VELMORA_TESTS_PER_COMPILE asks, the tests spread evenly over them.
  list(LENGTH _tests _count)
  math(EXPR _per "(${_count} + ${VELMORA_TESTS_PER_COMPILE} - 1) / ${VELMORA_TESTS_PER_COMPILE}")
  math(EXPR _per "(${_count} + ${_per} - 1) / ${_per}")
  set(_names "")
  set(_batches "")
  set(_batch "")
  set(_in_batch 0)
  foreach(_t ${_tests})
    get_filename_component(_name ${_t} NAME_WE)
    list(APPEND _names ${_name})
    string(APPEND _batch "#define main ${_name}_main\n#include \"${_t}\"\n#undef main\n")
    math(EXPR _in_batch "${_in_batch} + 1")
    if(_in_batch EQUAL _per)
      list(LENGTH _batches _k)
      file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${_program}_${_k}.cpp CONTENT "${_batch}" @ONLY)
      list(APPEND _batches ${CMAKE_CURRENT_BINARY_DIR}/${_program}_${_k}.cpp)
      set(_batch "")
      set(_in_batch 0)
    endif()
  endforeach()
  if(_in_batch GREATER 0)
    list(LENGTH _batches _k)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${_program}_${_k}.cpp CONTENT "${_batch}" @ONLY)
    list(APPEND _batches ${CMAKE_CURRENT_BINARY_DIR}/${_program}_${_k}.cpp)
  endif()
  set(_declare "")
  set(_table "")
  foreach(_name ${_names})
    string(APPEND _declare "int ${_name}_main(int, char **);\n")
    string(APPEND _table "    {\"${_name}\", ${_name}_main},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${_program}_main.cpp CONTENT
"#include \"TestDriver.h\"\n\n${_declare}\nint main(int argc, char **argv)\n{\n    static const FolderTest tests[] = {\n${_table}    };\n    return RunFolderTest(argc, argv, tests, sizeof tests / sizeof *tests);\n}\n" @ONLY)

  add_executable(${_program} ${_batches} ${CMAKE_CURRENT_BINARY_DIR}/${_program}_main.cpp)
  set_source_files_properties(${_tests} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${_program} PRIVATE ${_tests})
  set_target_properties(${_program} PROPERTIES AUTOMOC OFF)
  target_include_directories(${_program} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  foreach(_t ${_tests})
    velmora_moc_own_source(${_program} ${_t})
  endforeach()
  target_link_libraries(${_program} PRIVATE Qt6::Test ${ARG_LIBS})
  # A test's own code only drives the program's: light optimizing compiles it faster, and the
  # program's code it runs stays fully optimized.
  target_compile_options(${_program} PRIVATE $<$<CONFIG:Release>:-O1>)
  if(ARG_PCH)
    velmora_reuse_pch(${_program})
  endif()
  foreach(_name ${_names})
    add_custom_command(TARGET ${_program} POST_BUILD
      COMMAND ln -sfn ${_program} ${VELMORA_RUNTIME_DIR}/${_name} VERBATIM)
    add_test(NAME ${_name} COMMAND ${_program} ${_name} WORKING_DIRECTORY ${VELMORA_RUNTIME_DIR})
    # The limit only catches a hang: the window-layout test alone runs about four minutes on
    # a free 8-core machine, and a 2-core one runs several tests beside it.
    set_tests_properties(${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.multimedia*=false"
      TIMEOUT 1200)
  endforeach()
  set(VELMORA_TEST_PROGRAM ${_program} PARENT_SCOPE)
endfunction()
