#pragma once
// The engine's output streams and its file streams. File streams work on an
// open file of the engine file system; a borrowed file is forgotten, not
// closed, by Close. Memory streams never own their memory.

#include <cstdint>

#include "core/zrn/input_stream.h"

namespace zrn {

class ByteBuffer;
class VFile;

class COutputStream : public CStream {
 public:
  // Copies up to count bytes at the position; returns the bytes taken.
  virtual uint32_t Write(const void* data, uint64_t count) = 0;
};

class CFileInputStream : public CInputStream {
 public:
  explicit CFileInputStream(const char* path);
  ~CFileInputStream() override { Close(); }
  static CFileInputStream CFileInputStreamFromHandle(int32_t handle, bool borrowed);
  static CFileInputStream CFileInputStreamFromFile(VFile* file, bool borrowed);
  CFileInputStream(CFileInputStream&& other) noexcept;

  bool IsOpen() const override { return file_ != nullptr; }
  uint64_t Seek(uint64_t position) override;
  uint64_t Tell() const override;
  void Close() override;
  uint32_t Read(void* destination, uint64_t count) override;
  uint64_t Remaining() const override;
  uint64_t Skip(uint64_t count) override;

 private:
  CFileInputStream(VFile* file, bool borrowed) : file_(file), borrowed_(borrowed) {}

  VFile* file_ = nullptr;
  bool borrowed_ = false;
};

class CFileOutputStream : public COutputStream {
 public:
  explicit CFileOutputStream(const char* path);
  CFileOutputStream(VFile* file, bool borrowed) : file_(file), borrowed_(borrowed) {}
  ~CFileOutputStream() override { Close(); }

  bool IsOpen() const override { return file_ != nullptr; }
  uint64_t Seek(uint64_t position) override;
  uint64_t Tell() const override;
  void Close() override;
  uint32_t Write(const void* data, uint64_t count) override;

 private:
  VFile* file_ = nullptr;
  bool borrowed_ = false;
};

// Appends to a ByteBuffer that stays the caller's.
class CMemoryOutputStream : public COutputStream {
 public:
  explicit CMemoryOutputStream(ByteBuffer* buffer) : buffer_(buffer) {}

  bool IsOpen() const override { return buffer_ != nullptr; }
  // Moves at most to the written length; returns the position asked for.
  uint64_t Seek(uint64_t position) override;
  uint64_t Tell() const override;
  void Close() override { buffer_ = nullptr; }
  // All bytes or, when the buffer cannot grow, none.
  uint32_t Write(const void* data, uint64_t count) override;

 private:
  ByteBuffer* buffer_;
};

// Writes into a fixed block of the caller; what does not fit is dropped.
class CUserMemoryOutputStream : public COutputStream {
 public:
  CUserMemoryOutputStream(void* memory, uint32_t capacity)
      : memory_(static_cast<unsigned char*>(memory)), capacity_(capacity) {}

  bool IsOpen() const override { return memory_ != nullptr && capacity_ != 0; }
  uint64_t Seek(uint64_t position) override;
  uint64_t Tell() const override { return position_; }
  void Close() override;
  uint32_t Write(const void* data, uint64_t count) override;

 private:
  unsigned char* memory_;
  uint32_t capacity_;
  uint32_t position_ = 0;
};

}  // namespace zrn
