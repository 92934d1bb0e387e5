/*
 * The reader walks a stream with a single position that every read moves. Open takes it past the
 * FORM header, BeginChunk pushes the end of the chunk it enters onto a stack and EndChunk pops it,
 * so the two have to be paired like brackets. BytesLeft answers with the nearer of the innermost
 * chunk's end and the stream's end, and the string readers measure themselves against it. A value
 * read that falls short gives zeros or -1 and raises shortRead_, so a caller can read several
 * values and check once.
 */
#include "src/system/iff_input.h"

#include <algorithm>
#include <cstring>

#include "core/memory/global_allocator.h"
#include "core/zrn/input_stream.h"
#include "core/zrn/short_string.h"

namespace zrn {
namespace {

// Stored in place of a length when there is no string. It is tested before any arithmetic, since
// as a count it would promise almost 4 GiB of text.
constexpr uint32_t kAbsentString = 0xFFFFFFFFu;

}  // namespace

bool IFFInput::Open(CInputStream* stream, char (&formType)[4]) {
  Close();
  if (stream == nullptr || !stream->IsOpen()) return false;
  stream_ = stream;
  char magic[4];
  const bool isForm = ReadExactly(magic, sizeof magic) && std::memcmp(magic, "FORM", 4) == 0;
  if (isForm) formSize_ = ReadSizeBE();
  if (!isForm || !ReadExactly(formType, sizeof formType)) {
    // The caller abandons a stream that is no container; it stays the caller's to close.
    stream_ = nullptr;
    // Probing a stream that ends inside the header raises the flag in ReadExactly; it is lowered
    // so that a refused stream is not reported as a short read.
    shortRead_ = false;
    return false;
  }
  open_ = true;
  return true;
}

// The answer has 64 bits so that sizes from 2^31 up stay distinct from -1. Each check comes before
// the push, so after a -1 no EndChunk is due.
int64_t IFFInput::BeginChunk(uint32_t& id) {
  if (stream_ == nullptr) return -1;
  if (depth_ > 0 && stream_->Tell() >= chunks_[depth_ - 1].end) return -1;
  if (depth_ >= kMaxDepth) return -1;
  unsigned char header[8];
  if (stream_->Read(header, sizeof header) != sizeof header) return -1;
  // The id is put together low byte first to match FourCC, the size high byte first: size bytes 00
  // 00 01 00 mean 256.
  id = static_cast<uint32_t>(header[0]) | static_cast<uint32_t>(header[1]) << 8 |
       static_cast<uint32_t>(header[2]) << 16 | static_cast<uint32_t>(header[3]) << 24;
  const uint32_t size = static_cast<uint32_t>(header[4]) << 24 |
                        static_cast<uint32_t>(header[5]) << 16 |
                        static_cast<uint32_t>(header[6]) << 8 | static_cast<uint32_t>(header[7]);
  OpenChunk& chunk = chunks_[depth_++];
  chunk.id = id;
  chunk.marker = 0;
  // Tell is already past the header here, so data that starts at 20 with size 256 ends at 276.
  chunk.end = stream_->Tell() + size;
  return size;
}

bool IFFInput::EndChunk(bool skip) {
  if (depth_ == 0) return true;
  const uint64_t end = chunks_[--depth_].end;
  // The seek works in both directions: it passes over unread data and also returns from a position
  // beyond the end.
  if (skip && stream_ != nullptr && stream_->Tell() != end) {
    stream_->Seek(end);
    return false;
  }
  return true;
}

bool IFFInput::AtChunkEnd() const {
  return depth_ > 0 && stream_ != nullptr && stream_->Tell() == chunks_[depth_ - 1].end;
}

uint64_t IFFInput::BytesLeft() const {
  if (stream_ == nullptr) return 0;
  uint64_t left = stream_->Remaining();
  if (depth_ > 0) {
    const uint64_t position = stream_->Tell();
    const uint64_t end = chunks_[depth_ - 1].end;
    // A position past the end counts as nothing left; the unsigned subtraction would otherwise
    // wrap to a huge count.
    left = std::min(left, end > position ? end - position : 0);
  }
  return left;
}

uint32_t IFFInput::ReadChunkData(void*& data, uint32_t& size) {
  data = nullptr;
  size = 0;
  if (depth_ == 0) return 0;
  // A chunk's size is a 32-bit field, so what is left of it fits one too.
  const auto count = static_cast<uint32_t>(BytesLeft());
  if (count == 0) return 0;
  void* const block = MemAlloc(count);
  if (block == nullptr) return 0;
  data = block;
  // size is the length of the block, while the return value is what the stream delivered into it.
  size = count;
  return stream_->Read(block, count);
}

bool IFFInput::ReadExactly(void* destination, uint32_t count) {
  const uint32_t delivered = stream_ != nullptr ? stream_->Read(destination, count) : 0;
  if (delivered == count) return true;
  // The missing tail is zeroed so that the integer readers decode defined bytes: if ReadInt gets
  // only the hex bytes 34 12, it returns 0x1234.
  std::memset(static_cast<char*>(destination) + delivered, 0, count - delivered);
  shortRead_ = true;
  return false;
}

int16_t IFFInput::ReadShort() {
  unsigned char bytes[2];
  ReadExactly(bytes, sizeof bytes);
  return static_cast<int16_t>(bytes[0] | bytes[1] << 8);
}

int32_t IFFInput::ReadInt() {
  unsigned char bytes[4];
  ReadExactly(bytes, sizeof bytes);
  return static_cast<int32_t>(
      static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
      static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

uint32_t IFFInput::ReadSizeBE() {
  unsigned char bytes[4];
  ReadExactly(bytes, sizeof bytes);
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

bool IFFInput::ReadStringLength(uint32_t& length) {
  if (BytesLeft() < 4) {
    // Fewer than four bytes cannot hold a length, so the stub is passed over and the position
    // lands on the end.
    Skip(BytesLeft());
    shortRead_ = true;
    return false;
  }
  length = static_cast<uint32_t>(ReadInt());
  return true;
}

int32_t IFFInput::ReadString(char* buffer, uint32_t capacity) {
  if (capacity > 0) buffer[0] = 0;
  uint32_t length = 0;
  if (!ReadStringLength(length)) return -1;
  // A stored length of 0 has no characters and no terminator; it reads as empty.
  if (length == kAbsentString || length == 0) return 0;
  const uint32_t characters = length - 1;
  const uint64_t left = BytesLeft();
  // One place is kept for the terminator. With a stored length of 6 ("hello") and a capacity of 4,
  // 3 characters are taken, the other 3 bytes are skipped below and 5 is returned, which tells the
  // caller that the text was cut.
  const uint32_t fitting = capacity > 0 ? std::min(characters, capacity - 1) : 0;
  const auto taken = static_cast<uint32_t>(std::min<uint64_t>(fitting, left));
  const uint32_t delivered = stream_->Read(buffer, taken);
  if (capacity > 0) buffer[delivered] = 0;
  if (left < length) {
    Skip(left - delivered);
    shortRead_ = true;
    return -1;
  }
  Skip(length - delivered);
  return static_cast<int32_t>(characters);
}

int32_t IFFInput::ReadShortString(ShortString& text) {
  text = ShortString();
  uint32_t length = 0;
  if (!ReadStringLength(length)) return -1;
  if (length == kAbsentString || length == 0) return 0;
  const uint32_t characters = length - 1;
  const uint64_t left = BytesLeft();
  // A string that is cut or too long for ShortString is passed over whole, so the next value is
  // still read from its proper place.
  if (left < length || characters > ShortString::kMaxLength) {
    Skip(std::min<uint64_t>(left, length));
    shortRead_ = true;
    return -1;
  }
  // Read through a scratch block: the string's characters are only reachable
  // through its assignment operations.
  char* const scratch = static_cast<char*>(MemAlloc(characters + 1));
  if (scratch == nullptr) {
    Skip(length);
    shortRead_ = true;
    return -1;
  }
  const uint32_t delivered = stream_->Read(scratch, characters);
  text.Assign(scratch, static_cast<int>(delivered));
  MemFree(scratch);
  // Steps over the stored terminator, which the length counts but the read above leaves out.
  Skip(1);
  if (delivered != characters) {
    shortRead_ = true;
    return -1;
  }
  return static_cast<int32_t>(characters);
}

uint64_t IFFInput::Skip(uint64_t count) {
  return stream_ != nullptr ? stream_->Skip(count) : 0;
}

uint64_t IFFInput::Seek(uint64_t position) {
  return stream_ != nullptr ? stream_->Seek(position) : position;
}

uint64_t IFFInput::Tell() const {
  return stream_ != nullptr ? stream_->Tell() : 0;
}

// Calling it again is harmless, as the stream is forgotten after the first time; Open and the
// destructor both rely on that.
void IFFInput::Close() {
  if (stream_ != nullptr) stream_->Close();
  stream_ = nullptr;
  depth_ = 0;
  open_ = false;
  shortRead_ = false;
}

}  // namespace zrn
