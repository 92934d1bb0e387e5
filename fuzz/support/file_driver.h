#pragma once
// The entry point of the fuzz replayers, built where libFuzzer is not (a
// compiler other than clang): one executable per fuzz folder holds all of
// its targets, and runs the target named first on its command line over
// every file named after it, and every regular file inside every folder
// named there. It keeps the targets compiling everywhere and replays a
// corpus or a crash input:
//
//   vorn_fuzz_banks lzo_fuzz crash-file corpus/
//   vorn_fuzz_banks --list

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorn::fuzz {

struct ReplayTarget {
  const char* name;
  int (*testOneInput)(const uint8_t* data, size_t size);
  // Optional (null when the target defines none): called once before the
  // first input, with the target's name and the files as its arguments.
  int (*initialize)(int* argc, char*** argv);
};

int RunReplayer(std::span<const ReplayTarget> targets, int argc, char** argv);

}  // namespace vorn::fuzz
