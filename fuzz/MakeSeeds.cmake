# The seeds of the seed runs, made afresh so that none a changed seed maker
# no longer writes is left over:  cmake -DMAKE_SEEDS=<make_seeds> -DSEEDS=<folder> -P MakeSeeds.cmake
file(REMOVE_RECURSE ${SEEDS})
execute_process(COMMAND ${MAKE_SEEDS} ${SEEDS} RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "make_seeds failed: ${_result}")
endif()
