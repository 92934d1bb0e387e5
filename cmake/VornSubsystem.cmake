# The targets of one subsystem folder and of its tests, benchmarks and fuzz
# targets. Everything that keeps the build fast as the code grows is applied
# here, so that each subsystem declared with vorn_subsystem gets it.

# vorn_core_quarters(<variable> <cores>)
#
# Sets <variable> to the quarters of a core that <cores> (a whole number,
# or 1/4, 1/2 or 3/4) names: the slots of ctest's "cores" resource.
function(vorn_core_quarters out cores)
  if(cores MATCHES "^([0-9]+)$")
    math(EXPR quarters "${cores} * 4")
  elseif(cores MATCHES "^([123])/4$")
    set(quarters ${CMAKE_MATCH_1})
  elseif(cores STREQUAL "1/2")
    set(quarters 2)
  else()
    message(FATAL_ERROR "a test's cost in cores is a whole number, 1/4, 1/2 or 3/4, not \"${cores}\"")
  endif()
  set(${out} ${quarters} PARENT_SCOPE)
endfunction()

# vorn_add_gtest(<target> [NAME <test name>] [SHARDS <count>] [CORES <cores>]
#                [FILTER <gtest filter>] [ENV <name=value>...] [ARGS <arguments>...])
#
# Registers a GoogleTest executable as one ctest test, named after the target
# unless NAME gives another (to run one executable a second time in another
# mode, set by ENV, or a part of its tests, the positive patterns of FILTER). Running each test of an executable in a process of its
# own costs a sanitized process start per test, which dominates the run once
# there are thousands of tests. An executable whose tests mostly wait on real
# time (servers and clients over loopback) runs as SHARDS tests <name>_<i>,
# each a GoogleTest shard of its tests, so that ctest spreads them instead of
# one long run deciding the suite's time.
#
# CORES is what each of its tests costs of the machine's cores (ctest's
# "cores" resource, whose slots are quarters of a core): a whole number or
# 1/4, 1/2 or 3/4. A test that starts a server and clients holds what the
# server's frames take of a core (VORN_PROCESS_TEST_CORES), so ctest never
# runs more of them at once than the cores serve.
#
# The names of the ctest tests registered under <test name> are kept in the
# global property VORN_CTESTS_<test name>, for properties set on all of them.
#
# Under the thread sanitizer the death tests (suites named *DeathTest, which
# fork while other threads may run) of an executable registered without ARGS
# run as a test of their own, <name>_death, alone and in the thread-safe
# style that starts the executable afresh instead of forking it.
function(vorn_add_gtest target)
  cmake_parse_arguments(ARG "" "NAME;SHARDS;CORES;FILTER" "ENV;ARGS" ${ARGN})
  set(test_name ${target})
  set(cost)
  if(ARG_CORES)
    vorn_core_quarters(quarters ${ARG_CORES})
    # COST: such a test mostly waits, so it starts before the in-process
    # tests, which then use the processor beside it. ctest orders by the
    # times of the last run where it has them; this orders a first run.
    set(cost RESOURCE_GROUPS "cores:${quarters}" COST 100)
  endif()
  if(ARG_NAME)
    set(test_name ${ARG_NAME})
  endif()
  # A hung test fails the run after the timeout instead of stalling CI.
  # GTEST_SHUFFLE: each run orders the tests anew (GoogleTest prints the
  # seed; GTEST_RANDOM_SEED runs an order again), so that a test relying on
  # what an earlier one left behind fails here, not the day it is run alone.
  set(environment "VORN_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                  "VORN_TEST_TIME_SCALE=${VORN_TEST_TIME_SCALE}" "GTEST_SHUFFLE=1" ${ARG_ENV})
  set(death_filter "*DeathTest.*:*DeathTest/*")
  if(ARG_FILTER)
    # The death tests among FILTER's patterns; "-*" runs none.
    string(REPLACE ":" ";" patterns "${ARG_FILTER}")
    list(FILTER patterns INCLUDE REGEX "DeathTest")
    list(JOIN patterns ":" death_filter)
    if(NOT death_filter)
      set(death_filter "-*")
    endif()
  endif()
  set(filter "${ARG_FILTER}")
  if("thread" IN_LIST VORN_SANITIZE)
    list(APPEND environment "TSAN_OPTIONS=${VORN_TSAN_OPTIONS}")
    if(NOT ARG_ARGS)
      add_test(NAME ${test_name}_death COMMAND ${target} --gtest_filter=${death_filter}
                                                         --gtest_death_test_style=threadsafe)
      set_tests_properties(${test_name}_death PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900
                                                         RUN_SERIAL ON)
      set_property(GLOBAL APPEND PROPERTY VORN_CTESTS_${test_name} ${test_name}_death)
      set(filter "${ARG_FILTER}-*DeathTest.*:*DeathTest/*")
    endif()
  endif()
  if(filter)
    list(APPEND ARG_ARGS --gtest_filter=${filter})
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${test_name} COMMAND ${target} ${ARG_ARGS})
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900 ${cost})
    set_property(GLOBAL APPEND PROPERTY VORN_CTESTS_${test_name} ${test_name})
    return()
  endif()
  math(EXPR last_shard "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last_shard})
    add_test(NAME ${test_name}_${shard} COMMAND ${target} ${ARG_ARGS})
    set_tests_properties(${test_name}_${shard} PROPERTIES TIMEOUT 900 ${cost} ENVIRONMENT
      "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    set_property(GLOBAL APPEND PROPERTY VORN_CTESTS_${test_name} ${test_name}_${shard})
  endforeach()
endfunction()

# vorn_precompiled_header(<target> <source> [LIBRARIES <targets>...] HEADERS <headers>...)
#
# An object library compiled from <source> whose precompiled header holds
# HEADERS, for executables and libraries of the same flags to reuse
# (target_precompile_headers REUSE_FROM). The caller gives it those flags.
function(vorn_precompiled_header target source)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;HEADERS" ${ARGN})
  add_library(${target} OBJECT ${source})
  target_link_libraries(${target} PRIVATE vorn_options ${ARG_LIBRARIES})
  target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
endfunction()

# The standard headers nearly every library source, and the library headers
# a fuzz target includes, use.
set(VORN_COMMON_STANDARD_HEADERS
  <algorithm> <array> <atomic> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
  <map> <memory> <mutex> <new> <optional> <span> <string> <string_view> <unordered_map>
  <utility> <vector>)

# vorn_unity_batches(<target> [SIZE <files>])
#
# Compiles the sources of <target> in unity batches of SIZE files
# (VORN_UNITY_BATCH_SIZE unless given): headers are parsed and templates
# instantiated once per batch.
# Neighbours in the folder order go to different batches: files on one
# subject tend to name their helpers alike, files on different subjects
# rarely do. A source that cannot share a batch sets
# SKIP_UNITY_BUILD_INCLUSION; one with compile options or definitions of its
# own is left out too, as a batch is compiled with one set of flags.
#
# A batch is a generated source that includes its files by their path below
# the source folder (found through the project's include folder), not by an
# absolute path: a clone in another folder then compiles the same text, so
# that ccache can serve it what an earlier clone compiled.
function(vorn_unity_batches target)
  cmake_parse_arguments(ARG "" "SIZE" "" ${ARGN})
  set(batch_size ${VORN_UNITY_BATCH_SIZE})
  if(ARG_SIZE)
    set(batch_size ${ARG_SIZE})
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_folder ${target} SOURCE_DIR)
  set(batched)
  set(kept)
  foreach(source ${sources})
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    get_source_file_property(flags ${source} COMPILE_FLAGS)
    if(source MATCHES "\\.cpp$" AND NOT skip AND NOT options AND NOT definitions AND NOT flags)
      list(APPEND batched ${source})
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count EQUAL 0)
    return()
  endif()
  math(EXPR batches "(${count} + ${batch_size} - 1) / ${batch_size}")
  set(index 0)
  foreach(source ${batched})
    math(EXPR batch "${index} % ${batches}")
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_folder} NORMALIZE OUTPUT_VARIABLE absolute)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${absolute}" NORMALIZE below_source_folder)
    if(below_source_folder)
      file(RELATIVE_PATH included ${PROJECT_SOURCE_DIR} ${absolute})
    else()
      set(included ${absolute})
    endif()
    string(APPEND batch_text_${batch} "#include \"${included}\"\n")
    math(EXPR index "${index} + 1")
  endforeach()
  math(EXPR last_batch "${batches} - 1")
  foreach(batch RANGE ${last_batch})
    set(batch_source ${PROJECT_BINARY_DIR}/unity/${target}_${batch}.cpp)
    # Written only when its text changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${batch_source} CONTENT "${batch_text_${batch}}" @ONLY)
    list(APPEND kept ${batch_source})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

