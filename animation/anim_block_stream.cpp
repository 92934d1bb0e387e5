/*
 * Packs values into one growing byte buffer and reads them back, with blocks framed by a u32 size.
 * On the writing side BeginBlock leaves a gap that EndBlock fills, and a stack of start offsets
 * lets blocks nest. The reader mirrors this with a stack of end positions, and the innermost end
 * bounds each read. A failed step sets a sticky flag, so a caller can run several reads and test
 * once at the end.
 */
#include "animation/anim_block_stream.h"

namespace zrn {

// The bytes must not lie in this writer's own buffer, because the reserve may move it.
void AnimBlockWriter::Write(const void* bytes, size_t count) {
  if (count == 0) return;
  const size_t used = buffer_.size();
  if (used + count > buffer_.capacity()) buffer_.reserve(2 * (used + count) + 128);
  const auto* const from = static_cast<const uint8_t*>(bytes);
  buffer_.insert(buffer_.end(), from, from + count);
}

uint8_t* AnimBlockWriter::Extend(size_t count) {
  const size_t used = buffer_.size();
  if (used + count > buffer_.capacity()) buffer_.reserve(2 * (used + count) + 128);
  buffer_.resize(used + count);
  return buffer_.data() + used;
}

void AnimBlockWriter::WriteString(std::string_view text) {
  WriteValue(static_cast<uint32_t>(text.size()));
  Write(text.data(), text.size());
}

void AnimBlockWriter::BeginBlock() {
  blockStarts_.push_back(static_cast<uint32_t>(buffer_.size()));
  WriteValue(uint32_t{0});
}

void AnimBlockWriter::EndBlock() {
  if (blockStarts_.empty()) return;
  const uint32_t start = blockStarts_.back();
  blockStarts_.pop_back();
  // The size leaves out its own four bytes: a block begun at offset 8 in a buffer now 24 long
  // stores 12.
  const auto size = static_cast<uint32_t>(buffer_.size() - start - sizeof(uint32_t));
  std::memcpy(buffer_.data() + start, &size, sizeof size);
}

bool AnimBlockReader::Skip(size_t count) {
  if (failed_ || count > Remaining()) return Fail();
  position_ += count;
  return true;
}

bool AnimBlockReader::ReadBlock(const uint8_t*& bytes, uint32_t& length) {
  uint32_t size = 0;
  if (!ReadValue(size) || size > Remaining()) return Fail();
  bytes = data_ + position_;
  length = size;
  position_ += size;
  return true;
}

bool AnimBlockReader::ReadString(std::string_view& text) {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (!ReadBlock(bytes, length)) return false;
  text = std::string_view(reinterpret_cast<const char*>(bytes), length);
  return true;
}

bool AnimBlockReader::BeginBlock() {
  uint32_t size = 0;
  if (!ReadValue(size) || size > Remaining()) return Fail();
  // The end is kept as an absolute position. A nested block cannot outrun its parent, since
  // Remaining() was measured against the parent's end.
  blockEnds_.push_back(position_ + size);
  return true;
}

bool AnimBlockReader::EndBlock() {
  if (failed_ || blockEnds_.empty()) return Fail();
  position_ = blockEnds_.back();
  blockEnds_.pop_back();
  return true;
}

bool AnimBlockReader::ReadIntArray(uint32_t& value, std::vector<int32_t>& array) {
  uint32_t count = 0;
  if (!ReadValue(count) || !ReadValue(value)) return false;
  // Dividing avoids the overflow that count * 4 could hit where size_t is 32 bits; 20 bytes left
  // admit at most 5 values.
  if (count > Remaining() / sizeof(int32_t)) return Fail();
  if (count == 0) {
    std::vector<int32_t>().swap(array);
    return true;
  }
  array.resize(count);
  return Read(array.data(), count * sizeof(int32_t));
}

}  // namespace zrn
