// Runs with the global operator new replacement linked in.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "core/memory/allocator_entry_points.h"
#include "core/memory/global_allocator.h"
#include "core/memory/thread_block_cache.h"
#include "platform/dynamic_library.h"
#include "platform/process.h"

// POSIX leaves it to the program to declare this variable; the child's environment is copied from
// it below.
extern char** environ;

namespace {

// With operator new replaced, strings, containers and the test framework's own allocations count
// too, so a snapshot must sit close to the code it measures.
struct Counters {
  int64_t blocks = MemAllocatedBlocks();
  int64_t bytes = MemAllocatedBytes();
};

// Pairs each way of creating an object with the delete that matches it, as array, single and
// aligned forms must not be mixed.
struct Form {
  const char* name;
  std::function<void*()> create;
  std::function<void(void*)> destroy;
  size_t alignment;
  bool counted;  // served by the global allocator
};

// An alignment above the default for new makes the compiler call the aligned operators.
struct alignas(64) Aligned64 {
  char bytes[64];
};
struct alignas(4096) Aligned4096 {
  char bytes[16];
};

TEST(GlobalNew, EveryFormGoesThroughTheGlobalAllocatorAndBalances) {
  const Form forms[] = {
      {"new", [] { return static_cast<void*>(new int(7)); },
       [](void* p) { delete static_cast<int*>(p); }, 16, true},
      {"new[]", [] { return static_cast<void*>(new char[100]); },
       [](void* p) { delete[] static_cast<char*>(p); }, 16, true},
      {"nothrow new", [] { return static_cast<void*>(new (std::nothrow) double(1.0)); },
       [](void* p) { delete static_cast<double*>(p); }, 16, true},
      {"aligned 64", [] { return static_cast<void*>(new Aligned64); },
       [](void* p) { delete static_cast<Aligned64*>(p); }, 64, true},
      {"aligned 64 []", [] { return static_cast<void*>(new Aligned64[3]); },
       [](void* p) { delete[] static_cast<Aligned64*>(p); }, 64, true},
      // Beyond what the global allocator records: the C runtime serves it.
      {"aligned 4096", [] { return static_cast<void*>(new Aligned4096); },
       [](void* p) { delete static_cast<Aligned4096*>(p); }, 4096, false},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    // Taken after SCOPED_TRACE, so that memory held by the trace is part of the baseline.
    const Counters before;
    void* const object = form.create();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % form.alignment, 0u);
    EXPECT_EQ(MemAllocatedBlocks(), before.blocks + (form.counted ? 1 : 0));
    if (form.counted) {
      EXPECT_GT(MemAllocatedBytes(), before.bytes);
    }
    form.destroy(object);
    EXPECT_EQ(MemAllocatedBlocks(), before.blocks);
    EXPECT_EQ(MemAllocatedBytes(), before.bytes);
  }
}

TEST(GlobalNew, StandardContainersBalanceTheCounters) {
  const Counters before;
  {
    std::map<std::string, std::vector<std::string>> table;
    for (int i = 0; i < 200; ++i) {
      table[std::to_string(i % 17)].push_back(std::string(static_cast<size_t>(i), 'x'));
    }
    // With libstdc++, strings of up to 15 characters need no block. The 184 longer ones, 17 map
    // nodes and 17 vector buffers make 218.
    EXPECT_GT(MemAllocatedBlocks(), before.blocks + 200);
  }
  EXPECT_EQ(MemAllocatedBlocks(), before.blocks);
  EXPECT_EQ(MemAllocatedBytes(), before.bytes);
}

// Runs only in the child started below, whose command line names the test
// library: the very first operator new must have chosen it.
TEST(AllocatorChild, FirstUseBindsTheLibraryNamedOnTheCommandLine) {
  // The variable is set by the parent test alone, so an ordinary run of the whole program skips
  // this one.
  if (std::getenv("VORN_ALLOCATOR_CHILD") == nullptr) GTEST_SKIP() << "runs in a child process";
  EXPECT_EQ(std::string(AllocatorName()),
            platform::ExecutableFolder() + "/dll/vorn_test_allocator.so");
  using CountFunction = uint64_t (*)();
  const auto allocations = reinterpret_cast<CountFunction>(
      platform::FindLibrarySymbol(ProgramEntryPoints().library, "TestAllocatorAllocations"));
  ASSERT_NE(allocations, nullptr);
  // A block this thread freed earlier would serve the next new from its
  // cache without asking the library.
  ReleaseThreadBlockCache();
  const uint64_t before = allocations();
  EXPECT_GT(before, 0u);  // everything so far came from the library
  auto* value = new int(3);
  // The library's count goes up with each successful allocation and never down, so one new must
  // add exactly one.
  EXPECT_EQ(allocations(), before + 1);
  delete value;
}

// The library is chosen at the first operator new, which this process has long passed, so the
// choice has to be watched in a fresh process.
TEST(GlobalNew, CommandLineOptionChoosesTheLibraryOnFirstUse) {
  const std::string exe = platform::ExecutablePath();
  std::vector<std::string> arguments = {exe, "--gtest_filter=AllocatorChild.*",
                                        "-malloc=vorn_test_allocator"};
  std::vector<char*> argv;
  // argv points into these strings, so arguments must not change between here and the spawn.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Placed ahead of the copied variables; the child sees it together with everything this process
  // has.
  std::vector<std::string> environment = {"VORN_ALLOCATOR_CHILD=1"};
  for (char** variable = environ; *variable != nullptr; ++variable)
    environment.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  // posix_spawn returns 0 or an error number.
  ASSERT_EQ(posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal fails here; the exit status below has a meaning just for a normal
  // exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
