/*
 * Streams vertices made on the CPU into the current entry of a buffer ring. Setup makes the
 * buffers, Advance moves to the next entry, and Allocate hands out consecutive space in its vertex
 * buffer, starting over at byte 0 when a request does not fit before the end. Starting over raises
 * the buffer's generation, which IsValid compares with the one in a VCachePosition. Allocate and
 * Commit must be paired on one thread, since the lock is held between them.
 */
#include "src/render/zrn_rendvcache.h"

#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendvertexbuffer.h"

namespace zrn {

void VCacheBuffer::Released::operator()(VertexBuffer* buffer) const {
  buffer->Release();
}
void VCacheBuffer::Released::operator()(IndexBuffer* buffer) const {
  buffer->Release();
}

VCacheBuffer::~VCacheBuffer() = default;

bool VCacheBuffer::Setup(uint32_t vertexBytes, uint32_t indexBytes, uint32_t ringSize) {
  // Emptying first destroys the old entries, which releases their buffers and lets the new ones
  // start at position 0.
  entries_.clear();
  entries_.resize(ringSize);
  for (Entry& entry : entries_) {
    // Stride 1 makes an element one byte, so the element range Map takes is a byte range in
    // Allocate.
    entry.vertices.reset(renderer_.CreateVertexBuffer(kUsage, vertexBytes, 1));
    if (indexBytes != 0)
      entry.indices.reset(
          renderer_.CreateIndexBuffer(IndexBuffer::kFormat16, kUsage, indexBytes / 2));
  }
  vertexBytes_ = vertexBytes;
  indexBytes_ = indexBytes;
  current_ = 0;
  return true;
}

void VCacheBuffer::Advance(bool resetPositions) {
  if (entries_.empty()) return;
  current_ = current_ + 1 < entries_.size() ? current_ + 1 : 0;
  Entry& entry = entries_[current_];
  if (entry.indices != nullptr) entry.indices->SetAppendPosition(entry.indices->ElementCount());
  entry.indexUsed = 0;
  if (resetPositions) entry.indexPosition = indexBytes_;
  if (entry.vertices != nullptr) entry.vertices->SetAppendPosition(entry.vertices->ElementCount());
  entry.vertexUsed = 0;
  if (resetPositions) entry.vertexPosition = vertexBytes_;
}

uint8_t* VCacheBuffer::Allocate(uint32_t count, uint32_t stride, VCachePosition* position) {
  lock_.Enter();
  if (entries_.empty() || entries_[current_].vertices == nullptr) return nullptr;
  Entry& entry = entries_[current_];
  VertexBuffer& vertices = *entry.vertices;
  uint64_t start = entry.vertexPosition;
  // Rounds up so that start is a whole number of strides; the padding counts as used. Position 10,
  // stride 12 and count 2 give start 12, 26 more bytes used and a new position of 36.
  if (stride != 0) start = (start + stride - 1) / stride * stride;
  const uint64_t bytes = uint64_t{count} * stride;
  // Larger than a buffer: nothing fits, nothing moves.
  if (bytes > vertexBytes_) return nullptr;
  entry.vertexUsed += static_cast<uint32_t>(start + bytes - entry.vertexPosition);
  // The rounded start can lie past the end; testing that first keeps the subtraction from
  // wrapping.
  if (start > vertexBytes_ || vertexBytes_ - start < bytes) {
    entry.vertexPosition = static_cast<uint32_t>(bytes);
    vertices.AdvanceGeneration();
    start = 0;
  } else {
    entry.vertexPosition = static_cast<uint32_t>(start + bytes);
  }
  if (position != nullptr) *position = {static_cast<uint32_t>(start), vertices.Generation()};
  if (bytes == 0) return nullptr;
  constexpr uint32_t kNoOverwrite = 8;
  return vertices.Map(static_cast<uint32_t>(start), static_cast<uint32_t>(bytes),
                      entry.vertexUsed < vertexBytes_ ? kNoOverwrite : 0);
}

void VCacheBuffer::Commit() {
  // Unmapped before the lock is left, because the next writer may map the same buffer.
  if (!entries_.empty() && entries_[current_].vertices != nullptr)
    entries_[current_].vertices->Unmap();
  lock_.Leave();
}

bool VCacheBuffer::IsValid(const VCachePosition& position) const {
  if (entries_.empty() || entries_[current_].vertices == nullptr) return false;
  const Entry& entry = entries_[current_];
  const int32_t generation = entry.vertices->Generation();
  // A position at 600 in generation 3 is still accepted in generation 4 while the write position
  // is 200, but not once it is 700.
  return generation == position.generation ||
         (generation == position.generation + 1 && entry.vertexPosition < position.start);
}

uint32_t VCacheBuffer::VertexWritePosition() const {
  return entries_.empty() ? 0 : entries_[current_].vertexPosition;
}
uint32_t VCacheBuffer::VertexBytesUsed() const {
  return entries_.empty() ? 0 : entries_[current_].vertexUsed;
}
VertexBuffer* VCacheBuffer::CurrentVertexBuffer() const {
  return entries_.empty() ? nullptr : entries_[current_].vertices.get();
}
IndexBuffer* VCacheBuffer::CurrentIndexBuffer() const {
  return entries_.empty() ? nullptr : entries_[current_].indices.get();
}

}  // namespace zrn
