/*
 * Decides once per process which seven functions serve memory, and holds the result in one table.
 * The first call of ProgramEntryPoints reads the raw command line, extracts the option, tries to
 * bind a library and publishes the table; later calls only load the state and return it. Threads
 * that arrive meanwhile wait, while the selecting thread itself is served from the constant
 * defaults. Since allocation may depend on this code, it works in stack buffers and static
 * storage.
 */
#include "core/memory/allocator_entry_points.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/memory/mem_table.h"
#include "platform/debug_output.h"
#include "platform/early_process.h"
#include "platform/thread.h"

namespace {

constexpr size_t kDefaultAlignment = 16;
constexpr size_t kOptionCapacity = 512;
constexpr const char kSystemName[] = "system";

std::atomic<RuntimeLowMemoryHandler> gLowMemoryHandler{nullptr};

// glibc's malloc blocks are 16-byte aligned on the targets we build for; a
// zero size still gets a block of its own. A failure asks the low-memory
// handler to release memory and tries again for as long as it releases some.
static_assert(alignof(std::max_align_t) >= kDefaultAlignment);
// The handler is loaded anew on each pass, so one installed or removed during the retries takes
// effect at the next failure.
void* DefaultAlloc(size_t size) {
  for (;;) {
    if (void* const block = std::malloc(size == 0 ? 1 : size)) return block;
    const RuntimeLowMemoryHandler handler = gLowMemoryHandler.load(std::memory_order_acquire);
    if (handler == nullptr || handler(size) == 0) return nullptr;
  }
}
size_t DefaultFlushCache(size_t) {
  return 0;
}
void DefaultFlushCacheAll() {}
uint64_t DefaultTotal() {
  return ProgramTableBytes();
}

// Being constexpr, it lets the tables below be filled in before any dynamic initialiser runs, so
// an early allocation finds valid pointers and no later initialiser overwrites a finished
// selection.
constexpr MemoryEntryPoints MakeDefaultEntryPoints() {
  MemoryEntryPoints entries;
  entries.totalCommitted = &DefaultTotal;
  entries.totalReserved = &DefaultTotal;
  entries.flushCache = &DefaultFlushCache;
  entries.flushCacheAll = &DefaultFlushCacheAll;
  // glibc's own functions, called straight (both take null).
  entries.size = &::malloc_usable_size;
  entries.alloc = &DefaultAlloc;
  entries.free = &::free;
  return entries;
}

constexpr MemoryEntryPoints kDefaultEntryPoints = MakeDefaultEntryPoints();

// The program's entry points and the state of their selection.
enum SelectionState : int { kNotSelected, kSelecting, kSelected };
MemoryEntryPoints gProgramEntryPoints = MakeDefaultEntryPoints();
// Moves one way, from kNotSelected through kSelecting to kSelected. gProgramEntryPoints is written
// only during kSelecting and may be read by other threads only after kSelected.
std::atomic<int> gSelectionState{kNotSelected};
// Tells a nested call on the selecting thread from a call on another thread; without it the nested
// call would wait for itself forever.
thread_local bool tSelecting = false;

// The prefix must be in lower case, since only the text is folded. A text that ends early stops
// the loop at its NUL, which matches no prefix character.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *prefix) return false;
  }
  return true;
}

void ReportUnusableLibrary(const char* name) {
  char line[1024];
  const int length = std::snprintf(
      line, sizeof line,
      "Memory allocator \"%s\" is not a library in dll/ exporting the allocator functions\n", name);
  if (length > 0) {
    // snprintf returns the length the full text would have had, so a long name must be cut to the
    // 1023 characters actually in the buffer.
    platform::OutputDebugText(
        std::string_view(line, std::min(static_cast<size_t>(length), sizeof line - 1)));
  }
}

}  // namespace

RuntimeLowMemoryHandler SetRuntimeLowMemoryHandler(RuntimeLowMemoryHandler handler) {
  return gLowMemoryHandler.exchange(handler);
}

void InstallDefaultEntryPoints(MemoryEntryPoints& entries) {
  entries = kDefaultEntryPoints;
}

