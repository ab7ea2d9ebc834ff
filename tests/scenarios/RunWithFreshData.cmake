# Runs PROGRAM with ARGS (a ;-list) and "--data-dir" a freshly emptied folder DATA, and fails unless
# it exits with EXPECT_RC (0 when not given). ctest -P script: the program's output is the test's.
# SEED, when given, is a file copied into DATA first (a save the run starts from).
if(NOT DEFINED EXPECT_RC)
  set(EXPECT_RC 0)
endif()
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
if(DEFINED SEED)
  file(COPY "${SEED}" DESTINATION "${DATA}")
endif()
execute_process(COMMAND "${PROGRAM}" ${ARGS} --data-dir "${DATA}" RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${DATA}")
if(NOT "${rc}" STREQUAL "${EXPECT_RC}")
  message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT_RC}")
endif()
