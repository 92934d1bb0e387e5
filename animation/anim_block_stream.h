#pragma once
// Little-endian byte streams with size-prefixed blocks: compiled graphs,
// node templates, saved instance states and debugger messages use them.
// The writer appends to a growable buffer; the reader walks a byte range it
// does not own and refuses any read past the data or the open block, after
// which it stays failed and every later read answers false.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zrn {

class AnimBlockWriter {
 public:
  void Write(const void* bytes, size_t count);
  template <typename Value>
  void WriteValue(const Value& value) {
    static_assert(std::is_trivially_copyable_v<Value>);
    Write(&value, sizeof value);
  }
  // Appends count bytes for the caller to fill and answers where they
  // start; valid until the next write.
  uint8_t* Extend(size_t count);
  // A u32 length without the terminator, then the characters.
  void WriteString(std::string_view text);
  // Appends a u32 placeholder that EndBlock fills with the bytes after it.
  void BeginBlock();
  void EndBlock();
  // Forgets what was written but keeps the storage, so that a writer
  // reused every frame does not allocate again.
  void Clear() {
    buffer_.clear();
    blockStarts_.clear();
  }

  const uint8_t* Data() const { return buffer_.data(); }
  size_t Size() const { return buffer_.size(); }
  size_t Capacity() const { return buffer_.capacity(); }
  size_t OpenBlocks() const { return blockStarts_.size(); }

 private:
  std::vector<uint8_t> buffer_;
  std::vector<uint32_t> blockStarts_;
};

class AnimBlockReader {
 public:
  AnimBlockReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}

  // False, with the reader failed, when fewer than count bytes are left in
  // the data or the open block; nothing is copied then.
  bool Read(void* destination, size_t count) {
    if (failed_ || count > Remaining()) return Fail();
    if (count > 0) std::memcpy(destination, data_ + position_, count);
    position_ += count;
    return true;
  }
  template <typename Value>
  bool ReadValue(Value& value) {
    static_assert(std::is_trivially_copyable_v<Value>);
    return Read(&value, sizeof value);
  }
  // A u32 length and that many bytes, not copied and not terminated.
  bool ReadBlock(const uint8_t*& bytes, uint32_t& length);
  bool ReadString(std::string_view& text);
  // Enters a block of a u32 size, which must fit in what is left.
  bool BeginBlock();
  // Moves to the end of the innermost block, skipping what was not read.
  bool EndBlock();
  // A u32 count n, a u32 value, then n 32-bit values; the count is checked
  // against the bytes left before the array grows.
  bool ReadIntArray(uint32_t& value, std::vector<int32_t>& array);
  bool Skip(size_t count);
  // The next count bytes in place, and the reader past them; null, with
  // the reader failed, when fewer are left.
  const uint8_t* Take(size_t count) {
    const uint8_t* const at = data_ + position_;
    return Skip(count) ? at : nullptr;
  }

  // Where the next read starts; Remaining() bytes from here may be read.
  const uint8_t* Here() const { return data_ + position_; }
  // Bytes left before the data's or the open block's end.
  size_t Remaining() const {
    const size_t limit = Limit();
    return position_ < limit ? limit - position_ : 0;
  }
  size_t Position() const { return position_; }
  bool Failed() const { return failed_; }
  size_t OpenBlocks() const { return blockEnds_.size(); }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  size_t Limit() const { return blockEnds_.empty() ? size_ : blockEnds_.back(); }

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  std::vector<size_t> blockEnds_;
  bool failed_ = false;
};

}  // namespace zrn
