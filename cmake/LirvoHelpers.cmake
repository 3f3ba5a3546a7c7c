# lirvo_add_library(name [RECURSIVE] DEPS dep... PRIVATE_DEPS dep...): one
# library per source folder; every .cpp of the folder (and of its subfolders
# with RECURSIVE) belongs to it, includes are relative to src/.
function(lirvo_add_library name)
  cmake_parse_arguments(ARG "RECURSIVE" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_RECURSIVE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_definitions(${name} PRIVATE LIRVO_DATA_DIR_BUILD="${LIRVO_DATA_DIR}")
endfunction()

# lirvo_add_test(name DEPS lib... [LAUNCHER command...]): one GoogleTest
# program per test folder; LAUNCHER runs it inside another command (a private
# session bus).
function(lirvo_add_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LAUNCHER" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    LIRVO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    LIRVO_DATA_DIR_BUILD="${LIRVO_DATA_DIR}")
  # One ctest entry per program: starting a sanitized process per test case
  # would cost more than the tests themselves.
  add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}> --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "LIRVO_DATA_DIR=${LIRVO_DATA_DIR}")
endfunction()