# vorn_speed_up_compiling(<target>)
#
# For test executables, whose compile time is mostly the code the test
# macros expand to under the sanitizers: sources are compiled in unity
# batches (above) of VORN_TEST_UNITY_BATCH_SIZE files (two batches of 16
# compiled as one took a fifth less time; the libraries gained little from
# larger batches), with line tables only (enough for sanitizer reports and
# backtraces) and without optimisation, which halves the code generation of
# that expanded code while the code under test, in the libraries, keeps the
# build type's optimisation.
function(vorn_speed_up_compiling target)
  if(VORN_UNITY_TESTS)
    vorn_unity_batches(${target} SIZE ${VORN_TEST_UNITY_BATCH_SIZE})
  endif()
  vorn_test_compile_options(${target})
  # Parsing the test framework and the standard headers was a sixth of each
  # batch; the header compiled once is shared, as every test executable is
  # compiled with the same flags.
  if(VORN_TEST_PRECOMPILED_HEADER)
    target_precompile_headers(${target} REUSE_FROM vorn_test_precompiled)
  endif()
endfunction()

# The debug information, optimisation and sanitizer flags of test sources.
# The undefined-behaviour checks of every pointer use and member access
# (alignment, null, vptr, object size, pointer overflow) were four tenths of
# a test batch's compile time, and the address sanitizer's poisoning of each
# stack variable at the end of its scope a sixth of the rest: in test code
# they check the test's own pointers and temporaries, while the library code
# the tests drive keeps them all. The address sanitizer's redzones (a
# library call overrunning a test's buffer is caught) and the cheaper
# undefined-behaviour checks (overflow, shifts, bounds, enums) stay on test
# code.
function(vorn_test_compile_options target)
  if(VORN_TEST_DEBUG_INFO)
    target_compile_options(${target} PRIVATE ${VORN_TEST_DEBUG_INFO})
  endif()
  if(VORN_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE ${VORN_TEST_OPTIMIZATION})
  endif()
  if(VORN_TEST_LIGHT_CHECKS)
    if("undefined" IN_LIST VORN_SANITIZE)
      target_compile_options(${target} PRIVATE
        -fno-sanitize=alignment,vptr,null,object-size,pointer-overflow)
    endif()
    if("address" IN_LIST VORN_SANITIZE)
      target_compile_options(${target} PRIVATE -fno-sanitize-address-use-after-scope)
    endif()
  endif()
