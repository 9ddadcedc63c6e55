# Compiles, with clang and only as far as its warnings (-fsyntax-only), every
# source that scripts/fuzz builds with clang, each with the flags the test
# tree's g++ build gives it: so a warning only clang gives, which fails the
# fuzz build's -Werror, fails the tests too.
#   cmake -DCOMPILE_COMMANDS=… -DCLANGXX=… -DNINJA=… -DSOURCE_DIR=… -DBINARY_DIR=… -DWORK=… -DJOBS=n -P ClangCheck.cmake
# The sources are the fuzz build's: the libraries below the window, the fuzz
# targets and the fixtures their seeds are made with, and the icon reader;
# the test tree's generated moc sources for them too.
cmake_minimum_required(VERSION 3.25)

set(_folders src/catalog/ src/platform/ src/core/ src/model/ fuzz/ tests/support/)
set(_files src/app/AppIconCache.cpp)

file(READ "${COMPILE_COMMANDS}" _json)
string(JSON _count LENGTH "${_json}")
math(EXPR _last "${_count} - 1")

set(_ninja "rule check\n  command = $cmd\n  description = clang: $file\n\n")
set(_checked 0)
foreach(_i RANGE ${_last})
  string(JSON _file GET "${_json}" ${_i} file)
  string(JSON _directory GET "${_json}" ${_i} directory)
  string(JSON _command GET "${_json}" ${_i} command)
  # Where the file lies, from the source tree or the build tree.
  set(_relative "")
  foreach(_base IN ITEMS "${SOURCE_DIR}" "${BINARY_DIR}")
    string(FIND "${_file}" "${_base}/" _at)
    if(_at EQUAL 0)
      string(LENGTH "${_base}/" _length)
      string(SUBSTRING "${_file}" ${_length} -1 _relative)
      break()
    endif()
  endforeach()
  set(_wanted FALSE)
  foreach(_folder IN LISTS _folders)
    string(FIND "${_relative}" "${_folder}" _at)
    if(_at EQUAL 0)
      set(_wanted TRUE)
    endif()
  endforeach()
  if(_relative IN_LIST _files)
    set(_wanted TRUE)
  endif()
  if(NOT _wanted)
    continue()
  endif()

  # The same flags, clang's compiler in place of the first word, and no
  # output: the object and its dependency file are the g++ build's.
  # (REGEX REPLACE would take "^" again after each match: the first word is cut by hand.)
  string(FIND "${_command}" " " _space)
  math(EXPR _space "${_space} + 1")
  string(SUBSTRING "${_command}" ${_space} -1 _flags)
  string(REGEX REPLACE " -o [^ ]+" "" _flags "${_flags}")
  string(REGEX REPLACE " -M[DT]( [^-][^ ]*)?" "" _flags "${_flags}")
  string(REGEX REPLACE " -MF [^ ]+" "" _flags "${_flags}")
  string(REPLACE "$" "$$" _flags "${_flags}")
  string(REPLACE "$" "$$" _dir "${_directory}")
  string(APPEND _ninja "build check${_i}: check\n  file = ${_relative}\n"
                       "  cmd = cd ${_dir} && ${CLANGXX} -fsyntax-only ${_flags}\n")
  math(EXPR _checked "${_checked} + 1")
endforeach()

if(_checked EQUAL 0)
  message(FATAL_ERROR "No source of the fuzz build found in ${COMPILE_COMMANDS}")
endif()
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/build.ninja" "${_ninja}")
message(STATUS "Checking ${_checked} sources with ${CLANGXX}")
# Never an output: every source is looked at on every run.
execute_process(COMMAND "${NINJA}" -C "${WORK}" -j "${JOBS}" -k 0 RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "A source of the fuzz build fails with clang: scripts/fuzz would not build it")
endif()
