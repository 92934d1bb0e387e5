#pragma once
// The newer engine's stream bases and its input stream over memory. Reads
// never fail; they deliver fewer bytes at the end of the data.

#include <cstdint>

namespace zrn {

// Streams are neither copied nor assigned.
class CDisableCopy {
 public:
  CDisableCopy() = default;
  CDisableCopy(const CDisableCopy&) = delete;
  CDisableCopy& operator=(const CDisableCopy&) = delete;

 protected:
  ~CDisableCopy() = default;
};

class CStream : public CDisableCopy {
 public:
  virtual ~CStream() = default;
  virtual bool IsOpen() const { return false; }
  // Sets the position and returns the position asked for.
  virtual uint64_t Seek(uint64_t position) = 0;
  virtual uint64_t Tell() const = 0;
  // Detaches from the file or memory.
  virtual void Close() = 0;
};

class CInputStream : public CStream {
 public:
  // Copies up to count bytes from the position, advances it, and returns the
  // number copied.
  virtual uint32_t Read(void* destination, uint64_t count) = 0;
  virtual uint64_t Remaining() const = 0;
  // Moves forward by at most count bytes; returns how far it moved.
  virtual uint64_t Skip(uint64_t count) = 0;
  // The Remaining() bytes from the position where they lie, for a reader
  // that would rather not copy them; null for a stream not over memory.
  virtual const unsigned char* InPlace() const { return nullptr; }
};

// A stream over memory that stays its owner's.
class CBufferInputStream : public CInputStream {
 public:
  CBufferInputStream() = default;
  CBufferInputStream(const void* data, uint64_t size)
      : data_(static_cast<const unsigned char*>(data)), size_(size) {}

  bool IsOpen() const override { return data_ != nullptr; }
  // A position past the size is kept; reads then deliver nothing.
  uint64_t Seek(uint64_t position) override { return position_ = position; }
  uint64_t Tell() const override { return position_; }
  void Close() override;
  uint32_t Read(void* destination, uint64_t count) override;
  uint64_t Remaining() const override { return position_ < size_ ? size_ - position_ : 0; }
  uint64_t Skip(uint64_t count) override;
  const unsigned char* InPlace() const override {
    return Remaining() > 0 ? data_ + position_ : nullptr;
  }

  uint64_t Position() const { return position_; }

 private:
  const unsigned char* data_ = nullptr;
  uint64_t position_ = 0;
  uint64_t size_ = 0;
};

}  // namespace zrn
