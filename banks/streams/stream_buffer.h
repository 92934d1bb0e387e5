#pragma once
// Blocks of stream data: reference-counted buffers that streams, file
// buffers and the file server share, and the descriptor of one piece of a
// stream (a buffer with its place in the stream).

#include <cstdint>

#include "core/ref_count.h"

class QIStreamBuffer : public RefCount {
 public:
  // The empty buffer: no data, size 0 (a piece without data).
  QIStreamBuffer() = default;
  // Owns size bytes from the global allocator.
  explicit QIStreamBuffer(uint64_t size);
  ~QIStreamBuffer() override;
  QIStreamBuffer(const QIStreamBuffer&) = delete;
  QIStreamBuffer& operator=(const QIStreamBuffer&) = delete;

  const char* GetData() const { return data_; }
  // Only the buffer's creator writes into it, and only before handing it on:
  // bytes a stream has received do not change afterwards.
  char* GetWritableData() { return data_; }
  uint64_t GetSize() const { return size_; }

  // Reallocates to the new size keeping the first keep bytes (at most the
  // smaller size); the same size changes nothing.
  void Resize(uint64_t newSize, uint64_t keep);

  size_t GetMemoryUsed() const override { return owned_ ? static_cast<size_t>(size_) : 0; }

 protected:
  // Refers to memory someone else owns; it is never freed here.
  QIStreamBuffer(char* borrowed, uint64_t size) : data_(borrowed), size_(size), owned_(false) {}
  // Gives a borrowing buffer made without memory the memory it refers to;
  // done once, before the buffer is handed to anyone.
  void Borrow(char* borrowed, uint64_t size) {
    data_ = borrowed;
    size_ = size;
  }

 private:
  char* data_ = nullptr;
  uint64_t size_ = 0;
  bool owned_ = true;
};

// A buffer over memory its creator owns, which must outlive every stream and
// reference that reaches it.
class QIStreamBufferTemp : public QIStreamBuffer {
 public:
  QIStreamBufferTemp(const void* data, int32_t size)
      : QIStreamBuffer(static_cast<char*>(const_cast<void*>(data)),
                       size > 0 ? static_cast<uint64_t>(size) : 0) {}
};

// One piece of stream data: the bytes [0, length) of the buffer hold the
// stream positions [start, start + length). Positions wrap: a piece may start
// "before 0" when it covers more than a sub-range asked for.
// Reads of at least this many bytes go straight into the reader's memory
// when the source can copy there without a piece: a file read once is not
// worth a cached page for every 4 KiB of it.
inline constexpr uint64_t kDirectReadMin = 4096;

struct PosQIStreamBuffer {
  PosQIStreamBuffer() = default;
  PosQIStreamBuffer(Ref<QIStreamBuffer> buffer, uint64_t start, uint64_t length)
      : buffer(static_cast<Ref<QIStreamBuffer>&&>(buffer)), start(start), length(length) {}

  const char* Data() const { return buffer ? buffer->GetData() : nullptr; }

  Ref<QIStreamBuffer> buffer;
  uint64_t start = 0;
  uint64_t length = 0;
};
