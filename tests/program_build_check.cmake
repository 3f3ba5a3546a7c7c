# "./setup.sh run" builds the program and the files it reads, not the test
# programs: the program's target must not depend on anything under tests/,
# and the run command must ask for that target alone.
#   cmake -DNINJA=... -DBUILD_DIR=... -DSETUP=... -P program_build_check.cmake
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t commands lirvo
                OUTPUT_VARIABLE commands RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja could not list the commands of the target lirvo")
endif()
string(REGEX MATCHALL "[^\n]*tests/[^\n]*" test_commands "${commands}")
list(LENGTH test_commands count)
if(count GREATER 0)
  list(GET test_commands 0 first)
  message(FATAL_ERROR "the program's build runs ${count} commands of the tests, the first: ${first}")
endif()
string(REGEX MATCHALL "\n" lines "${commands}")
list(LENGTH lines steps)
message(STATUS "the program's build takes ${steps} commands")

file(READ "${SETUP}" setup)
string(FIND "${setup}" "\n  run)\n" start)
string(FIND "${setup}" "\n  test)\n" end)
if(start LESS 0 OR end LESS start)
  message(FATAL_ERROR "setup.sh has no run command")
endif()
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${setup}" ${start} ${length} run_branch)
if(NOT run_branch MATCHES "configure_and_build build [^\n]* -- lirvo\n")
  message(FATAL_ERROR "\"./setup.sh run\" does not build the target lirvo alone:\n${run_branch}")
endif()
