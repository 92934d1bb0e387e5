# Compiler settings shared by every target of the project.
add_library(vorn_options INTERFACE)
target_include_directories(vorn_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(vorn_options INTERFACE
  -Wall -Wextra -Wformat=2 -Wformat-security -Wno-unused-parameter)
if(VORN_WERROR)
  target_compile_options(vorn_options INTERFACE -Werror)
endif()
# LLVM's linker links the sanitized test and fuzz executables in about a
# third of the time of the default one; without it the default is used.
set(VORN_LINKER "lld" CACHE STRING "Linker for -fuse-ld= when the compiler accepts it (empty: the default)")
if(VORN_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=${VORN_LINKER} VORN_LINKER_WORKS)
  if(VORN_LINKER_WORKS)
    add_link_options(-fuse-ld=${VORN_LINKER})
  endif()
endif()
find_package(Threads REQUIRED)
target_link_libraries(vorn_options INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

if(VORN_SANITIZE)
  list(JOIN VORN_SANITIZE "," vorn_sanitizers)
  add_compile_options(-fsanitize=${vorn_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${vorn_sanitizers})
  # Sanitized builds are checking builds, never shipped, and each of their
  # many test, benchmark and fuzz executables links most of the project:
  # linked position-dependent and with compressed debug information they take
  # about 40% less disk. The thread sanitizer keeps its PIE layout.
  if("address" IN_LIST VORN_SANITIZE)
    add_link_options(-no-pie)
    # The address sanitizer's guard and record around every global, string
    # literal and undefined-behaviour record were half of each executable
    # (about 130 MB of the server's 250 MB): the checking build ran out of
    # disk. Overruns of a global array are still caught by the bounds checks
    # of the undefined-behaviour sanitizer; heap and stack keep their guards.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      add_compile_options(--param=asan-globals=0)
    endif()
  endif()
  # A unity object holds many sources: the linker would keep all of them
  # for one symbol. With a section per function and datum it keeps only
  # what is reached (static registrations stay, reached from the start-up
  # list): the test, benchmark and fuzz executables shrink to about a
  # third, the whole checking build by a third.
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(LINKER:--gc-sections)
  include(CheckLinkerFlag)
  check_linker_flag(CXX LINKER:--compress-debug-sections=zlib VORN_COMPRESSED_DEBUG_WORKS)
  if(VORN_COMPRESSED_DEBUG_WORKS)
    add_link_options(LINKER:--compress-debug-sections=zlib)
  endif()
endif()
