/*
 * Replays saved inputs through one fuzz target, chosen by name from the caller's table.
 * RunReplayer settles the command line and lets the target initialize before any input, then
 * passes each path, or each regular file below a folder, to RunFile. A file that cannot be opened
 * makes the exit status 1 but does not stop the remaining ones.
 */
#include "fuzz/support/file_driver.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>
#include <vector>

// libFuzzer's mutator, for targets with a custom mutator. A replayer never
// mutates, so it is never called; it leaves the input as it is.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize) {
  return size;
}

namespace vorn::fuzz {

namespace {

bool RunFile(const ReplayTarget& target, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  // An empty file gives size 0 and possibly a null pointer, so a target must accept both.
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  target.testOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return true;
}

void PrintTargets(std::FILE* out, std::span<const ReplayTarget> targets) {
  for (const ReplayTarget& target : targets) std::fprintf(out, "%s\n", target.name);
}

const ReplayTarget* FindTarget(std::span<const ReplayTarget> targets, const char* name) {
  for (const ReplayTarget& target : targets) {
    if (std::strcmp(target.name, name) == 0) return &target;
  }
  return nullptr;
}

}  // namespace

int RunReplayer(std::span<const ReplayTarget> targets, int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
    PrintTargets(stdout, targets);
    return 0;
  }
  // No name and an unknown name both end as null and share the usage text and status 2.
  const ReplayTarget* const target = argc >= 2 ? FindTarget(targets, argv[1]) : nullptr;
  if (target == nullptr) {
    if (argc >= 2) std::fprintf(stderr, "no fuzz target %s here\n", argv[1]);
    std::fprintf(stderr, "usage: %s <target> <file or folder>...\n       %s --list\ntargets:\n",
                 argv[0], argv[0]);
    PrintTargets(stderr, targets);
    return 2;
  }
  // The target sees its own name and the files, as it would alone.
  int targetArgc = argc - 1;
  char** targetArgv = argv + 1;
  // Passed by address, so the target may take out its own options; the loop below reads what is
  // left.
  if (target->initialize != nullptr) target->initialize(&targetArgc, &targetArgv);
  bool ok = true;
  size_t runs = 0;
  for (int i = 1; i < targetArgc; ++i) {
    const std::filesystem::path path(targetArgv[i]);
    std::error_code error;
    // A missing path is not a directory either, so RunFile gets it and reports it.
    if (std::filesystem::is_directory(path, error)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error)) {
        if (!entry.is_regular_file()) continue;
        // RunFile stands left of && so that it still runs after an earlier failure.
        ok = RunFile(*target, entry.path()) && ok;
        ++runs;
      }
    } else {
      ok = RunFile(*target, path) && ok;
      ++runs;
    }
  }
  std::printf("%zu inputs run\n", runs);
  return ok ? 0 : 1;
}

}  // namespace vorn::fuzz
