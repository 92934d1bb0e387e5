// Reads arbitrary bytes as a stream of tagged values through the
// serialization input adapter. The input starts with a small table of
// contents and a list of reads to make; the rest is the value stream.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"
#include "src/system/serialize_adapters.h"

namespace system_serialize_fuzz {

namespace {

void Discard(uint32_t, uint32_t, const char*) {}

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Past the end this yields 0 and stays put, so a short input still fills the table and the
  // position never exceeds the size.
  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  uint32_t Word() {
    uint32_t value = 0;
    // Little-endian: the bytes 01 02 00 00 give 513.
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
    return value;
  }
  const uint8_t* Rest() const { return data_ + position_; }
  size_t RestSize() const { return size_ - std::min(position_, size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(system_serialize_fuzz, TestOneInput)(const uint8_t* data,
                                                                    size_t size) {
  static const bool quiet = (zrn::SetEngineLogSink(&Discard), true);
  (void)quiet;
  Bytes input(data, size);
  // Zero to seven entries; an empty table is a case of its own further down.
  std::vector<zrn::SerializeTocEntry> toc(input.Byte() % 8);
  for (zrn::SerializeTocEntry& entry : toc) {
    entry.type = input.Word();
    // Kept below 4096 but not tied to the stream's length, so an entry may start past the data.
    entry.dataStart = input.Word() % 4096;
    entry.dataSize = input.Byte();
    const uint8_t flags = input.Byte();
    entry.stored = (flags & 1) != 0;
    // The lowest bit is taken by the stored flag; the other seven form a signed index from -64 to
    // 63. 0x03 gives 1 and 0xFF gives -1, so indices outside the two class names occur too.
    entry.classNameIndex = static_cast<int8_t>(flags) >> 1;
    entry.id = input.Byte();
  }
  std::vector<uint8_t> reads(input.Byte());
  for (uint8_t& read : reads) read = input.Byte();

  // Must come after all header reads, because Rest starts wherever the last Byte call stopped.
  zrn::CBufferInputStream stream(input.Rest(), input.RestSize());
  zrn::SerializeInputAdapter in(stream);
  int created = 0;
  in.SetToc(toc);
  in.SetClassNames({"First", nullptr});
  in.SetStrings({"listed"});
  // Entry 0 exists only in a non-empty table; otherwise the current entry is set to -1.
  if (!toc.empty()) in.SetCreatedObject(0, &created);
  in.SetCurrentEntry(toc.empty() ? -1 : 0);
  for (const uint8_t read : reads) {
    switch (read % 11) {
      case 0:
        in.ReadBool();
        break;
      case 1:
        in.ReadByte();
        break;
      case 2:
        in.ReadShort();
        break;
      case 3:
        in.ReadUInt();
        break;
      case 4:
        in.ReadInt();
        break;
      case 5:
        in.ReadFloat();
        break;
      case 6:
        in.ReadVector();
        break;
      case 7: {
        zrn::SerializeMatrix matrix;
        in.ReadMatrix(matrix);
        break;
      }
      case 8: {
        uint32_t block[6];
        in.ReadBlock(block);
        break;
      }
      case 9: {
        const char* const text = in.ReadString();
        // Walks to the terminator, so a string that lacks one is read past its storage and
        // noticed. Null is an accepted answer.
        if (text != nullptr) (void)std::strlen(text);
        break;
      }
      default:
        // The high four bits of the same byte are the argument, 0 to 15: 43 % 11 is 10, which
        // lands here and passes 2. The table has at most seven entries, so larger values occur as
        // well.
        in.ReadReference(read >> 4);
        break;
    }
  }
  return 0;
}

}  // namespace system_serialize_fuzz
