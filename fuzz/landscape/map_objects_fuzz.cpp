// Reads arbitrary bytes as one land cell's map-object records, writes what
// was read and reads that again: the second reading must give the same
// objects, and writing them again the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "landscape/map_object.h"

namespace map_objects_fuzz {

std::vector<std::unique_ptr<MapObject>> Read(const char* data, size_t size) {
  QIStrStream in(data, static_cast<int32_t>(size));
  SerializeBinStream stream(in);
  std::vector<std::unique_ptr<MapObject>> objects;
  ReadMapObjectRecords(stream, static_cast<int64_t>(size), "fuzz", 0, 0, objects);
  return objects;
}

std::vector<char> Write(const std::vector<std::unique_ptr<MapObject>>& objects) {
  QOStrStream out;
  SerializeBinStream stream(out);
  for (const std::unique_ptr<MapObject>& object : objects) object->Serialize(stream);
  return std::vector<char>(out.GetData(), out.GetData() + out.Tell());
}

extern "C" int VORN_FUZZ_ENTRY(map_objects_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool silenced = [] {
    SetLogsSilenced(true);
    return true;
  }();
  (void)silenced;
  if (size > (1u << 20)) return 0;
  const std::vector<std::unique_ptr<MapObject>> first = Read(reinterpret_cast<const char*>(data), size);
  const std::vector<char> written = Write(first);
  const std::vector<std::unique_ptr<MapObject>> second = Read(written.data(), written.size());
  if (second.size() != first.size()) abort();
  for (size_t i = 0; i < first.size(); ++i) {
    if (second[i]->Type() != first[i]->Type() || second[i]->FileId() != first[i]->FileId()) abort();
  }
  // A colour read back is already within the rule: the bytes settle.
  if (Write(second) != written) abort();
  return 0;
}

}  // namespace map_objects_fuzz