endfunction()

# vorn_bench_compile_options(<target>)
#
# Benchmark executables built beside the tests are there only to keep them
# compiling, never run: they are compiled as fast as the compiler can, in
# unity batches (above), without optimisation, debug information or
# sanitizers, and with one precompiled header of Google Benchmark and the
# common standard headers (bench/support). Without the tests (the release
# build) each source is compiled alone with the build type's flags, so that
# what a benchmark measures does not depend on which sources share its batch.
function(vorn_bench_compile_options target)
  if(NOT VORN_BUILD_TESTS)
    return()
  endif()
  vorn_bench_check_options(${target})
  if(VORN_UNITY_TESTS)
    vorn_unity_batches(${target})
  endif()
  if(TARGET vorn_bench_precompiled)
    target_precompile_headers(${target} REUSE_FROM vorn_bench_precompiled)
  endif()
endfunction()

# vorn_bench_executable(<target> <sources>...)
#
# A benchmark executable. Beside the tests, where the benchmarks are compiled
# so that they cannot break unnoticed but never run, it is an object library
# instead, and the objects of every benchmark are linked once, into
# vorn_benchmarks (which checks that they link, as each executable would):
# the five dozen links, each of the libraries below its benchmarks, cost a
# third of what compiling the benchmarks did.
function(vorn_bench_executable target)
  if(NOT VORN_BUILD_TESTS)
    add_executable(${target} ${ARGN})
    return()
  endif()
  add_library(${target} OBJECT ${ARGN})
  get_property(benchmarks GLOBAL PROPERTY VORN_BENCH_OBJECT_LIBRARIES)
  if(NOT benchmarks)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vorn_link_benchmarks)
  endif()
  set_property(GLOBAL APPEND PROPERTY VORN_BENCH_OBJECT_LIBRARIES ${target})
