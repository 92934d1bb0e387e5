# vorn_subsystem(<folder> [DEPS <targets>...] [EXCLUDE <subfolders>...]
#                [TEST_DEPS <targets>...])
#
# Declares the static library vorn_<name> from every source below <folder>
# (the name is the folder with "/" turned into "_"). When the matching folders
# exist it also declares the test executable (tests/<folder>), the benchmark
# executable (bench/<folder>) and one fuzz target per source in fuzz/<folder>.
# EXCLUDE names subfolders (relative to <folder>) left out of both the library
# and the test executable; they declare their own targets. TEST_DEPS are
# linked only into the subsystem's tests and benchmarks.
# vorn_add_gtest(<target> [NAME <test name>] [ENV <name=value>...] [ARGS <arguments>...])
#
# Registers a GoogleTest executable as one ctest test, named after the target
# unless NAME gives another (to run one executable a second time in another
# mode, set by ENV). Running each test of an executable in a process of its
# own costs a sanitized process start per test, which dominates the run once
# there are thousands of tests.
function(vorn_add_gtest target)
  cmake_parse_arguments(ARG "" "NAME" "ENV;ARGS" ${ARGN})
  set(test_name ${target})
  if(ARG_NAME)
    set(test_name ${ARG_NAME})
  endif()
  add_test(NAME ${test_name} COMMAND ${target} ${ARG_ARGS})
  # A hung test fails the run after the timeout instead of stalling CI.
  set(environment "VORN_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${ARG_ENV})
  set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
endfunction()

function(vorn_subsystem folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;TEST_DEPS" ${ARGN})
  string(REPLACE "/" "_" name "${folder}")
  set(target vorn_${name})

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  # Executables keep their own folders with their own CMakeLists.
  list(FILTER sources EXCLUDE REGEX "/${folder}/server/")
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${folder}/${excluded}/")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC vorn_options ${ARG_DEPS})

  set(test_dir ${PROJECT_SOURCE_DIR}/tests/${folder})
  if(VORN_BUILD_TESTS AND EXISTS ${test_dir})
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${test_dir}/*.cpp)
    foreach(excluded ${ARG_EXCLUDE})
      list(FILTER test_sources EXCLUDE REGEX "/tests/${folder}/${excluded}/")
    endforeach()
    if(test_sources)
      add_executable(${target}_tests ${test_sources})
      target_link_libraries(${target}_tests PRIVATE ${target} vorn_test_support GTest::gtest_main ${ARG_TEST_DEPS})
      vorn_add_gtest(${target}_tests)
    endif()
  endif()

  set(bench_dir ${PROJECT_SOURCE_DIR}/bench/${folder})
  if(VORN_BUILD_BENCH AND EXISTS ${bench_dir})
    file(GLOB_RECURSE bench_sources CONFIGURE_DEPENDS ${bench_dir}/*.cpp)
    if(bench_sources)
      add_executable(${target}_bench ${bench_sources})
      target_link_libraries(${target}_bench PRIVATE ${target} benchmark::benchmark_main ${ARG_TEST_DEPS})
    endif()
  endif()

  set(fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz/${folder})
  if(VORN_BUILD_FUZZ AND EXISTS ${fuzz_dir})
    file(GLOB fuzz_sources CONFIGURE_DEPENDS ${fuzz_dir}/*.cpp)
    foreach(fuzz_source ${fuzz_sources})
      get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
      add_executable(${fuzz_name} ${fuzz_source})
      target_link_libraries(${fuzz_name} PRIVATE ${target})
      target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
    endforeach()
  endif()
endfunction()
