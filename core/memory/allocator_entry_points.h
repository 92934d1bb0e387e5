#pragma once
// The seven entry points at the bottom of the allocator stack: the C runtime
// heap by default, or an allocator library named on the command line with
// "-malloc=<name>" and loaded from "<executable folder>/dll/<name>.so".

#include <cstddef>
#include <cstdint>

#include "platform/dynamic_library.h"

struct MemoryEntryPoints {
  using TotalFunction = uint64_t (*)();
  using FlushCacheFunction = size_t (*)(size_t bytes);
  using FlushCacheAllFunction = void (*)();
  using SizeFunction = size_t (*)(void* block);
  using AllocFunction = void* (*)(size_t size);
  using FreeFunction = void (*)(void* block);

  bool loaded = false;
  platform::LibraryHandle library = nullptr;
  // In the order of the library's exports of the same names.
  TotalFunction totalCommitted = nullptr;
  TotalFunction totalReserved = nullptr;
  FlushCacheFunction flushCache = nullptr;
  FlushCacheAllFunction flushCacheAll = nullptr;
  SizeFunction size = nullptr;
  AllocFunction alloc = nullptr;
  FreeFunction free = nullptr;
  // Full path of the bound library, empty for the C runtime heap.
  char path[4096] = {};
};

// Called when the C runtime heap cannot serve a request of `size` bytes:
// returns the bytes it released, and the request is retried while that is
// not 0. Null (the start) retries nothing. Returns the previous handler.
using RuntimeLowMemoryHandler = size_t (*)(size_t size);
RuntimeLowMemoryHandler SetRuntimeLowMemoryHandler(RuntimeLowMemoryHandler handler);

// Installs the C runtime heap (16-byte aligned blocks) as the entry points.
void InstallDefaultEntryPoints(MemoryEntryPoints& entries);

// Binds the library "<executable folder>/dll/<name>.so" when it exports all
// seven functions; names with ".", "/" or "\\" are refused. Returns whether
// a library is bound.
bool LoadAllocatorDll(MemoryEntryPoints& entries, const char* name);

// The value of the last "-malloc=" or "/malloc=" option (ASCII case-insensitive)
// in a raw command line (arguments separated by NUL bytes, program name
// first), at most 511 characters; "" when there is none.
void FindMallocOption(const char* rawCommandLine, size_t length, char (&value)[512]);

// Chooses the entry points for an option value: an empty value or "system"
// keeps the C runtime heap; any other value is loaded as a library, falling
// back to the C runtime heap when that fails. Reports the choice to the
// debugger output. Returns whether a library is bound.
bool SelectMemoryAllocator(MemoryEntryPoints& entries, const char* optionValue);

// The program's entry points, chosen from the command line by the first call
// (operator new may run before any static initialiser of ours).
const MemoryEntryPoints& ProgramEntryPoints();

// "system" for the C runtime heap, else the full path of the library.
const char* AllocatorName();
