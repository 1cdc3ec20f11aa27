# zk_add_test(<name> <sources>... LIBS <targets>... [SHARDS <n>])
# Builds one GoogleTest executable and registers it with CTest under <name>, or, with SHARDS,
# as n CTest entries <name>_0 ... that each run every n-th test case, so that a long test
# executable runs on every core.
if(ZK_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
endif()

function(zk_add_test name)
  if(NOT ZK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT ARG_SHARDS)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "ZK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}_${shard} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name}_${shard} PROPERTIES ENVIRONMENT
      "ZK_SOURCE_DIR=${PROJECT_SOURCE_DIR};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()
