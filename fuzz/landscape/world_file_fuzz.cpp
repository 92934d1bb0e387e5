// Reads arbitrary bytes as a world file into one Landscape of the target's
// own, every version, with the grid sizes capped low, then every cell's
// object and map-object records; the road network's pieces are joined and
// asked for points on a grid; a file that reads is written again and must
// read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "core/math/vector3.h"
#include "landscape/landscape.h"
#include "landscape/road_net.h"
#include "models/shape_bank.h"
#include "landscape/world_file/object_area.h"
#include "landscape/world_file/world_file.h"

namespace world_file_fuzz {

extern "C" int VORN_FUZZ_ENTRY(world_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static Landscape* const landscape = CreateLandscape(nullptr, nullptr).release();
  WorldFileLimits limits;
  limits.maxLandRange = 64;
  limits.maxTerrainRange = 256;
  QIStrStream in(data, static_cast<int32_t>(size));
  SerializeBinStream reader(in);
  WorldFileSerializer(*landscape, "fuzz.wrp", limits).Serialize(reader);
  // The models the previous world's objects gave back wait in the bank's
  // cache, which only a clearing frees.
  GShapeBank().ClearCaches();
  if (reader.GetError() != LSOK) return 0;
  // Every cell's records, as the cells are used later.
  std::vector<ObjectRecord> records;
  std::vector<uint8_t> mapBytes;
  const int range = landscape->GetScenery()._landRange;
  for (int z = 0; z < range; ++z) {
    for (int x = 0; x < range; ++x) {
      QIStrStream cell(data, static_cast<int32_t>(size));
      SerializeBinStream cellReader(cell);
      if (landscape->_objectIndex != nullptr) ReadCellObjectRecords(cellReader, *landscape->_objectIndex, x, z, records);
      if (landscape->_mapObjectIndex != nullptr) {
        ReadCellMapObjectBytes(cellReader, *landscape->_mapObjectIndex, x, z, mapBytes);
      }
    }
  }

  // The joins of a network read from the file, then those of one built from
  // the objects, and the road queries over the land cells.
  landscape->ConnectRoadNet(false);
  landscape->ConnectRoadNet(true);
  const float grid = landscape->GetScenery()._landGrid;
  for (int z = 0; z < range; z += 3) {
    for (int x = 0; x < range; x += 3) {
      landscape->IsOnRoad(Vector3((static_cast<float>(x) + 0.5f) * grid, 0, (static_cast<float>(z) + 0.5f) * grid),
                          0.01f, 0.5f);
    }
  }

  QOStrStream out;
  SerializeBinStream writer(out);
  WorldFileSerializer(*landscape, "fuzz.wrp", limits).Serialize(writer);
  QIStrStream again;
  again.Init(out);
  SerializeBinStream rereader(again);
  WorldFileSerializer(*landscape, "fuzz.wrp", limits).Serialize(rereader);
  if (rereader.GetError() != LSOK) abort();
  return 0;
}

}  // namespace world_file_fuzz
