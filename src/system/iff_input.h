#pragma once
// The reader of IFF containers: a "FORM" header with a big-endian form size
// and a four-character form type, then chunks of a four-character id, a
// big-endian data size and the data, which may itself be chunks. Chunks
// follow each other without pad bytes. Values inside chunk data are
// little-endian.

#include <cstdint>

namespace zrn {

class CInputStream;
class ShortString;

// Ids and form types compared as 32-bit values whose low byte is the first character.
constexpr uint32_t FourCC(const char (&code)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

class IFF {
 public:
  static constexpr uint32_t kMaxDepth = 16;

  IFF() = default;
  virtual ~IFF() = default;
  IFF(const IFF&) = delete;
  IFF& operator=(const IFF&) = delete;

  virtual uint64_t Seek(uint64_t position) = 0;
  virtual uint64_t Tell() const = 0;
  virtual void Close() = 0;

 protected:
  struct OpenChunk {
    uint32_t id = 0;
    uint32_t marker = 0;
    // Absolute stream position just past the chunk's data.
    uint64_t end = 0;
  };

  OpenChunk chunks_[kMaxDepth] = {};
  uint32_t depth_ = 0;
  bool open_ = false;
};

class IFFInput final : public IFF {
 public:
  IFFInput() = default;
  ~IFFInput() override { Close(); }

  // Takes the stream (not owned; Close closes it) and checks the header. The
  // form type's four bytes go to formType; the caller checks them. A stream
  // that is not a container is left alone.
  bool Open(CInputStream* stream, char (&formType)[4]);
  // The data size of the next chunk, its id in id; -1 at the end of the open
  // chunk, at the end of the stream, on a cut header and past 16 levels.
  int64_t BeginChunk(uint32_t& id);
  // Leaves the current chunk. With skip set, a chunk not read to its end is
  // skipped and the answer is false.
  bool EndChunk(bool skip);
  bool AtChunkEnd() const;
  // The bytes from the position to the current chunk's end, in a block of
  // the engine allocator that the caller frees (MemFree); never more than the
  // stream still holds. Returns the count read; 0 and no block when nothing
  // is left, no chunk is open or the block cannot be had.
  uint32_t ReadChunkData(void*& data, uint32_t& size);

  int16_t ReadShort();
  int32_t ReadInt();
  uint32_t ReadSizeBE();
  // A string of a counted length that includes the terminator: the text goes
  // to buffer (cut to capacity - 1 characters); returns the stored length
  // minus one, 0 for an absent string. A string running past the current
  // chunk or the stream gives -1 and a short read.
  int32_t ReadString(char* buffer, uint32_t capacity);
  int32_t ReadShortString(ShortString& text);
  uint64_t Skip(uint64_t count);

  uint64_t Seek(uint64_t position) override;
  uint64_t Tell() const override;
  // Closes the stream and forgets it.
  void Close() override;

  bool IsOpen() const { return open_; }
  uint32_t Depth() const { return depth_; }
  uint64_t FormSize() const { return formSize_; }
  // Whether a read since Open delivered fewer bytes than the data promised.
  bool ShortRead() const { return shortRead_; }

 private:
  bool ReadExactly(void* destination, uint32_t count);
  // Bytes the next read may take: up to the current chunk's end and the
  // stream's end.
  uint64_t BytesLeft() const;
  // Reads a counted string's length; false (and a short read) when it is cut.
  bool ReadStringLength(uint32_t& length);

  CInputStream* stream_ = nullptr;
  uint64_t formSize_ = 0;
  bool shortRead_ = false;
};

}  // namespace zrn
