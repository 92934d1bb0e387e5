/*
 * Loads and saves a whole world through WorldFileSerializer, whose Serialize picks Read or Write
 * by the direction of the stream. Read checks the header and sizes first, then fills the landscape
 * block by block, and ends either by creating the objects of a source-form world or by indexing
 * where each cell's records lie. Write puts out the blocks in the same order under the same
 * version tests, so a change to one side needs its twin on the other. A refused read leaves an
 * error on the stream and may leave the landscape partly filled.
 */
#include "landscape/world_file/world_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/rstring.h"
#include "landscape/landscape.h"
#include "landscape/world_file/landscape_world_objects.h"
#include "landscape/world_file/object_area.h"
#include "landscape/world_file/quad_tree_grid_codec.h"
#include "landscape/world_file/world_file_names.h"

namespace {

bool IsPowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

// Cell flags of files before version 19 kept the ground kind in the two low
// bits; the newer layout moves it up and spreads it over the flags.
uint16_t ConvertOldCellFlags(uint16_t flags) {
  // Ground kind 2 becomes 2 << 5 plus the spread 1, so 0x0002 turns into 0x0041, and 0x0003 into
  // 0x0063. The mask 0xFF9C clears bits 0, 1, 5 and 6, so whatever the old flags held in bits 5
  // and 6 is dropped.
  static constexpr uint16_t kSpread[4] = {0, 0, 1, 3};
  return static_cast<uint16_t>(((flags & 3) << 5) | kSpread[flags & 3] | (flags & 0xFF9C));
}

template <typename Item>
void GridToTree(const CellGrid& grid, QuadTree<Item>& tree) {
  for (int z = 0; z < grid.height; ++z) {
    for (int x = 0; x < grid.width; ++x) tree.Set(x, z, static_cast<Item>(grid.At(x, z)));
  }
}

// Widens [lowest, highest] to hold every height; false when one is not a
// number or infinite (all exponent bits set). Four heights at a time where
// the processor has the vector operations: the scalar loop waits on one
// running minimum, maximum and flag per height.
bool HeightRange(const float* heights, int32_t count, float& lowest, float& highest) {
  int32_t i = 0;
  uint32_t nonFinite = 0;
  constexpr uint32_t kExponent = 0x7F800000u;
#if defined(__SSE2__)
  // The lanes start from the caller's range, so too few heights for one round leave it as it was.
  __m128 low = _mm_set1_ps(lowest);
  __m128 high = _mm_set1_ps(highest);
  __m128i full = _mm_setzero_si128();
  const __m128i exponent = _mm_set1_epi32(static_cast<int>(kExponent));
  for (; i + 4 <= count; i += 4) {
    const __m128 h = _mm_loadu_ps(heights + i);
    low = _mm_min_ps(low, h);
    high = _mm_max_ps(high, h);
    // A lane turns to all ones when its exponent bits are all set, as in 0x7F800000 (infinity) but
    // not in 0x3F800000 (1.0), and the OR keeps it so for the rest of the loop.
    full = _mm_or_si128(full, _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(h), exponent), exponent));
  }
  float lanes[4];
  _mm_storeu_ps(lanes, low);
  for (const float lane : lanes) lowest = std::min(lowest, lane);
  _mm_storeu_ps(lanes, high);
  for (const float lane : lanes) highest = std::max(highest, lane);
  nonFinite = static_cast<uint32_t>(_mm_movemask_epi8(full));
#endif
  // Takes the last one to three heights, or the whole array where there are no vector operations.
  for (; i < count; ++i) {
    const float height = heights[i];
    uint32_t bits;
    std::memcpy(&bits, &height, sizeof bits);
    nonFinite |= static_cast<uint32_t>((bits & kExponent) == kExponent);
    lowest = std::min(lowest, height);
    highest = std::max(highest, height);
  }
  return nonFinite == 0;
}

template <typename Item>
CellGrid TreeToGrid(const QuadTree<Item>& tree, int range) {
  // The stored cell width follows the tree's item type, while Read names its widths itself; the
  // two have to agree.
  CellGrid grid(range, range, sizeof(Item));
  for (int z = 0; z < range; ++z) {
    for (int x = 0; x < range; ++x) grid.At(x, z) = tree.Get(x, z);
  }
  return grid;
}

// The part of a path after its last backslash or a leading drive.
std::string FileNamePart(const std::string& path) {
  // The backslash is looked for first: c:\a\b gives b through it, and c:b, which has none, gives b
  // through the drive test.
  const size_t slash = path.rfind('\\');
  if (slash != std::string::npos) return path.substr(slash + 1);
  if (path.size() >= 2 && path[1] == ':') return path.substr(2);
  return path;
}

