#pragma once
// Writes "COLL" chunk records for the mesh builder and the tests, inside a
// mesh-like IFF container from the pack writer, and hands back the chunk's
// record bytes.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/pack_writer/iff_writer.h"

namespace zrn::test {


class CollChunkWriter {
 public:
  // The 60-byte header: kind, flags, an identity rotation unless given,
  // the position and the two name indices.
  CollChunkWriter& Header(uint8_t kind, uint16_t name, uint16_t material, uint8_t flags = 0,
                          const float (&position)[3] = kOrigin) {
    records_.push_back(static_cast<char>(kind));
    records_.push_back(static_cast<char>(flags));
    U16(0);
    const float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (const float value : rotation) Float(value);
    for (const float value : position) Float(value);
    U16(0);
    U16(0);
    U16(name);
    U16(material);
    return *this;
  }
  CollChunkWriter& U16(uint16_t value) {
    records_.push_back(static_cast<char>(value & 0xFF));
    records_.push_back(static_cast<char>(value >> 8));
    return *this;
  }
  CollChunkWriter& Float(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) records_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    return *this;
  }
  CollChunkWriter& Raw(size_t bytes) {
    records_.append(bytes, '\0');
    return *this;
  }

  // The records as they sit in a mesh file's "COLL" chunk, read back out
  // of the container.
  std::vector<uint8_t> Chunk() const {
    tools::IffWriter writer("XMSH");
    writer.BeginChunk("COLL").Bytes(records_).EndChunk();
    const std::string file = writer.Finish();
    // "FORM", size, type, then the chunk's id and big-endian size.
    const size_t at = 12;
    const uint32_t size = (static_cast<uint32_t>(static_cast<uint8_t>(file[at + 4])) << 24) |
                          (static_cast<uint32_t>(static_cast<uint8_t>(file[at + 5])) << 16) |
                          (static_cast<uint32_t>(static_cast<uint8_t>(file[at + 6])) << 8) |
                          static_cast<uint32_t>(static_cast<uint8_t>(file[at + 7]));
    return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                file.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
  }
  size_t Size() const { return records_.size(); }

 private:
  static constexpr float kOrigin[3] = {0, 0, 0};
  std::string records_;
};

}  // namespace zrn::test