endfunction()

# Links the objects of every benchmark declared with vorn_bench_executable
# beside the tests into one executable, at the end of the top folder.
function(vorn_link_benchmarks)
  get_property(benchmarks GLOBAL PROPERTY VORN_BENCH_OBJECT_LIBRARIES)
  add_executable(vorn_benchmarks ${PROJECT_SOURCE_DIR}/bench/support/benchmarks_linked.cpp)
  target_link_libraries(vorn_benchmarks PRIVATE ${benchmarks} benchmark::benchmark_main)
  vorn_bench_check_options(vorn_benchmarks)
endfunction()

# The flags of benchmark sources built beside the tests.
function(vorn_bench_check_options target)
  target_compile_options(${target} PRIVATE -O0 -g0 -fno-sanitize=all)
endfunction()

# vorn_test_executable(<target> SOURCES <files>... LIBRARIES <targets>...
#                      [SHARDS <count>] [CORES <cores>])
#
# A GoogleTest executable with the compile speed-ups above, registered with
# ctest. A test of a process test executable (named *_process_tests: it
# starts the server and its clients) costs VORN_PROCESS_TEST_CORES unless
# CORES gives more (a server that builds its navigation mesh and steps AI at
# every start); any other test, CORES when given (servers and clients over
# loopback in the test's process), else nothing: an in-process test that
# keeps a core busy waits on no clock, and one that held a whole core would
# wait for four free slots while the quarter-core tests took each one freed.
function(vorn_test_executable target)
  cmake_parse_arguments(ARG "" "SHARDS;CORES" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} vorn_test_support vorn_test_seeds GTest::gtest_main)
  vorn_speed_up_compiling(${target})
  set(cores ${ARG_CORES})
  if(NOT cores AND target MATCHES "_process_tests$")
    set(cores ${VORN_PROCESS_TEST_CORES})
  endif()
  vorn_add_gtest(${target} SHARDS ${ARG_SHARDS} CORES ${cores})
endfunction()

