// Reads arbitrary bytes as one level body of a binarized model at a
// version taken from the first byte, in summary and in full mode, then
// reads the geometry of the summary read from the face and vertex-data
// ranges it found: nothing may crash, leak or read out of bounds.

#include <cstddef>
#include <cstdint>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/binarized/binarized_arrays.h"
#include "models/binarized/level_vertex_data.h"
#include "models/lod_shape.h"

namespace odol_level_fuzz {

struct Reader {
  Reader(const uint8_t* data, size_t size, int32_t version)
      : in(data, static_cast<int32_t>(size)), stream(in) {
    stream.SetContext(&context);
    stream.SetVersion(version);
    stream.SetUseLzo(version >= 44);
  }
  QIStrStream in;
  SerializeBinStream stream;
  binarized::ReadContext context;
};

extern "C" int VORN_FUZZ_ENTRY(odol_level_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 24)) return 0;
  const int32_t version = LODShape::kOldestBinVersion + data[0] % (LODShape::kBinVersion - LODShape::kOldestBinVersion + 1);
  const uint8_t* const body = data + 1;
  const size_t bodySize = size - 1;
  {
    Reader reader(body, bodySize, version);
    Ref<Shape> full = new Shape();
    LevelBlockRanges ranges;
    full->SerializeBin(reader.stream, true, ranges, nullptr);
  }
  Reader reader(body, bodySize, version);
  Ref<Shape> summary = new Shape();
  LevelBlockRanges ranges;
  if (!summary->SerializeBin(reader.stream, false, ranges, nullptr)) return 0;
  // The ranges lie inside the body when the summary read succeeded.
  if (ranges.vertexStart < 0 || ranges.vertexEnd < ranges.vertexStart ||
      static_cast<size_t>(ranges.vertexEnd) > bodySize || ranges.faceStart < 0 || ranges.faceEnd < ranges.faceStart ||
      static_cast<size_t>(ranges.faceEnd) > bodySize) {
    __builtin_trap();
  }
  Reader vertices(body + ranges.vertexStart, static_cast<size_t>(ranges.vertexEnd - ranges.vertexStart), version);
  int32_t length = 0;
  vertices.stream.Transfer(length);
  binarized::ReadVertexData(vertices.stream, *summary, summary->VertexCount(), summary->OldClipFlags());
  Reader faces(body + ranges.faceStart, static_cast<size_t>(ranges.faceEnd - ranges.faceStart), version);
  summary->LoadFaces(faces.stream);
  return 0;
}

}  // namespace odol_level_fuzz
