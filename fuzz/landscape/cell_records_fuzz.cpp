// Places arbitrary bytes as the records of one cell of a small world read
// through the Landscape (over the template's records, which fill the rest
// of the cell's range), then uses the cell (which creates its objects),
// lets the cache free it and uses it again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "landscape/landscape.h"
#include "landscape/world_file/object_area.h"
#include "landscape/world_file/world_file.h"

namespace cell_records_fuzz {

namespace {

constexpr int kRecords = 40;

// A world of 4 by 4 cells of 10 m whose cell (1, 1) holds the only
// records, which end the file's object area.
struct Template {
  std::vector<char> bytes;
  size_t recordsStart = 0;
  size_t recordsSize = 0;
};

Template MakeTemplate() {
  Template made;
  Landscape* const source = CreateLandscape(nullptr, nullptr).release();
  source->SetDimensions(4, 4, 8, 8, 10);
  ListedWorldObjects objects(4, 10);
  for (int i = 0; i < kRecords; ++i) {
    WorldObject object;
    object.fileId = i + 1;
    object.modelName = i % 2 == 0 ? "fuzz\\a.p3d" : "fuzz\\b.p3d";
    object.transform.SetIdentity();
    object.transform.position = Vector3(10.0f + static_cast<float>(i % 10), 0.0f, 15.0f);
    objects.Add(object);
  }
  QOStrStream out;
  SerializeBinStream writer(out);
  WorldFileSerializer serializer(*source, "fuzz.wrp");
  serializer.SetObjectSource(&objects);
  serializer.Serialize(writer);
  made.bytes.assign(out.GetData(), out.GetData() + out.Tell());
  made.recordsSize = static_cast<size_t>(kRecords) * kObjectRecordSize;
  made.recordsStart = made.bytes.size() - made.recordsSize;
  return made;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(cell_records_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const Template world = [] {
    SetLogsSilenced(true);
    return MakeTemplate();
  }();
  static Landscape* const landscape = CreateLandscape(nullptr, nullptr).release();
  // The Landscape reads the file it keeps open from here; it is replaced
  // only while no stream reads it.
  static std::vector<char> bytes;
  bytes = world.bytes;
  // The input takes the records' place; the template's records fill what
  // a short input leaves.
  std::memcpy(bytes.data() + world.recordsStart, data, std::min(size, world.recordsSize));
  landscape->UnloadObjects();
  landscape->Clear();
  landscape->ReadWorldFile(std::make_unique<QIStrStream>(bytes.data(), static_cast<int32_t>(bytes.size())), nullptr);
  for (int round = 0; round < 2; ++round) {
    { const ObjectListRef cell = landscape->UseObjects(1, 1, 0); }
    if (landscape->ObjectListsCached() != nullptr) landscape->ObjectListsCached()->FreeAll();
  }
  return 0;
}

}  // namespace cell_records_fuzz