# vorn_process_test_executable(<target> FOLDER <folder> [PRECOMPILED <target>]
#                              LIBRARIES <targets>... TESTS <entries>...)
#
# Process tests (they start the server and its clients) linked as one
# executable instead of one each: each executable links the whole server,
# and their links were a quarter of the process tests' build. An entry is a
# name, then what its tests cost, one entry a line:
#
#   <name> [CORES <cores>] [PROCESSORS <count>] [COST <cost>] [SHARDS <count>]
#
# The source <folder>/<name>_process_test.cpp is still the ctest test
# vorn_<name>_process_tests (its SHARDS tests vorn_<name>_process_tests_<i>),
# which runs <target> on the test suites that source declares; no two of an
# executable's sources may declare the same suite. CORES is its cost in cores
# as for vorn_test_executable (VORN_PROCESS_TEST_CORES unless given);
# PROCESSORS and COST are ctest's (the processes it runs beside its own, and
# how early a first run starts it). The sources are compiled each on its own
# rather than in batches, with the precompiled header of PRECOMPILED (built
# with the same definitions and libraries) when given: one edited test
# recompiles alone, and the tests' file-local names need not differ.
function(vorn_process_test_executable target)
  cmake_parse_arguments(ARG "" "FOLDER;PRECOMPILED" "LIBRARIES;TESTS" ${ARGN})
  set(names)
  set(key)
  foreach(word ${ARG_TESTS})
    if(key)
      set(${key}_${name} ${word})
      set(key)
    elseif(word MATCHES "^(CORES|PROCESSORS|COST|SHARDS)$")
      if(NOT name)
        message(FATAL_ERROR "vorn_process_test_executable(${target}): ${word} before the first test name")
      endif()
      set(key ${word})
    else()
      set(name ${word})
      list(APPEND names ${name})
    endif()
  endforeach()
  set(sources)
  set(suites_seen)
  foreach(name ${names})
    set(source ${ARG_FOLDER}/${name}_process_test.cpp)
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "vorn_process_test_executable(${target}) names the test ${name}, but ${source} does not exist")
    endif()
    list(APPEND sources ${source})
  endforeach()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} vorn_test_support vorn_test_seeds GTest::gtest_main)
  vorn_test_compile_options(${target})
  if(VORN_TEST_PRECOMPILED_HEADER)
    if(ARG_PRECOMPILED)
      target_precompile_headers(${target} REUSE_FROM ${ARG_PRECOMPILED})
    else()
      target_precompile_headers(${target} REUSE_FROM vorn_test_precompiled)
    endif()
  endif()
  foreach(name ${names})
    set(source ${ARG_FOLDER}/${name}_process_test.cpp)
    vorn_gtest_filter(filter ${source})
    if(NOT filter)
      message(FATAL_ERROR "${source} declares no test")
    endif()
    # GoogleTest would run a suite two files declare under both their tests.
    string(REPLACE ":" ";" patterns "${filter}")
    foreach(pattern ${patterns})
      if(pattern IN_LIST suites_seen)
        message(FATAL_ERROR "${source} declares the test suite of ${pattern}, as another source of ${target} does: rename one")
      endif()
    endforeach()
    list(APPEND suites_seen ${patterns})
    set(cores ${VORN_PROCESS_TEST_CORES})
    if(CORES_${name})
      set(cores ${CORES_${name}})
    endif()
    set(test_name vorn_${name}_process_tests)
    vorn_add_gtest(${target} NAME ${test_name} SHARDS ${SHARDS_${name}} CORES ${cores} FILTER "${filter}")
    get_property(tests GLOBAL PROPERTY VORN_CTESTS_${test_name})
    if(PROCESSORS_${name})
      set_tests_properties(${tests} PROPERTIES PROCESSORS ${PROCESSORS_${name}})
    endif()
    if(COST_${name})
      set_tests_properties(${tests} PROPERTIES COST ${COST_${name}})
    endif()
  endforeach()
endfunction()

# vorn_test_library(<target>)
#
# A library of test sources that several test executables share (fixtures):
# compiled as test sources are, and its sources recorded, so that the test
# executable of the folder that holds them links the library instead of
# compiling them a second time (see vorn_subsystem).
function(vorn_test_library target)
  vorn_test_compile_options(${target})
  if(VORN_TEST_PRECOMPILED_HEADER)
    target_precompile_headers(${target} REUSE_FROM vorn_test_precompiled)
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE absolute)
    set_property(GLOBAL APPEND PROPERTY VORN_TEST_LIBRARY_SOURCES ${absolute})
    set_property(GLOBAL PROPERTY VORN_TEST_LIBRARY_OF_${absolute} ${target})
  endforeach()
endfunction()