// Works on locals until all seven symbols are found, so a false return leaves the entries as they
// were. On success the library stays open, as the entries point into its code.
bool LoadAllocatorDll(MemoryEntryPoints& entries, const char* name) {
  if (entries.loaded) return true;  // a bound library is never replaced
  if (name[0] == '\0' || std::strpbrk(name, "./\\") != nullptr) return false;

  char path[sizeof entries.path];
  const size_t folderLength = platform::ReadExecutableFolder(path, sizeof path);
  if (folderLength == 0) return false;
  const int length =
      std::snprintf(path + folderLength, sizeof path - folderLength, "/dll/%s.so", name);
  // A result that reaches the remaining space means a truncated path, which could name a different
  // file.
  if (length < 0 || static_cast<size_t>(length) >= sizeof path - folderLength) return false;

  const platform::LibraryHandle library = platform::OpenLibrary(path);
  if (library == nullptr) return false;
  auto find = [library](const char* symbol) {
    return platform::FindLibrarySymbol(library, symbol);
  };
  void* const totalCommitted = find("MemTotalCommitted");
  void* const totalReserved = find("MemTotalReserved");
  void* const flushCache = find("MemFlushCache");
  void* const flushCacheAll = find("MemFlushCacheAll");
  void* const size = find("MemSize");
  void* const alloc = find("MemAlloc");
  void* const free = find("MemFree");
  if (!totalCommitted || !totalReserved || !flushCache || !flushCacheAll || !size || !alloc ||
      !free) {
    platform::CloseLibrary(library);
    return false;
  }
  entries.library = library;
  entries.totalCommitted = reinterpret_cast<MemoryEntryPoints::TotalFunction>(totalCommitted);
  entries.totalReserved = reinterpret_cast<MemoryEntryPoints::TotalFunction>(totalReserved);
  entries.flushCache = reinterpret_cast<MemoryEntryPoints::FlushCacheFunction>(flushCache);
  entries.flushCacheAll = reinterpret_cast<MemoryEntryPoints::FlushCacheAllFunction>(flushCacheAll);
  entries.size = reinterpret_cast<MemoryEntryPoints::SizeFunction>(size);
  entries.alloc = reinterpret_cast<MemoryEntryPoints::AllocFunction>(alloc);
  entries.free = reinterpret_cast<MemoryEntryPoints::FreeFunction>(free);
  std::memcpy(entries.path, path, sizeof path);
  entries.loaded = true;
  return true;
}

// Does not stop at a match: each later option overwrites the value, so the last one wins, even
// when it is empty.
void FindMallocOption(const char* rawCommandLine, size_t length, char (&value)[kOptionCapacity]) {
  value[0] = '\0';
  const char* const end = rawCommandLine + length;
  // The first argument is the program itself.
  const char* argument = static_cast<const char*>(std::memchr(rawCommandLine, '\0', length));
  if (argument == nullptr) return;
  for (++argument; argument < end;) {
    const char* next =
        static_cast<const char*>(std::memchr(argument, '\0', static_cast<size_t>(end - argument)));
    const char* const argumentEnd = next == nullptr ? end : next;
    const size_t argumentLength = static_cast<size_t>(argumentEnd - argument);
    // sizeof counts the terminating NUL, so this is 1 + 8 - 1 = 8, the length of "-malloc=". For
    // "-malloc=abc", 11 characters long, the value length is 3.
    constexpr size_t kPrefix = 1 + sizeof "malloc=" - 1;
    // The length test must come first: it keeps the comparison inside the argument, as the raw
    // buffer need not end in a NUL.
    if (argumentLength >= kPrefix && (argument[0] == '-' || argument[0] == '/') &&
        StartsWithNoCase(argument + 1, "malloc=")) {
      const size_t valueLength = std::min(argumentLength - kPrefix, kOptionCapacity - 1);
      std::memcpy(value, argument + kPrefix, valueLength);
      value[valueLength] = '\0';
    }
    argument = argumentEnd + 1;
  }
}

bool SelectMemoryAllocator(MemoryEntryPoints& entries, const char* optionValue) {
  if (optionValue[0] == '\0') return false;
  // The match is case-sensitive, so "System" is tried as a library name.
  if (std::strcmp(optionValue, kSystemName) == 0) {
    platform::OutputDebugText("Using system memory allocator\n");
    return false;
  }
  if (LoadAllocatorDll(entries, optionValue)) return true;
  ReportUnusableLibrary(optionValue);
  platform::OutputDebugText(
      "Unable to load memory allocator dll, falling back to system allocator\n");
  return false;
}

const MemoryEntryPoints& ProgramEntryPoints() {
  if (gSelectionState.load(std::memory_order_acquire) == kSelected) return gProgramEntryPoints;
  // Allocations made by the selection itself come from the C runtime heap,
  // so an allocator library must not allocate through operator new in its
  // own initialisers.
  if (tSelecting) return kDefaultEntryPoints;
  int expected = kNotSelected;
  // One thread wins this exchange and selects; the losers yield until the state is kSelected.
  if (gSelectionState.compare_exchange_strong(expected, kSelecting, std::memory_order_acq_rel)) {
    tSelecting = true;
    char commandLine[32768];
    const size_t length = platform::ReadRawCommandLine(commandLine, sizeof commandLine);
    char option[kOptionCapacity];
    FindMallocOption(commandLine, length, option);
    MemoryEntryPoints chosen = kDefaultEntryPoints;
    SelectMemoryAllocator(chosen, option);
    // The table is copied before the release store below, which pairs with the acquire loads, so a
    // thread that sees kSelected also sees every entry.
    gProgramEntryPoints = chosen;
    tSelecting = false;
    gSelectionState.store(kSelected, std::memory_order_release);
  } else {
    while (gSelectionState.load(std::memory_order_acquire) != kSelected) platform::YieldThread();
  }
  return gProgramEntryPoints;
}

const char* AllocatorName() {
  const MemoryEntryPoints& entries = ProgramEntryPoints();
  return entries.loaded ? entries.path : kSystemName;
}
