/*
 * Checks how the memory table works with a page heap installed as the default: it adds the heap's
 * figures to its own, passes page requests on under the heap's lock and reports a failed one. A
 * fake page heap returns fixed figures and counts its locks, and a scoped object swaps it in and
 * out. The table finds the heap through that global setting, so the heap must be installed before
 * the table's page operations are called.
 */
#include "core/memory/default_heap.h"

#include <gtest/gtest.h>

#include "core/memory/mem_table.h"
#include "tests/core/memory/fake_heap.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::FakeHeap;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A page heap with fixed figures whose page allocation can be made to fail.
class FixedPageHeap final : public DefaultPageHeap {
 public:
  void Lock() override { ++locks; }
  void Unlock() override { ++unlocks; }
  // Ignores the size and alignment asked for and hands out the same single page on every call, so
  // a test must not touch more than 4096 bytes.
  void* AllocPages(size_t, size_t) override { return failing ? nullptr : pages; }
  void FreePages(void* address, size_t size) override {
    freedAddress = address;
    freedSize = size;
  }
  size_t PageSize() const override { return 4096; }
  uint64_t BytesInUse() const override { return 3 << 20; }
  uint64_t BytesCommitted() const override { return 5 << 20; }
  uint64_t BytesReserved() const override { return 8 << 20; }
  uint64_t LargestFreeRun() const override { return 1 << 20; }
  int RefCount() const override { return 2; }

  bool failing = false;
  int locks = 0;
  int unlocks = 0;
  alignas(4096) char pages[4096];
  void* freedAddress = nullptr;
  size_t freedSize = 0;
};

// Makes a heap the default for one scope, with null standing for no heap. Declare it after the
// heap it installs: it is then destroyed first, and the default never points to a dead object.
class InstalledHeap {
 public:
  explicit InstalledHeap(DefaultPageHeap* heap) : previous_(SetDefaultHeap(heap)) {}
  ~InstalledHeap() { SetDefaultHeap(previous_); }

 private:
  DefaultPageHeap* previous_;
};

TEST(MemTableHeap, WithoutAHeapThePageOperationsAnswerNothing) {
  FakeHeap entries;
  MemTableFunctions table(&entries.Entries());
  InstalledHeap none(nullptr);
  // Kept alive during the checks: without a heap the allocated total stays 0 even though this
  // block exists.
  void* const block = table.Alloc(100);
  EXPECT_FALSE(table.HasHeap());
  EXPECT_EQ(table.TotalAllocated(), 0u);
  EXPECT_EQ(table.TotalCommitted(), 0u);
  EXPECT_EQ(table.HeapRefCount(), 0);
  EXPECT_EQ(table.PageSize(), 0u);
  EXPECT_EQ(table.AllocPages(4096, 4096), nullptr);
  table.FreePages(nullptr, 0);
  table.Lock();
  table.Unlock();
  table.Free(block);
}

TEST(MemTableHeap, AddsTheHeapFiguresUnderItsLock) {
  FakeHeap entries;
  MemTableFunctions table(&entries.Entries());
  FixedPageHeap heap;
  InstalledHeap installed(&heap);
  void* const block = table.Alloc(100);
  EXPECT_TRUE(table.HasHeap());
  // The heap's 3 MB plus the one live block, which counts as exactly 100 bytes because the fake
  // entry points do not round sizes up.
  EXPECT_EQ(table.TotalAllocated(), (3u << 20) + 100);
  EXPECT_EQ(table.TotalCommitted(), 5u << 20);  // the fake entry points commit nothing
  EXPECT_EQ(table.HeapRefCount(), 2);
  EXPECT_EQ(table.PageSize(), 4096u);
  EXPECT_EQ(table.AllocPages(4096, 4096), heap.pages);
  table.FreePages(heap.pages, 4096);
  EXPECT_EQ(heap.freedAddress, heap.pages);
  EXPECT_EQ(heap.freedSize, 4096u);
  // Equal counts show that each lock taken was released again.
  EXPECT_EQ(heap.locks, heap.unlocks);
  EXPECT_GE(heap.locks, 5);
  table.Free(block);
}

TEST(MemTableHeap, FailedPageAllocationIsReportedFatally) {
  FakeHeap entries;
  MemTableFunctions table(&entries.Entries());
  FixedPageHeap heap;
  heap.failing = true;
  InstalledHeap installed(&heap);
  RecordingFrameFunctions recorder;
  SetDebuggerAttached(false);
  // 64 << 10 bytes is the 64 KB named in the message, and the fixed 8 MB reserve appears there as
  // 8192 KB.
  EXPECT_EQ(table.AllocPages(64 << 10, 4096), nullptr);
  EXPECT_TRUE(table.OutOfMemoryReported());
  EXPECT_TRUE(recorder.Contains(
      Slot::ErrorMessage,
      "Out of memory (pages) (requested 64 KB).\nReserved: 8192 KB.\nTotal free 5120 KB\n"));
  // The failure path has to release the lock too.
  EXPECT_EQ(heap.locks, heap.unlocks);
}

}  // namespace
