# Our own code builds with warnings as errors; third-party headers stay outside.
function(qm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A library made of every source in its folder and its subfolders (one per
# concern), so adding a type needs no edit here. Headers are included by name
# alone, from whichever subfolder holds them.
function(qm_library name)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_sources})
  set(_folders ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(_source IN LISTS _sources)
    get_filename_component(_folder ${_source} DIRECTORY)
    list(APPEND _folders ${_folder})
  endforeach()
  list(REMOVE_DUPLICATES _folders)
  target_include_directories(${name} PUBLIC ${_folders})
  qm_warnings(${name})
endfunction()

# One Qt Test executable registered with CTest; runs headless with a private home.
function(qm_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test quillmere_testsupport ${T_LIBS})
  qm_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  # A guard against a hang, not a speed target: the window tests run for
  # minutes under the sanitizers on a loaded machine.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software"
    TIMEOUT 1200)
endfunction()

# Every tst_<name>.cpp in the calling folder becomes the test <area>_<name>.
function(qm_tests_in_folder area)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(_file IN LISTS _tests)
    get_filename_component(_stem ${_file} NAME_WE)
    string(REGEX REPLACE "^tst_" "" _stem ${_stem})
    qm_test(${area}_${_stem} SOURCES ${_file} LIBS ${T_LIBS})
  endforeach()
endfunction()