bool Digits(const std::string& text, size_t at, int& value) {
  value = 0;
  for (size_t i = at; i < at + 3; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Each entry's canonical index: the last entry of its tile without an n in
// its suffix, or itself.
std::vector<int> CanonicalTextureIndexes(const std::vector<TerrainTextureEntry>& textures) {
  std::vector<int> canonical(textures.size());
  std::vector<TileTextureName> tiles(textures.size());
  std::vector<bool> parsed(textures.size());
  // Later entries overwrite earlier ones here, so the last plain one wins. A second pass is needed
  // because it may come after those it stands for: with an n name at 0 and plain names at 1 and 2
  // of one tile, all three get 2.
  std::map<std::pair<int, int>, int> lastPlain;
  for (size_t i = 0; i < textures.size(); ++i) {
    canonical[i] = static_cast<int>(i);
    parsed[i] = ParseTileTextureName(FileNamePart(textures[i].name), tiles[i]);
    if (parsed[i] && tiles[i].letterN == 0) lastPlain[{tiles[i].tileX, tiles[i].tileZ}] = static_cast<int>(i);
  }
  for (size_t i = 0; i < textures.size(); ++i) {
    if (!parsed[i]) continue;
    const auto found = lastPlain.find({tiles[i].tileX, tiles[i].tileZ});
    if (found != lastPlain.end()) canonical[i] = found->second;
  }
  return canonical;
}

}  // namespace

bool ParseTileTextureName(const std::string& name, TileTextureName& tile) {
  // The form is p_ddd-ddd_ and then a suffix. The length test comes first, so that the fixed
  // positions up to 9 exist.
  if (name.size() < 10 || name[0] != 'p' || name[1] != '_' || name[5] != '-' || name[9] != '_') return false;
  if (!Digits(name, 2, tile.tileX) || !Digits(name, 6, tile.tileZ)) return false;
  tile.underscores = 0;
  tile.letterN = 0;
  // Counting starts at the underscore at 9 and stops at the first dot: p_012-034_n_x.paa has two
  // underscores and one n.
  for (size_t i = 9; i < name.size() && name[i] != '.'; ++i) {
    tile.underscores += name[i] == '_';
    tile.letterN += name[i] == 'n';
  }
  return true;
}

void WorldFileSerializer::Serialize(SerializeBinStream& stream, int32_t writeVersion) {
  if (stream.IsLoading()) {
    Read(stream);
  } else {
    Write(stream, writeVersion);
  }
}

// Logs the reason and returns false, so a bool method can return the call itself. An error already
// on the stream is kept; LSBadFile is set when there is none.
bool WorldFileSerializer::Refuse(SerializeBinStream& stream, const std::string& what) {
  LstF("World file %s: %s", fileName_.c_str(), what.c_str());
  if (stream.GetError() == LSOK) stream.SetError(LSBadFile);
  return false;
}

// Data that is too short or has another magic ends with LSNoFile, an unknown version with
// LSStructure, and what Refuse rejects later with LSBadFile or the stream's earlier error.
void WorldFileSerializer::Read(SerializeBinStream& stream) {
  int32_t magic = 0;
  if (!stream.CountFits(2, 4)) {
    stream.SetError(LSNoFile);
    return;
  }
  stream.Transfer(magic);
  if (magic != kWorldFileMagic) {
    stream.SetError(LSNoFile);
    return;
  }
  int32_t version = 0;
  stream.Transfer(version);
  if (version != kWorldFileSourceVersion && (version < kWorldFileOldestVersion || version > kWorldFileVersion)) {
    WarningMessageF("Bad version %d in landscape %s", version, fileName_.c_str());
    stream.SetError(LSStructure);
    return;
  }
  // Has to be set before the first compressed block is read; Write applies the same limit of 23.
  stream.SetUseLzo(version >= 23);

  const bool source = version == kWorldFileSourceVersion;
  int32_t ranges[4] = {};
  float landGrid = 0;
  if (!stream.CountFits(source ? 4 : 5, 4)) {
    Refuse(stream, "the data ends inside the grid sizes");
    return;
  }
  for (int32_t& range : ranges) stream.Transfer(range);
  if (source) {
    // A world in source form takes its cell size from its class.
    const ParamEntryPtr entry = worldClass_ != nullptr ? worldClass_->FindEntry("LandGrid") : ParamEntryPtr();
    landGrid = entry ? entry->GetFloat() : kSourceLandGrid;
  } else {
    stream.Transfer(landGrid);
  }
  const int32_t land = ranges[0];
  const int32_t terrain = ranges[2];
  if (ranges[0] != ranges[1] || !IsPowerOfTwo(land) || land > limits_.maxLandRange) {
    Refuse(stream, "land grid " + std::to_string(ranges[0]) + "x" + std::to_string(ranges[1]) +
                       " is not a square power of two up to " + std::to_string(limits_.maxLandRange));
    return;
  }
  if (ranges[2] != ranges[3] || !IsPowerOfTwo(terrain) || terrain > limits_.maxTerrainRange || terrain < land ||
      terrain / land > WorldFileLimits::kMaxTerrainPerLand) {
    Refuse(stream, "terrain grid " + std::to_string(ranges[2]) + "x" + std::to_string(ranges[3]) +
                       " is not a square power of two from 1 to 64 times the land grid, up to " +
                       std::to_string(limits_.maxTerrainRange));
    return;
  }
  // NaN is neither below nor above the bounds and would pass them, so it needs the test of its
  // own.
  if (!std::isfinite(landGrid) || landGrid < WorldFileLimits::kMinLandGrid || landGrid > WorldFileLimits::kMaxLandGrid) {
    Refuse(stream, "landGrid " + std::to_string(landGrid) + " is not from 1 to 1000 m");
    return;
  }
  // Only a header that reads and sizes that fit change the Landscape.
  landscape_.InitWorld(worldClass_);
  landscape_._worldVersion = version;
  if (!landscape_.SetDimensions(land, land, terrain, terrain, landGrid)) return;
  // The new size emptied the grid the World's entities went back into.
  landscape_.RefileWorldEntities();
  landscape_.FlushCaches();
  Scenery& scenery = landscape_.GetScenery();
  std::string error;
  const auto advance = [&] {
    if (const QIStream* const in = stream.GetLoadStream()) landscape_.AdvanceLoadProgress(in->Tell());
  };

  CellGrid cellFlags(land, land, 2);
  if (source) {
    // 32 bits a cell, whose bit 3 has no place in the newer layout: the
    // bits above it move down.
    std::vector<int32_t> wide(static_cast<size_t>(land) * static_cast<size_t>(land));
    stream.TransferBuffer(wide.data(), 4 * land * land, true);
    for (size_t i = 0; i < wide.size(); ++i) {
      const uint32_t u = static_cast<uint32_t>(wide[i]);
      // Bits 0 to 2 stay, and those from 4 up move down one: 0x23 keeps its 3 and its 0x20 becomes
      // 0x10, giving 0x13.
      cellFlags.cells[i] = static_cast<uint16_t>(((u >> 1) & 0x7FFFFFF8u) | (u & 7u));
    }
  } else if (!ReadQuadTreeGrid(stream, cellFlags, error)) {
    Refuse(stream, "cell flags: " + error);
    return;
  }
  if (version < 19) {
    for (uint32_t& flags : cellFlags.cells) flags = ConvertOldCellFlags(static_cast<uint16_t>(flags));
  }
  GridToTree(cellFlags, scenery._cellFlags);

  CellGrid env(land, land, 1);
  if (source) {
    std::vector<uint8_t> bytes(static_cast<size_t>(land) * static_cast<size_t>(land));
    stream.TransferBuffer(bytes.data(), land * land, true);
    for (size_t i = 0; i < bytes.size(); ++i) env.cells[i] = bytes[i];
  } else if (!ReadQuadTreeGrid(stream, env, error)) {
    Refuse(stream, "environment values: " + error);
    return;
  }
  GridToTree(env, landscape_._envValues);
  advance();

  int32_t mountCount = 0;
  stream.Transfer(mountCount);
  if (!stream.CountFits(mountCount, 12)) {
    Refuse(stream, "mount point count " + std::to_string(mountCount) + " exceeds the data");
    return;
  }
  // The file's tops replace the mounts already listed, which would otherwise stand beside them;
  // other locations stay.
  std::erase_if(landscape_._locations,
                [](const LocationRecord& location) { return location.drawStyle == LocationDrawStyle::kMount; });
  for (int32_t i = 0; i < mountCount; ++i) {
    Vector3 top;
    stream.Transfer(top.x);
    stream.Transfer(top.y);
    stream.Transfer(top.z);
    landscape_._locations.push_back(MountLocation(top));
  }
  // The stored tops are locations like the world's own.
  if (mountCount > 0) landscape_.ComputeLocationIsolation();
  // Needed even without a stored top, since the erase above may have moved records.
  landscape_.RebuildLocationIndex();
  advance();

  // Kept aside until the texture names are read, which decide whether an index is valid and which
  // entry it stands for.
  CellGrid texIndex(land, land, 2);
  if (source) {
    std::vector<int16_t> indexes(static_cast<size_t>(land) * static_cast<size_t>(land));
    stream.TransferBuffer(indexes.data(), 2 * land * land, true);
    for (size_t i = 0; i < indexes.size(); ++i) texIndex.cells[i] = static_cast<uint16_t>(indexes[i]);
  } else if (!ReadQuadTreeGrid(stream, texIndex, error)) {
    Refuse(stream, "texture indexes: " + error);
    return;
  }
  advance();

  const int32_t landCells = land * land;
  const int32_t terrainPoints = terrain * terrain;
  // This block is passed over to reach the next one: 4 bytes a cell in source form, 2 up to
  // version 20, and no block at all after that.
  if (source) {
    stream.SkipCompressed(4 * landCells, true);
  } else if (version <= 20) {
    stream.SkipCompressed(2 * landCells, true);
  }
  advance();
  if (version >= 18) {
    stream.TransferBuffer(landscape_._terrainCellFlags.Data(), terrainPoints, true);
  }
  advance();
  if (version >= 22) {
    stream.TransferBuffer(landscape_._cellLayer.Data(), terrainPoints, true);
  } else {
    landscape_._cellLayer.Fill(0);
  }
  advance();
  // The heights go straight into the terrain, checked in one pass after.
  float* const heights = scenery._heights.Data();
  if (stream.GetError() == LSOK) stream.TransferBuffer(heights, 4 * terrainPoints, true);
  // An error from any block since the grid sizes shows up here. The heights may then be half
  // written, which is why they are cleared before returning.
  if (stream.GetError() != LSOK) {
    Refuse(stream, "a terrain block does not decode or the data ends inside it");
    scenery.ClearHeights();
    return;
  }
  // Starting at 0 keeps 0 inside the range: heights from 12 to 80 give 0 to 80.
  float lowest = 0;
  float highest = 0;
  const bool finite = HeightRange(heights, terrainPoints, lowest, highest);
  if (!finite) {
    // Looks for the first bad height for the log. Rows run by z, so with terrain 1024 height
    // number 2050 is at 2,2.
    for (int32_t i = 0; i < terrainPoints; ++i) {
      if (std::isfinite(heights[i])) continue;
      Refuse(stream, "height at " + std::to_string(i % terrain) + "," + std::to_string(i / terrain) +
                         " is not a number");
      break;
    }
    scenery.ClearHeights();
    return;
  }
  scenery._minHeight = lowest;
  scenery._maxHeight = highest;
  // The heights went into the array directly, so what is built from them has to be made again.
  scenery.RebuildHeightBlocks();
  advance();

  int32_t textureCount = 0;
  stream.Transfer(textureCount);
  if (!stream.CountFits(textureCount, 2)) {
    Refuse(stream, "texture count " + std::to_string(textureCount) + " exceeds the data");
    return;
  }
  std::vector<TerrainTextureEntry> names(static_cast<size_t>(textureCount));
  for (TerrainTextureEntry& entry : names) {
    uint8_t ignored = 0;
    if (!ReadWorldFileName(stream, true, WorldFileLimits::kMaxStringLength, entry.name) || !stream.CountFits(1, 1)) {
      Refuse(stream, "a texture name is cut or longer than 1024 bytes");
      return;
    }
    stream.TransferBinary(&ignored, 1);
  }
  const std::vector<int> canonical = CanonicalTextureIndexes(names);
  // The textures' files are asked for first, so that the file server reads
  // them while the entries are made.
  for (size_t i = 0; i < names.size(); ++i) {
    if (canonical[i] == static_cast<int>(i)) landscape_.PreloadFile(names[i].name.c_str());
  }
  // Entries that another stands for keep an empty slot. Closing the gaps would shift the indexes
  // of the entries behind them.
  scenery._textures.assign(names.size(), {});
  for (size_t i = 0; i < names.size(); ++i) {
    if (canonical[i] == static_cast<int>(i)) landscape_.SetTerrainTexture(static_cast<int>(i), names[i].name);
  }
  for (int z = 0; z < land; ++z) {
    for (int x = 0; x < land; ++x) {
      // Read as signed, so 0xFFFF is -1 and refused. A bad index gives the cell texture 0 and the
      // load goes on.
      const int index = static_cast<int16_t>(texIndex.At(x, z));
      if (index < 0 || index >= textureCount) {
        LstF("Bad land texture on %d,%d", x, z);
        scenery._texIndex.Set(x, z, 0);
        continue;
      }
      scenery._texIndex.Set(x, z, static_cast<uint16_t>(canonical[static_cast<size_t>(index)]));
    }
  }
  landscape_.ApplyOutsideTerrain(worldClass_);
  scenery.RebuildOutsideData();

  int32_t modelCount = 0;
  stream.Transfer(modelCount);
  if (!stream.CountFits(modelCount, 1)) {
    Refuse(stream, "model count " + std::to_string(modelCount) + " exceeds the data");
    return;
  }
  landscape_._modelNames.clear();
  // Order and count are kept exactly, because object records name their model by its position in
  // this list.
  for (int32_t i = 0; i < modelCount; ++i) {
    std::string name;
    if (!ReadWorldFileName(stream, false, WorldFileLimits::kMaxStringLength, name)) {
      Refuse(stream, "a model name is cut or longer than 1024 bytes");
      return;
    }
    landscape_._modelNames.push_back(std::move(name));
  }
  if (stream.GetError() != LSOK) {
    Refuse(stream, "the data ends inside the tables");
    return;
  }
  if (source) {
    ReadSourceObjects(stream);
    return;
  }
  if (!ReadTypedPlacements(stream)) return;
  ReadObjectArea(stream, version);
}

// Creates each object as its record is read, so indexes and on-demand loading left by an earlier
// world are switched off first. A record is 56 bytes: id, model index and twelve floats.
void WorldFileSerializer::ReadSourceObjects(SerializeBinStream& stream) {
  landscape_._typedPlacements.clear();
  landscape_._objectIndex = nullptr;
  landscape_._mapObjectIndex = nullptr;
  landscape_._objectsOnDemand = false;
  int32_t highest = -1;
  int badModels = 0;
  // Records until a negative id, the end of the data or a read error.
  while (stream.CountFits(1, 4)) {
    int32_t fileId = 0;
    stream.Transfer(fileId);
    if (fileId < 0 || !stream.CountFits(1, 4 + 48)) break;
    int32_t modelIndex = 0;
    stream.Transfer(modelIndex);
    float values[12];
    for (float& value : values) stream.Transfer(value);
    if (stream.GetError() != LSOK) break;
    // The record has been read in full, so it can be skipped. It is counted for one log line at
    // the end and does not raise the highest id.
    if (modelIndex < 0 || static_cast<size_t>(modelIndex) >= landscape_._modelNames.size() ||
        !IsDataRootName(landscape_._modelNames[static_cast<size_t>(modelIndex)])) {
      ++badModels;
      continue;
    }
    Matrix4 transform;
    for (int column = 0; column < 3; ++column) {
      transform.orientation.SetColumn(column, Vector3(values[3 * column], values[3 * column + 1], values[3 * column + 2]));
    }
    transform.position = Vector3(values[9], values[10], values[11]);
    landscape_.CreateWorldObject(fileId, landscape_._modelNames[static_cast<size_t>(modelIndex)].c_str(), transform,
                                 true);
    highest = std::max(highest, fileId);
  }
  if (badModels > 0) {
    LstF("World file %s: %d objects name no model of the file, or one outside the data root", fileName_.c_str(),
         badModels);
  }
  landscape_._maxWorldObjectId = highest;
  landscape_._lastObjectId = highest;
  landscape_.CheckDoubleIds();
  // This form holds no road block, so the network comes from the objects, which must all have been
  // made by now.
  landscape_.RebuildRoadNetFromObjects();
  landscape_.ComputeEnvironment();
  landscape_.BuildMapObjectsFromObjects();
}

bool WorldFileSerializer::ReadTypedPlacements(SerializeBinStream& stream) {
  int32_t count = 0;
  stream.Transfer(count);
  // Two empty names, the position and the id.
  if (!stream.CountFits(count, 2 + 12 + 8)) return Refuse(stream, "typed placement count " + std::to_string(count) + " exceeds the data");
  landscape_._typedPlacements.assign(static_cast<size_t>(count), {});
  for (TypedObjectPlacement& placement : landscape_._typedPlacements) {
    if (!ReadWorldFileName(stream, false, WorldFileLimits::kMaxStringLength, placement.className) ||
        !ReadWorldFileName(stream, false, WorldFileLimits::kMaxStringLength, placement.modelName) ||
        !stream.CountFits(1, 12 + 8)) {
      return Refuse(stream, "a typed placement is cut or its name longer than 1024 bytes");
    }
    stream.Transfer(placement.position.x);
    stream.Transfer(placement.position.y);
    stream.Transfer(placement.position.z);
    stream.Transfer(placement.objectId);
  }
  return true;
}

namespace {

// Makes a grid of stored offsets absolute and checks them: each start -1 or
// from the base up to the end, never below an earlier cell's in quad-tree
// order. False with what is wrong.
bool AbsoluteStarts(const CellGrid& stored, int64_t base, int64_t end, Array2D<int32_t>& starts,
                    std::string& error) {
  // Cells are taken in the order their records are written. With base 1000 and end 1600, offsets
  // 0, -1, 120 and 60 give 1000, -1, 1120 and then a fault, as 1060 lies below 1120. Equal starts
  // are allowed: a cell without bytes shares the start of the next.
  starts.Dim(stored.width, stored.height);
  int64_t previous = base;
  // The first cell at fault; its message is built after the walk, so the
  // per-cell step stays small enough to be inlined into it.
  int badX = -1;
  int badZ = -1;
  int32_t badOffset = 0;
  ForEachCellInQuadTreeOrder(stored.width, stored.height, [&](int x, int z) {
    const int32_t offset = static_cast<int32_t>(stored.At(x, z));
    if (offset == -1) {
      starts(x, z) = -1;
      return;
    }
    // Summed in 64 bits, so a large offset can't wrap round and seem to lie inside the range.
    const int64_t start = base + offset;
    if (offset < 0 || start < previous || start > end) [[unlikely]] {
      if (badX < 0) {
        badX = x;
        badZ = z;
        badOffset = offset;
      }
      return;
    }
    previous = start;
    starts(x, z) = static_cast<int32_t>(start);
  });
  if (badX < 0) return true;
  error = "offset " + std::to_string(badOffset) + " of cell " + std::to_string(badX) + "," + std::to_string(badZ) +
          " is out of order or outside the records";
  return false;
}

}  // namespace

// Reads the offsets, cell flags, road block and sizes, and works out absolute positions for the
// records behind the road block: object records first, then map-object records. The road net and
// both indexes are built in locals and handed over at the end, after the last check.
void WorldFileSerializer::ReadObjectArea(SerializeBinStream& stream, int32_t version) {
  const Scenery& scenery = landscape_.GetScenery();
  const int32_t land = scenery._landRange;
  const int32_t terrain = scenery._terrainRange;
  std::string error;
  CellGrid objectOffsets(land, land, 4);
  if (!ReadQuadTreeGrid(stream, objectOffsets, error)) {
    Refuse(stream, "object offsets: " + error);
    return;
  }
  int32_t objectsEnd = 0;
  stream.Transfer(objectsEnd);
  CellGrid mapOffsets(land, land, 4);
  if (!ReadQuadTreeGrid(stream, mapOffsets, error)) {
    Refuse(stream, "map-object offsets: " + error);
    return;
  }
  int32_t mapSize = 0;
  stream.Transfer(mapSize);
  landscape_._objectCellFlags.Dim(land, land);
  stream.TransferBuffer(landscape_._objectCellFlags.Data(), land * land, true);
  landscape_._skippedGridPosition = stream.ReportFileNotReadable();
  // A compressed block is skipped by decoding it; the clutter mask, a
  // terrain-sized working grid set again below, takes the bytes.
  stream.TransferBuffer(landscape_._clutterMask.Data(), terrain * terrain, true);
  landscape_._clutterMask.Fill(0);
  int32_t maxFileId = -1;
  int32_t roadSize = 0;
  stream.Transfer(maxFileId);
  stream.Transfer(roadSize);
  if (stream.GetError() != LSOK) {
    Refuse(stream, "the data ends inside the object area, or a block of it does not decode");
    return;
  }
  // ReportFileNotReadable serves as the read position here; the block's end is measured against it
  // below.
  const int64_t roadStart = stream.ReportFileNotReadable();
  if (roadSize < 0 || !stream.CountFits(roadSize, 1)) {
    Refuse(stream, "road block size " + std::to_string(roadSize) + " exceeds the data");
    return;
  }
  auto roads = std::make_unique<RoadNet>(land);
  landscape_._roadNetFromObjects = false;
  if (!roads->Serialize(stream, version, WorldFileLimits::kMaxStringLength, error)) {
    // Where RefusedEnds is false the whole read fails; otherwise just the network is given up, and
    // a fresh one replaces the half-read one.
    if (!roads->RefusedEnds()) {
      Refuse(stream, "road block: " + error);
      return;
    }
    // The block's size is known: the rest of the file stays readable, and
    // the road objects give the network once the cells are there.
    LstF("World file %s: road block refused, %s; the roads are joined from their objects", fileName_.c_str(),
         error.c_str());
    stream.SeekG(static_cast<int32_t>(roadStart + roadSize));
    roads = std::make_unique<RoadNet>(land);
    landscape_._roadNetFromObjects = true;
  }
  // The records are counted from this spot, so a block that ended elsewhere would leave the
  // computed starts in doubt.
  if (stream.ReportFileNotReadable() != roadStart + roadSize) {
    Refuse(stream, "the road block does not end where its size says");
    return;
  }
  const int64_t recordsStart = roadStart + roadSize;
  const int64_t fileSize = stream.GetLoadStream()->GetDataSize();
  // A negative objectsEnd means the file gives no end. It becomes -1, passes the file size test,
  // and leaves the object index null and on-demand loading off.
  const int64_t recordsEnd = objectsEnd < 0 ? -1 : recordsStart + objectsEnd;
  if (recordsEnd > fileSize) {
    Refuse(stream, "objects end " + std::to_string(objectsEnd) + " lies outside the file");
    return;
  }
  Ref<ObjectRectIndex> objectIndex;
  Array2D<int32_t> starts;
  if (recordsEnd >= 0) {
    if (!AbsoluteStarts(objectOffsets, recordsStart, recordsEnd, starts, error)) {
      Refuse(stream, "object " + error);
      return;
    }
    objectIndex = new ObjectRectIndex;
    objectIndex->SetStarts(std::move(starts), static_cast<int32_t>(recordsEnd));
  }
  // With records from 5000 and an objects end of 600 the map objects begin at 5600; without an end
  // they begin at 5000.
  const int64_t mapStart = std::max(recordsEnd, recordsStart);
  const int64_t mapEnd = mapStart + mapSize;
  if (mapSize < 0 || mapEnd > fileSize) {
    Refuse(stream, "map-object area size " + std::to_string(mapSize) + " lies outside the file");
    return;
  }
  auto mapIndex = Ref<MapObjectRectIndex>(new MapObjectRectIndex);
  // starts was moved from if an object index was made; AbsoluteStarts sizes it anew before using
  // it.
  if (!AbsoluteStarts(mapOffsets, mapStart, mapEnd, starts, error)) {
    Refuse(stream, "map-object " + error);
    return;
  }
  mapIndex->SetStarts(std::move(starts), static_cast<int32_t>(mapEnd));

  landscape_._roadNet = std::move(roads);
  landscape_._maxWorldObjectId = maxFileId;
  landscape_._lastObjectId = maxFileId;
  landscape_._mapObjectIndex = mapIndex;
  // Without an end the cells are not loaded from the file on demand.
  landscape_._objectIndex = objectIndex;
  landscape_._objectsOnDemand = recordsEnd >= 0;
}

// Mirrors Read for the versioned form; there is no branch for source form. Saving also changes the
// landscape: model names are added, and the typed placements may be collected afresh.
void WorldFileSerializer::Write(SerializeBinStream& stream, int32_t version) {
  Scenery& scenery = landscape_.GetScenery();
  int32_t magic = kWorldFileMagic;
  stream.Transfer(magic);
  stream.Transfer(version);
  stream.SetUseLzo(version >= 23);
  int32_t land = scenery._landRange;
  int32_t terrain = scenery._terrainRange;
  for (int32_t* range : {&land, &land, &terrain, &terrain}) stream.Transfer(*range);
  float landGrid = scenery._landGrid;
  stream.Transfer(landGrid);

  CellGrid cellFlags = TreeToGrid(scenery._cellFlags, land);
  // Undoes ConvertOldCellFlags: 0x0041 has 2 in bits 5 and 6 and becomes 0x0002. The mask removes
  // the spread bits along with bits 5 and 6.
  if (version < 19) {
    // The older layout kept the ground kind in the two low bits, which the
    // reader spreads again.
    for (uint32_t& flags : cellFlags.cells) flags = ((flags >> 5) & 3) | (flags & 0xFF9C);
  }
  WriteQuadTreeGrid(stream, cellFlags);
  WriteQuadTreeGrid(stream, TreeToGrid(landscape_._envValues, land));
  std::vector<Vector3> mounts;
  for (const LocationRecord& location : landscape_._locations) {
    if (location.drawStyle == LocationDrawStyle::kMount) mounts.push_back(location.position);
  }
  // Highest first; tops of equal height keep their order in the locations, so the same list is
  // always written the same way.
  std::stable_sort(mounts.begin(), mounts.end(), [](const Vector3& a, const Vector3& b) { return a.y > b.y; });
  int32_t mountCount = static_cast<int32_t>(mounts.size());
  stream.Transfer(mountCount);
  for (Vector3& top : mounts) {
    stream.Transfer(top.x);
    stream.Transfer(top.y);
    stream.Transfer(top.z);
  }
  WriteQuadTreeGrid(stream, TreeToGrid(scenery._texIndex, land));
  const int32_t landCells = land * land;
  const int32_t terrainPoints = terrain * terrain;
  // Zeros stand in for the block that Read passes over; for land 256 that is 131072 bytes before
  // encoding.
  if (version <= 20) {
    std::vector<uint8_t> discarded(static_cast<size_t>(2 * landCells));
    stream.TransferBuffer(discarded.data(), 2 * landCells, true);
  }
  if (version >= 18) stream.TransferBuffer(landscape_._terrainCellFlags.Data(), terrainPoints, true);
  if (version >= 22) stream.TransferBuffer(landscape_._cellLayer.Data(), terrainPoints, true);
  std::vector<float> heights(scenery._heights.Items());
  stream.TransferBuffer(heights.data(), 4 * terrainPoints, true);

  int32_t textureCount = static_cast<int32_t>(scenery._textures.size());
  stream.Transfer(textureCount);
  // Empty slots are written too, since the land cells' indexes count them.
  for (const TerrainTextureEntry& entry : scenery._textures) {
    RString name(entry.name.c_str());
    stream.TransferString(name);
    uint8_t zero = 0;
    stream.TransferBinary(&zero, 1);
  }
  const NoWorldObjects none;
  const LandscapeWorldObjects own(landscape_);
  // A source in objects_ comes first, then the landscape's own objects if landscapeObjects_ is
  // set. Null means the objects are not known, which differs from a source that has none:
  // WriteObjectArea then keeps the highest id.
  writing_ = objects_ != nullptr ? objects_ : landscapeObjects_ ? &own : nullptr;
  const ObjectCells cells = CollectObjectCells(writing_ != nullptr ? *writing_ : none, land);
  if (collectPlacements_) landscape_._typedPlacements = CollectTypedPlacements(cells, vehicleClasses_);
  for (const ObjectCell& cell : cells.cells) {
    for (const WorldObject& object : cell.objects) {
      // New names go at the end, so the positions of names already listed hold. The list has to be
      // complete before it is written, since the records come later in the file.
      if (std::find(landscape_._modelNames.begin(), landscape_._modelNames.end(), object.modelName) ==
          landscape_._modelNames.end()) {
        landscape_._modelNames.push_back(object.modelName);
      }
    }
  }
  int32_t modelCount = static_cast<int32_t>(landscape_._modelNames.size());
  stream.Transfer(modelCount);
  for (const std::string& model : landscape_._modelNames) WriteWorldFileName(stream, model);

  int32_t placementCount = static_cast<int32_t>(landscape_._typedPlacements.size());
  stream.Transfer(placementCount);
  for (TypedObjectPlacement placement : landscape_._typedPlacements) {
    WriteWorldFileName(stream, placement.className);
    WriteWorldFileName(stream, placement.modelName);
    stream.Transfer(placement.position.x);
    stream.Transfer(placement.position.y);
    stream.Transfer(placement.position.z);
    stream.Transfer(placement.objectId);
  }
  WriteObjectArea(stream, version, cells);
  // The local source own ends with this call, so the pointer must not outlive it.
  writing_ = nullptr;
}

// The offsets stand ahead of the records in the file, so the records are gone through twice: the
// first call, without a stream, fills layout with starts, end and flags, and the second writes
// them.
void WorldFileSerializer::WriteObjectArea(SerializeBinStream& stream, int32_t version, const ObjectCells& cells) {
  const Scenery& scenery = landscape_.GetScenery();
  const int32_t land = scenery._landRange;
  const int32_t terrain = scenery._terrainRange;
  ObjectAreaLayout layout(land);
  const int64_t keptMaxId = landscape_._maxWorldObjectId;
  landscape_.WriteObjectRecords(nullptr, cells, layout);
  // Without a source the objects are not known here: the highest id stays.
  if (writing_ == nullptr) landscape_._maxWorldObjectId = keptMaxId;

  // The map objects, cell after cell in quad-tree order.
  const NoWorldObjects none;
  const WorldObjectSource& source = writing_ != nullptr ? *writing_ : none;
  CellGrid mapOffsets(land, land, 4);
  std::vector<uint8_t> mapBytes;
  ForEachCellInQuadTreeOrder(land, land, [&](int x, int z) {
    // The start is taken before the bytes are added. Cells of 10, 0 and 6 bytes get 0, 10 and 10,
    // which AbsoluteStarts accepts as equal starts.
    mapOffsets.At(x, z) = static_cast<uint32_t>(mapBytes.size());
    const std::vector<uint8_t> bytes = source.CellMapObjects(x, z);
    mapBytes.insert(mapBytes.end(), bytes.begin(), bytes.end());
  });
  CellGrid objectOffsets(land, land, 4);
  for (int z = 0; z < land; ++z) {
    // A start of -1 goes out as 0xFFFFFFFF, which AbsoluteStarts turns back into -1.
    for (int x = 0; x < land; ++x) objectOffsets.At(x, z) = static_cast<uint32_t>(layout.starts(x, z));
  }
  WriteQuadTreeGrid(stream, objectOffsets);
  int32_t objectsEnd = layout.objectsEnd;
  stream.Transfer(objectsEnd);
  WriteQuadTreeGrid(stream, mapOffsets);
  int32_t mapSize = static_cast<int32_t>(mapBytes.size());
  stream.Transfer(mapSize);
  stream.TransferBuffer(layout.cellFlags.Data(), land * land, true);
  // Read decodes this grid just to get past it, so its content does not matter but its size does.
  std::vector<uint8_t> zeros(static_cast<size_t>(terrain) * static_cast<size_t>(terrain), 0);
  stream.TransferBuffer(zeros.data(), terrain * terrain, true);
  int32_t maxFileId = static_cast<int32_t>(landscape_._maxWorldObjectId);
  stream.Transfer(maxFileId);

  // The size stands before the block, so the roads are serialized into memory first. A landscape
  // without a net writes an empty one, so the block is there in either case.
  QOStrStream roadBytes;
  SerializeBinStream roadStream(roadBytes);
  std::string error;
  RoadNet empty(land);
  RoadNet& roads = landscape_._roadNet != nullptr ? *landscape_._roadNet : empty;
  roads.Serialize(roadStream, version, WorldFileLimits::kMaxStringLength, error);
  int32_t roadSize = static_cast<int32_t>(roadBytes.Tell());
  stream.Transfer(roadSize);
  stream.TransferBinary(const_cast<char*>(roadBytes.GetData()), roadSize);

  // Must get the same cells in the same order as the first pass, because the offsets and the end
  // are already written.
  landscape_.WriteObjectRecords(&stream, cells, layout);
  // Comes straight after the object records, where Read expects it from objectsEnd.
  stream.TransferBinary(mapBytes.data(), mapSize);
}
