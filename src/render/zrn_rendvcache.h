#pragma once
// The vertex cache: a ring of dynamic vertex and index buffers, advanced
// once a frame, into which geometry made on the CPU is streamed. A write
// is Allocate (which takes the cache's lock and maps the bytes) then
// Commit (which unmaps and leaves the lock), so several threads may stream
// into one cache. Without a device the buffers exist without device
// buffers and Allocate answers null.
//
// Invariant: a position handed out stays intact while IsValid says so.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sync.h"

namespace zrn {

class IRenderer;
class IndexBuffer;
class VertexBuffer;

// Where an allocation landed: its first byte and the buffer's generation.
struct VCachePosition {
  uint32_t start = 0;
  int32_t generation = 0;
};

class VCacheBuffer {
 public:
  static constexpr uint32_t kUsage = 10;  // dynamic, CPU write

  explicit VCacheBuffer(IRenderer& renderer) : renderer_(renderer) {}
  VCacheBuffer(const VCacheBuffer&) = delete;
  VCacheBuffer& operator=(const VCacheBuffer&) = delete;
  ~VCacheBuffer();

  // Remakes the ring: entries with vertexBytes of vertices and, when
  // indexBytes is not 0, 16-bit indices of indexBytes.
  bool Setup(uint32_t vertexBytes, uint32_t indexBytes, uint32_t ringSize);
  // Moves to the next entry; its buffers' next appends wrap.
  void Advance(bool resetPositions);
  // A write pointer for count x stride bytes, the lock held until Commit
  // (also when it answers null).
  uint8_t* Allocate(uint32_t count, uint32_t stride, VCachePosition* position);
  void Commit();
  bool IsValid(const VCachePosition& position) const;

  uint32_t CurrentEntry() const { return current_; }
  uint32_t RingSize() const { return static_cast<uint32_t>(entries_.size()); }
  uint32_t VertexWritePosition() const;
  uint32_t VertexBytesUsed() const;
  VertexBuffer* CurrentVertexBuffer() const;
  IndexBuffer* CurrentIndexBuffer() const;

 private:
  struct Released {
    void operator()(VertexBuffer* buffer) const;
    void operator()(IndexBuffer* buffer) const;
  };
  struct Entry {
    uint32_t vertexPosition = 0;
    uint32_t vertexUsed = 0;
    uint32_t indexPosition = 0;
    uint32_t indexUsed = 0;
    std::unique_ptr<VertexBuffer, Released> vertices;
    std::unique_ptr<IndexBuffer, Released> indices;
  };

  IRenderer& renderer_;
  std::vector<Entry> entries_;
  uint32_t vertexBytes_ = 0;
  uint32_t indexBytes_ = 0;
  uint32_t current_ = 0;
  platform::CriticalSection lock_;
};

}  // namespace zrn
