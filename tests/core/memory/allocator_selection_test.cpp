/*
 * Checks how the program chooses its memory allocator, from the raw command line to a bound
 * library. The option parser is tested alone; the selection tests then fill a local table with the
 * default entry points, try to load a library into it and compare the result with those defaults.
 * Debug text is caught in one global string, which a scoped object clears and connects for as long
 * as it lives. The loading tests need the allocator libraries in the dll folder beside the test
 * executable.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/memory/allocator_entry_points.h"
#include "platform/debug_output.h"
#include "platform/process.h"

namespace {

// The sink is a plain function without a context argument, so the captured text has to live in a
// global.
std::string gDebugOutput;
void CaptureDebugOutput(std::string_view text) {
  gDebugOutput.append(text);
}

// Routes debug output into the global string during its lifetime and then puts the earlier sink
// back. Creating another instance clears the text already collected.
class CapturedDebugOutput {
 public:
  CapturedDebugOutput() : previous_(platform::SetDebugOutputSink(&CaptureDebugOutput)) {
    gDebugOutput.clear();
  }
  ~CapturedDebugOutput() { platform::SetDebugOutputSink(previous_); }
  const std::string& Text() const { return gDebugOutput; }

 private:
  platform::DebugOutputSink previous_;
};

// The last match wins, the name is compared without regard to case, and the value keeps its own
// case. One leading dash or slash is required, and the first argument is skipped as the program
// name.
TEST(MallocOption, TakesTheLastOptionAfterTheProgramName) {
  struct Case {
    std::string commandLine;  // NUL-separated arguments
    std::string value;
  };
  using namespace std::string_literals;
  // The s suffix builds strings with their length known, so the embedded NULs survive; conversion
  // from a plain literal would stop at the first one. The 600-character value is cut to 511, which
  // with the terminator fills the 512-byte buffer.
  const Case cases[] = {
      {"server\0-malloc=custom\0"s, "custom"},
      {"server\0/MALLOC=Upper\0"s, "Upper"},
      {"server\0-MaLLoc=mixed"s, "mixed"},
      {"server\0-malloc=first\0-port=2302\0-malloc=second\0"s, "second"},
      {"server\0-malloc=\0"s, ""},
      {"-malloc=program\0-port=1\0"s, ""},  // the program name is not an option
      {"server\0--malloc=double\0"s, ""},
      {"server\0malloc=bare\0"s, ""},
      {"server\0-mallocx=no\0"s, ""},
      {"server"s, ""},
      {""s, ""},
      {"server\0-malloc="s + std::string(600, 'a'), std::string(511, 'a')},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.value);
    // Filled beforehand, so a case without a match passes only if the function writes an empty
    // string.
    char value[512] = "garbage";
    FindMallocOption(test.commandLine.data(), test.commandLine.size(), value);
    EXPECT_EQ(std::string(value), test.value);
  }
}

TEST(AllocatorSelection, BindsOnlyACompleteLibraryFromTheDllFolder) {
  const std::string folder = platform::ExecutableFolder();
  struct Case {
    const char* value;
    bool bound;
    const char* debugOutput;
  };
  const char* const kFallback =
      "Unable to load memory allocator dll, falling back to system allocator\n";
  // A value is a bare library name: with an extension or a path in it, it falls back to the system
  // allocator, as does a library without the full set of exports.
  const Case cases[] = {
      {"", false, ""},
      {"system", false, "Using system memory allocator\n"},
      {"vorn_test_allocator", true, ""},
      {"vorn_test_allocator_six", false, kFallback},  // lacks MemFlushCacheAll
      {"no_such_allocator", false, kFallback},
      {"vorn_test_allocator.so", false, kFallback},
      {"../dll/vorn_test_allocator", false, kFallback},
      {"dll\\vorn_test_allocator", false, kFallback},
      {"/lib/x86_64-linux-gnu/libc", false, kFallback},
  };
  // A second table that is left alone and serves as the reference for what a failed selection must
  // leave behind.
  MemoryEntryPoints defaults;
  InstallDefaultEntryPoints(defaults);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.value);
    // Declared inside the loop so that each case starts with empty text and the sink is restored
    // before the next one.
    CapturedDebugOutput output;
    MemoryEntryPoints entries;
    InstallDefaultEntryPoints(entries);
    EXPECT_EQ(SelectMemoryAllocator(entries, test.value), test.bound);
    EXPECT_EQ(entries.loaded, test.bound);
    if (test.bound) {
      EXPECT_EQ(std::string(entries.path), folder + "/dll/" + test.value + ".so");
      EXPECT_NE(entries.alloc, defaults.alloc);
      EXPECT_EQ(output.Text(), "");
    } else {
      EXPECT_EQ(entries.library, nullptr);
      // Binding is all or nothing: the incomplete library does export some functions, but none of
      // them may remain in the table.
      EXPECT_EQ(entries.alloc, defaults.alloc);
      EXPECT_EQ(entries.free, defaults.free);
      EXPECT_EQ(entries.size, defaults.size);
      EXPECT_STREQ(entries.path, "");
      EXPECT_NE(output.Text().find(test.debugOutput), std::string::npos) << output.Text();
    }
  }
}

TEST(AllocatorSelection, BoundLibraryServesAndIsNeverReplaced) {
  MemoryEntryPoints entries;
  InstallDefaultEntryPoints(entries);
  ASSERT_TRUE(LoadAllocatorDll(entries, "vorn_test_allocator"));
  // Remembered to show later that the table still points into the first library.
  const MemoryEntryPoints::AllocFunction bound = entries.alloc;
  void* const block = entries.alloc(40);
  ASSERT_NE(block, nullptr);
  EXPECT_GE(entries.size(block), 40u);
  EXPECT_GE(entries.totalCommitted(), 40u);
  entries.free(block);
  // A second selection keeps the library already bound.
  EXPECT_TRUE(LoadAllocatorDll(entries, "vorn_test_allocator_six"));
  // The call reports success even though the library it names is incomplete, because a table that
  // is already bound is left as it is.
  EXPECT_EQ(entries.alloc, bound);
}

// The library built for "-malloc=mimalloc": all seven exports, blocks of at
// least the size asked (a zero size included) that hold their bytes, and
// flushes that leave live blocks alone.
TEST(AllocatorSelection, MimallocLibraryServesBlocks) {
  MemoryEntryPoints entries;
  InstallDefaultEntryPoints(entries);
  ASSERT_TRUE(SelectMemoryAllocator(entries, "mimalloc"));
  EXPECT_EQ(std::string(entries.path), platform::ExecutableFolder() + "/dll/mimalloc.so");
  for (const size_t size :
       {size_t{0}, size_t{1}, size_t{16}, size_t{256}, size_t{5000}, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    auto* const block = static_cast<unsigned char*>(entries.alloc(size));
    ASSERT_NE(block, nullptr);
    const size_t usable = entries.size(block);
    // A request for zero bytes must still give a block with at least one usable byte.
    EXPECT_GE(usable, size > 0 ? size : 1);
    // Writes every usable byte, not just those asked for, so the reported size has to be real. The
    // value wraps around after 256 bytes.
    for (size_t i = 0; i < usable; ++i) block[i] = static_cast<unsigned char>(i);
    entries.flushCache(usable);
    entries.flushCacheAll();
    // Read back after both flushes; the assertion stops at the first wrong byte instead of
    // reporting up to a million.
    for (size_t i = 0; i < usable; ++i) ASSERT_EQ(block[i], static_cast<unsigned char>(i));
    EXPECT_GE(entries.totalCommitted(), usable);
    EXPECT_GE(entries.totalReserved(), usable);
    entries.free(block);
  }
  // Null is accepted by both calls: freeing it does nothing and its size is zero.
  entries.free(nullptr);
  EXPECT_EQ(entries.size(nullptr), 0u);
}

// Looks at the program's own table. The tests above bind libraries into local tables, so they
// leave this one on its defaults.
TEST(AllocatorSelection, TestsRunOnTheSystemAllocator) {
  EXPECT_STREQ(AllocatorName(), "system");
  EXPECT_FALSE(ProgramEntryPoints().loaded);
}

}  // namespace