# vorn_gtest_filter(<variable> <sources>...)
#
# Sets <variable> to a --gtest_filter pattern matching every test suite the
# sources declare (plain, fixture, parameterised and typed). The sources are
# configure dependencies, so a suite added to one of them is picked up.
function(vorn_gtest_filter out)
  set(patterns)
  foreach(source ${ARGN})
    file(STRINGS ${source} lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*[A-Z_]+\\([ \t]*([A-Za-z0-9_]+).*" "\\1" suite "${line}")
      list(APPEND patterns "${suite}.*" "*/${suite}.*" "${suite}/*")
    endforeach()
  endforeach()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
  list(REMOVE_DUPLICATES patterns)
  list(JOIN patterns ":" filter)
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

# vorn_fuzz_targets(<folder> <libraries>...)
#
# The fuzz targets of the sources in fuzz/<folder>. With clang each source is
# a libFuzzer executable named after it. With another compiler the folder's
# targets are an object library, vorn_fuzz_<folder> ("/" turned into "_"),
# whose sources compile in unity batches as test sources do, and the targets
# of every folder are linked into one plain program, vorn_fuzz_replayer: it
# runs the target named first on its command line over the files and folders
# named after it (fuzz/support/file_driver.h), so the targets compile in every
# build that asks for them and can replay a corpus or a crash input anywhere.
# (A program a folder linked each of the libraries below its targets again:
# the five dozen links cost half of what compiling the targets did.)
# Each target names its entry points with VORN_FUZZ_ENTRY
# (fuzz/support/fuzz_entry.h) and keeps its file-local code in a namespace
# named after it, so that the targets of a folder can share a batch and
# those of all folders a program.
function(vorn_fuzz_targets folder)
  set(fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz/${folder})
  if(NOT VORN_BUILD_FUZZ OR NOT EXISTS ${fuzz_dir})
    return()
  endif()
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${fuzz_dir}/*.cpp)
  if(VORN_FUZZ_WITH_LIBFUZZER)
    foreach(fuzz_source ${fuzz_sources})
      get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
      add_executable(${fuzz_name} ${fuzz_source})
      target_link_libraries(${fuzz_name} PRIVATE ${ARGN})
      target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
    endforeach()
    return()
  endif()
  if(NOT fuzz_sources)
    return()
  endif()
  string(REPLACE "/" "_" targets "vorn_fuzz_${folder}")
  # The folder's rows of the replayer's table of targets; an Initialize a
  # target does not define is a null weak reference.
  foreach(fuzz_source ${fuzz_sources})
    get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
    set(declaration "extern \"C\" int VORN_FUZZ_ENTRY(${fuzz_name}, TestOneInput)(const uint8_t*, size_t);\n")
    string(APPEND declaration
      "extern \"C\" __attribute__((weak)) int VORN_FUZZ_ENTRY(${fuzz_name}, Initialize)(int*, char***);\n")
    set_property(GLOBAL APPEND_STRING PROPERTY VORN_FUZZ_DECLARATIONS "${declaration}")
    set_property(GLOBAL APPEND_STRING PROPERTY VORN_FUZZ_ROWS
      "    {\"${fuzz_name}\", VORN_FUZZ_ENTRY(${fuzz_name}, TestOneInput), VORN_FUZZ_ENTRY(${fuzz_name}, Initialize)},\n")
  endforeach()
  add_library(${targets} OBJECT ${fuzz_sources})
  target_link_libraries(${targets} PRIVATE ${ARGN})
  target_compile_definitions(${targets} PRIVATE VORN_FUZZ_REPLAYER)
  if(VORN_UNITY_TESTS)
    vorn_unity_batches(${targets})
  endif()
  vorn_test_compile_options(${targets})
  if(TARGET vorn_fuzz_precompiled)
    target_precompile_headers(${targets} REUSE_FROM vorn_fuzz_precompiled)
  endif()
  get_property(folders GLOBAL PROPERTY VORN_FUZZ_OBJECT_LIBRARIES)
  if(NOT folders)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vorn_link_fuzz_replayer)
  endif()
  set_property(GLOBAL APPEND PROPERTY VORN_FUZZ_OBJECT_LIBRARIES ${targets})
  # Every seed corpus is replayed as a test, so a target that its own seeds
  # crash (a stale assertion, a decoder change) fails the suite instead of
  # waiting for the next fuzz run.
  if(VORN_BUILD_TESTS)
    foreach(fuzz_source ${fuzz_sources})
      get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
      if(IS_DIRECTORY ${fuzz_dir}/${fuzz_name}_seeds)
        add_test(NAME fuzz_seeds.${fuzz_name}
                 COMMAND vorn_fuzz_replayer ${fuzz_name} ${fuzz_dir}/${fuzz_name}_seeds)
        set_tests_properties(fuzz_seeds.${fuzz_name} PROPERTIES LABELS fuzz_seeds)
      endif()
    endforeach()
  endif()
endfunction()

# The program the fuzz targets of every folder declared with
# vorn_fuzz_targets are linked into without libFuzzer, with its table of
# them, at the end of the top folder.
function(vorn_link_fuzz_replayer)
  get_property(folders GLOBAL PROPERTY VORN_FUZZ_OBJECT_LIBRARIES)
  get_property(declarations GLOBAL PROPERTY VORN_FUZZ_DECLARATIONS)
  get_property(rows GLOBAL PROPERTY VORN_FUZZ_ROWS)
  set(table_source ${PROJECT_BINARY_DIR}/fuzz/vorn_fuzz_replayer_targets.cpp)
  # Written only when its text changes, so a new configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${table_source} CONTENT
"// Generated by vorn_fuzz_targets: the fuzz targets of every fuzz folder.
#include <cstddef>
#include <cstdint>

#include \"fuzz/support/file_driver.h\"
#include \"fuzz/support/fuzz_entry.h\"

${declarations}
namespace {

const vorn::fuzz::ReplayTarget kTargets[] = {
${rows}};

}  // namespace

int main(int argc, char** argv) { return vorn::fuzz::RunReplayer(kTargets, argc, argv); }
" @ONLY)
  add_executable(vorn_fuzz_replayer ${table_source})
  target_link_libraries(vorn_fuzz_replayer PRIVATE ${folders} vorn_fuzz_driver)
  target_compile_definitions(vorn_fuzz_replayer PRIVATE VORN_FUZZ_REPLAYER)
  vorn_test_compile_options(vorn_fuzz_replayer)
endfunction()

# vorn_subsystem(<folder> [DEPS <targets>...] [EXCLUDE <subfolders>...]
#                [TEST_DEPS <targets>...] [ASYNC_TESTS <paths>...]
#                [REFERENCE_TESTS <paths>...] [TEST_SHARDS <count>] [TEST_CORES <cores>])
#
# Declares the static library vorn_<name> from every source below <folder>
# (the name is the folder with "/" turned into "_"). When the matching folders
# exist it also declares the test executable (tests/<folder>), the benchmark
# executable (bench/<folder>) and one fuzz target per source in fuzz/<folder>.
# EXCLUDE names subfolders (relative to <folder>) left out of both the library
# and the test executable; they declare their own targets. TEST_DEPS are
# linked only into the subsystem's tests and benchmarks.
#
# ASYNC_TESTS names the test files and folders (relative to tests/<folder>)
# whose tests read files: their suites run a second time with the
# asynchronous file server front end.
# REFERENCE_TESTS names the test files (relative to tests/<folder>) that check
# our code against a reference library such as Eigen: they are compiled
# without sanitizer instrumentation (the code under test keeps it), as
# instrumenting the reference's templates costs more than all other tests.
# TEST_SHARDS runs the test executable as that many ctest tests (see
# vorn_add_gtest); TEST_CORES is what each costs of the cores (servers and
# clients over loopback in the test's process), nothing unless given.
function(vorn_subsystem folder)
  cmake_parse_arguments(ARG "" "TEST_SHARDS;TEST_CORES" "DEPS;EXCLUDE;TEST_DEPS;ASYNC_TESTS;REFERENCE_TESTS" ${ARGN})
  string(REPLACE "/" "_" name "${folder}")
  set(target vorn_${name})

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${folder}/${excluded}/")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC vorn_options ${ARG_DEPS})
  # A library source averages tens of thousands of preprocessed lines, most
  # of them the same headers as its neighbours'. Source properties that keep
  # a file out of the batches must be set before the subsystem is declared.
  if(VORN_UNITY_LIBRARIES)
    vorn_unity_batches(${target})
  endif()
  if(VORN_LIBRARY_PRECOMPILED_HEADER)
    target_precompile_headers(${target} REUSE_FROM vorn_library_precompiled)
  endif()

  set(test_dir ${PROJECT_SOURCE_DIR}/tests/${folder})
  if(VORN_BUILD_TESTS AND EXISTS ${test_dir})
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${test_dir}/*.cpp)
    foreach(excluded ${ARG_EXCLUDE})
      list(FILTER test_sources EXCLUDE REGEX "/tests/${folder}/${excluded}/")
    endforeach()
    # Sources a test library compiles are linked from it, not compiled again.
    get_property(library_sources GLOBAL PROPERTY VORN_TEST_LIBRARY_SOURCES)
    set(test_libraries)
    foreach(source ${test_sources})
      if(source IN_LIST library_sources)
        get_property(library GLOBAL PROPERTY VORN_TEST_LIBRARY_OF_${source})
        list(APPEND test_libraries ${library})
        list(REMOVE_ITEM test_sources ${source})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES test_libraries)
    if(test_sources)
      foreach(reference ${ARG_REFERENCE_TESTS})
        set_source_files_properties(${test_dir}/${reference} PROPERTIES
          COMPILE_OPTIONS -fno-sanitize=all SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
      endforeach()
      vorn_test_executable(${target}_tests SOURCES ${test_sources}
                           LIBRARIES ${target} ${ARG_TEST_DEPS} ${test_libraries}
                           SHARDS ${ARG_TEST_SHARDS} CORES ${ARG_TEST_CORES})
      if(ARG_ASYNC_TESTS)
        set(async_sources)
        foreach(path ${ARG_ASYNC_TESTS})
          if(IS_DIRECTORY ${test_dir}/${path})
            file(GLOB_RECURSE found CONFIGURE_DEPENDS ${test_dir}/${path}/*.cpp)
            list(APPEND async_sources ${found})
          elseif(EXISTS ${test_dir}/${path})
            list(APPEND async_sources ${test_dir}/${path})
          else()
            message(FATAL_ERROR "vorn_subsystem(${folder}): ASYNC_TESTS names ${path}, which is not in tests/${folder}")
          endif()
        endforeach()
        vorn_gtest_filter(async_filter ${async_sources})
        target_link_libraries(${target}_tests PRIVATE vorn_async_file_server_environment)
        vorn_add_gtest(${target}_tests NAME ${target}_tests_async ENV VORN_FILE_SERVER_ASYNC=1
                       ARGS "--gtest_filter=${async_filter}")
      endif()
    endif()
  endif()

  set(bench_dir ${PROJECT_SOURCE_DIR}/bench/${folder})
  if(VORN_BUILD_BENCH AND EXISTS ${bench_dir})
    file(GLOB_RECURSE bench_sources CONFIGURE_DEPENDS ${bench_dir}/*.cpp)
    foreach(excluded ${ARG_EXCLUDE})
      list(FILTER bench_sources EXCLUDE REGEX "/bench/${folder}/${excluded}/")
    endforeach()
    if(bench_sources)
      vorn_bench_executable(${target}_bench ${bench_sources})
      target_link_libraries(${target}_bench PRIVATE ${target} benchmark::benchmark_main ${ARG_TEST_DEPS})
      vorn_bench_compile_options(${target}_bench)
    endif()
  endif()

  vorn_fuzz_targets(${folder} ${target})
endfunction()
