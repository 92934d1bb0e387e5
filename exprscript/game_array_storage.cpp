/*
 * Gives short element blocks out of four size classes and leaves longer ones to the heap. No
 * header records where a block came from: Free works it out from capacity and element size, so
 * both must be the values Alloc settled on.
 */
#include "exprscript/game_array_storage.h"

#include <iterator>
#include <new>

#include "exprscript/recycled_blocks.h"

namespace {

// Must ascend and end with kMaxBlockBytes, or the search in ClassOf could pick a wrong class or
// run past the end.
constexpr size_t kClassBytes[] = {32, 64, 128, GameArrayStorage::kMaxBlockBytes};
constexpr int kClassCount = static_cast<int>(std::size(kClassBytes));

// The smallest class that holds the bytes (which are at most kMaxBlockBytes).
int ClassOf(size_t bytes) {
  int index = 0;
  while (kClassBytes[index] < bytes) ++index;
  return index;
}

// Never destroyed: arrays held by static objects may be dropped during exit.
RecycledBlocks& ClassBlocks(int index) {
  static constexpr const char* kNames[] = {"GameArray32", "GameArray64", "GameArray128",
                                           "GameArray256"};
  alignas(RecycledBlocks) static unsigned char storage[kClassCount][sizeof(RecycledBlocks)];
  static RecycledBlocks* const blocks[kClassCount] = {
      ::new (storage[0]) RecycledBlocks(kClassBytes[0], kNames[0]),
      ::new (storage[1]) RecycledBlocks(kClassBytes[1], kNames[1]),
      ::new (storage[2]) RecycledBlocks(kClassBytes[2], kNames[2]),
      ::new (storage[3]) RecycledBlocks(kClassBytes[3], kNames[3]),
  };
  return *blocks[index];
}

}  // namespace

void* GameArrayStorage::Alloc(int& count, size_t elementSize) {
  const size_t bytes = static_cast<size_t>(count) * elementSize;
  if (bytes > kMaxBlockBytes || elementSize == 0) return MemAllocD().Alloc(count, elementSize);
  const int index = ClassOf(bytes);
  // Three 12-byte elements need 36 bytes and get the 64-byte class, so count becomes 5. Free then
  // sees 60 bytes, which leads back to the same class.
  count = static_cast<int>(kClassBytes[index] / elementSize);
  return ClassBlocks(index).Allocate(kClassBytes[index]);
}

void GameArrayStorage::Free(void* block, int capacity, size_t elementSize) {
  const size_t bytes = static_cast<size_t>(capacity) * elementSize;
  if (bytes > kMaxBlockBytes || elementSize == 0) {
    MemAllocD().Free(block, capacity, elementSize);
    return;
  }
  const int index = ClassOf(bytes);
  ClassBlocks(index).Free(block, kClassBytes[index]);
}

bool GameArrayStorage::ResizeInPlace(void* block, int capacity, int count, size_t elementSize) {
  // Both the old and the new size must be above the limit; otherwise Free would later return the
  // storage to the wrong allocator.
  if (static_cast<size_t>(capacity) * elementSize <= kMaxBlockBytes) return false;
  if (static_cast<size_t>(count) * elementSize <= kMaxBlockBytes) return false;
  return MemAllocD().ResizeInPlace(block, capacity, count, elementSize);
}
