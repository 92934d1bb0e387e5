/*
 * Makes constant buffers and lets shader constants be written through a cache with one size list
 * per stage and slot. A write is a pair of calls: Lock finds or makes the buffer of the asked
 * size, notes it as pending and maps it, then Unlock unmaps it and returns its device buffer. One
 * pending pointer serves the whole cache, so a Lock must be followed by its Unlock before the next
 * Lock.
 */
#include "src/render/zrn_rendconstbuffer.h"

#include <algorithm>
#include <mutex>

#include "core/profiler/profiler.h"
#include "src/render/zrn_renderer.h"

namespace zrn {

const TypeInfo ConstantBuffer::kTypeInfo{"ConstantBuffer"};

ConstantBuffer::ConstantBuffer(IRenderer& renderer, uint32_t registers, uint32_t slot,
                               uint32_t usage)
    : RenderBuffer(renderer, usage), bytes_(0), slot_(slot) {
  // On overflow, for example 0x10000000 registers, bytes_ stays 0 and result_ keeps its initial 3.
  // Without a device result_ also stays 3, but bytes_ holds the size.
  if (!MultiplyBytes(registers, 16, bytes_)) return;
  ConstantBuffer::ReleaseDeviceObject();
  if (renderer.Device() == nullptr) return;
  result_ = CreateDeviceBuffer(RenderBufferKind::kConstant, usage_, bytes_, 0, nullptr, true,
                               BufferTotals().constantBytes);
}

// The base destructor would free the device buffer without lowering the byte total, so the release
// has to happen here.
ConstantBuffer::~ConstantBuffer() {
  ConstantBuffer::ReleaseDeviceObject();
}

void ConstantBuffer::ReleaseDeviceObject() {
  ReleaseDeviceBuffer(BufferTotals().constantBytes);
}

uint8_t* ConstantBuffer::LockAll() {
  const ProfilerScope scope("LOCK_CONSTB", "zrn::ConstantBuffer::LockAll");
  RenderContext* const context = Owner().Context();
  if (buffer_ == nullptr || context == nullptr) return nullptr;
  // A discarding map does not keep the old contents, so the caller has to write every byte the
  // shader will read.
  const uint32_t mapType = (usage_ & kBufferDynamic)   ? kGpuMapWriteDiscard
                           : (usage_ & kBufferStaging) ? kGpuMapWrite
                                                       : kGpuMapNone;
  const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
  DeviceMapped mapped;
  if (GpuFailed(context->Map(*buffer_, 0, mapType, 0, mapped))) return nullptr;
  // Unlock tests this flag, so calling it after a lock that gave no data does not unmap anything.
  mapped_ = mapped.data != nullptr;
  return mapped.data;
}

void ConstantBuffer::Unlock() {
  const ProfilerScope scope("UNLOCK_CONSTB", "zrn::ConstantBuffer::Unlock");
  RenderContext* const context = Owner().Context();
  if (!mapped_ || buffer_ == nullptr || context == nullptr) return;
  const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
  context->Unmap(*buffer_, 0);
  mapped_ = false;
}

// ---- the cache ------------------------------------------------------------------------------

const char* ShaderStageName(uint32_t stage) {
  static constexpr const char* kNames[] = {"GPUPS_PS", "GPUPS_VS", "GPUPS_GS",       "GPUPS_HS",
                                           "GPUPS_DS", "GPUPS_CS", "GPUPS_MAX_STAGE"};
  return stage <= 6 ? kNames[stage] : "";
}

ConstantBuffer* ConstantBufferCache::Find(SizeList& list, uint32_t bytes, uint32_t slot) {
  // The search gives the match or, failing that, the place where the new size keeps the list
  // ascending.
  const auto at =
      std::lower_bound(list.sizes.begin(), list.sizes.end(), bytes,
                       [](const Entry& entry, uint32_t key) { return entry.bytes < key; });
  if (at != list.sizes.end() && at->bytes == bytes) return at->buffer;
  ConstantBuffer* const made =
      renderer_.CreateConstantBuffer(bytes / 16, slot, kBufferDynamic | kBufferCpuWrite);
  if (made == nullptr) return nullptr;
  // The place is kept as an index because reserve can move the entries and leave the iterator
  // invalid.
  const auto index = at - list.sizes.begin();
  if (list.sizes.size() == list.sizes.capacity()) list.sizes.reserve(list.sizes.size() * 2 + 1);
  list.sizes.insert(list.sizes.begin() + index, Entry{bytes, made});
  return made;
}

uint8_t* ConstantBufferCache::Lock(uint32_t stage, uint32_t size, uint32_t slot, uint32_t count) {
  uint32_t bytes = 0;
  if (stage >= kStages || slot >= kSlots || !MultiplyBytes(size, count, bytes)) return nullptr;
  SizeList& list = lists_[stage][slot];
  ConstantBuffer* buffer = list.current;
  // Asking for the same size as last time skips the search.
  if (buffer == nullptr || buffer->Bytes() != bytes) {
    buffer = Find(list, bytes, slot);
    if (buffer == nullptr) return nullptr;
    list.current = buffer;
  }
  buffer->StampUse(RenderUseStamp());
  pending_ = buffer;
  return buffer->LockAll();
}

GpuBuffer* ConstantBufferCache::Unlock(uint32_t* slot) {
  ConstantBuffer* const buffer = pending_;
  // Cleared before the test, so a second Unlock without a Lock returns null.
  pending_ = nullptr;
  if (buffer == nullptr) return nullptr;
  buffer->Unlock();
  if (slot != nullptr) *slot = buffer->Slot();
  return buffer->DeviceBuffer();
}

// Drops one reference for each entry. The current and pending pointers hold no reference of their
// own, so they are reset along with the lists.
void ConstantBufferCache::Clear() {
  pending_ = nullptr;
  for (auto& stage : lists_) {
    for (SizeList& list : stage) {
      for (const Entry& entry : list.sizes) entry.buffer->Release();
      list.sizes.clear();
      list.current = nullptr;
    }
  }
}

}  // namespace zrn
