#include "landscape/world_file/world_file.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "core/diagnostics.h"
#include "core/strings/rstring.h"
#include "landscape/landscape.h"
#include "landscape/world_file/quad_tree_grid_codec.h"

namespace {

bool IsPowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

// Cell flags of files before version 19 kept the ground kind in the two low
// bits; the newer layout moves it up and spreads it over the flags.
uint16_t ConvertOldCellFlags(uint16_t flags) {
  static constexpr uint16_t kSpread[4] = {0, 0, 1, 3};
  return static_cast<uint16_t>(((flags & 3) << 5) | kSpread[flags & 3] | (flags & 0xFF9C));
}

template <typename Item>
void GridToTree(const CellGrid& grid, QuadTree<Item>& tree) {
  for (int z = 0; z < grid.height; ++z) {
    for (int x = 0; x < grid.width; ++x) tree.Set(x, z, static_cast<Item>(grid.At(x, z)));
  }
}

template <typename Item>
CellGrid TreeToGrid(const QuadTree<Item>& tree, int range) {
  CellGrid grid(range, range, sizeof(Item));
  for (int z = 0; z < range; ++z) {
    for (int x = 0; x < range; ++x) grid.At(x, z) = tree.Get(x, z);
  }
  return grid;
}

// The part of a path after its last backslash or a leading drive.
std::string FileNamePart(const std::string& path) {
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

// Reads a zero-terminated name of at most the longest length; texture
// names also end at 0xFF. False when the data ends first or the name is
// longer.
bool ReadName(SerializeBinStream& stream, bool endsAtFF, std::string& name) {
  name.clear();
  for (;;) {
    if (!stream.CountFits(1, 1)) return false;
    uint8_t byte = 0;
    stream.TransferBinary(&byte, 1);
    if (byte == 0 || (endsAtFF && byte == 0xFF)) return true;
    if (name.size() == WorldFileLimits::kMaxStringLength) return false;
    name.push_back(static_cast<char>(byte));
  }
}

}  // namespace

bool ParseTileTextureName(const std::string& name, TileTextureName& tile) {
  if (name.size() < 10 || name[0] != 'p' || name[1] != '_' || name[5] != '-' || name[9] != '_') return false;
  if (!Digits(name, 2, tile.tileX) || !Digits(name, 6, tile.tileZ)) return false;
  tile.underscores = 0;
  tile.letterN = 0;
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

bool WorldFileSerializer::Refuse(SerializeBinStream& stream, const std::string& what) {
  LstF("World file %s: %s", fileName_.c_str(), what.c_str());
  if (stream.GetError() == LSOK) stream.SetError(LSBadFile);
  return false;
}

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
  if (version < kWorldFileOldestVersion || version > kWorldFileVersion) {
    WarningMessageF("Bad version %d in landscape %s", version, fileName_.c_str());
    stream.SetError(LSStructure);
    return;
  }
  stream.SetUseLzo(version >= 23);

  int32_t ranges[4] = {};
  float landGrid = 0;
  if (!stream.CountFits(5, 4)) {
    Refuse(stream, "the data ends inside the grid sizes");
    return;
  }
  for (int32_t& range : ranges) stream.Transfer(range);
  stream.Transfer(landGrid);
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
  if (!std::isfinite(landGrid) || landGrid <= 0 || landGrid > WorldFileLimits::kMaxLandGrid) {
    Refuse(stream, "landGrid " + std::to_string(landGrid) + " is not above 0 and at most 1000 m");
    return;
  }
  landscape_._worldVersion = version;
  if (!landscape_.SetDimensions(land, land, terrain, terrain, landGrid)) return;
  landscape_.FlushCaches();
  Scenery& scenery = landscape_.GetScenery();
  std::string error;

  CellGrid cellFlags(land, land, 2);
  if (!ReadQuadTreeGrid(stream, cellFlags, error)) {
    Refuse(stream, "cell flags: " + error);
    return;
  }
  if (version < 19) {
    for (uint32_t& flags : cellFlags.cells) flags = ConvertOldCellFlags(static_cast<uint16_t>(flags));
  }
  GridToTree(cellFlags, scenery._cellFlags);

  CellGrid env(land, land, 1);
  if (!ReadQuadTreeGrid(stream, env, error)) {
    Refuse(stream, "environment values: " + error);
    return;
  }
  GridToTree(env, landscape_._envValues);

  int32_t mountCount = 0;
  stream.Transfer(mountCount);
  if (!stream.CountFits(mountCount, 12)) {
    Refuse(stream, "mount point count " + std::to_string(mountCount) + " exceeds the data");
    return;
  }
  landscape_._mountPoints.assign(static_cast<size_t>(mountCount), {});
  for (auto& point : landscape_._mountPoints) {
    for (float& coordinate : point) stream.Transfer(coordinate);
  }

  CellGrid texIndex(land, land, 2);
  if (!ReadQuadTreeGrid(stream, texIndex, error)) {
    Refuse(stream, "texture indexes: " + error);
    return;
  }

  const int32_t landCells = land * land;
  const int32_t terrainPoints = terrain * terrain;
  if (version <= 20) stream.SkipCompressed(2 * landCells, true);
  if (version >= 18) {
    stream.TransferBuffer(landscape_._terrainCellFlags.Data(), terrainPoints, true);
  }
  if (version >= 22) {
    stream.TransferBuffer(landscape_._cellLayer.Data(), terrainPoints, true);
  } else {
    landscape_._cellLayer.Fill(0);
  }
  std::vector<float> heights(static_cast<size_t>(terrainPoints));
  if (stream.GetError() == LSOK) stream.TransferBuffer(heights.data(), 4 * terrainPoints, true);
  if (stream.GetError() != LSOK) {
    Refuse(stream, "a terrain block does not decode or the data ends inside it");
    return;
  }
  for (int z = 0; z < terrain; ++z) {
    for (int x = 0; x < terrain; ++x) {
      const float height = heights[static_cast<size_t>(z) * terrain + x];
      if (!std::isfinite(height)) {
        Refuse(stream, "height at " + std::to_string(x) + "," + std::to_string(z) + " is not a number");
        return;
      }
      scenery.SetHeight(x, z, height);
    }
  }

  int32_t textureCount = 0;
  stream.Transfer(textureCount);
  if (!stream.CountFits(textureCount, 2)) {
    Refuse(stream, "texture count " + std::to_string(textureCount) + " exceeds the data");
    return;
  }
  std::vector<TerrainTextureEntry> names(static_cast<size_t>(textureCount));
  for (TerrainTextureEntry& entry : names) {
    uint8_t ignored = 0;
    if (!ReadName(stream, true, entry.name) || !stream.CountFits(1, 1)) {
      Refuse(stream, "a texture name is cut or longer than 1024 bytes");
      return;
    }
    stream.TransferBinary(&ignored, 1);
  }
  const std::vector<int> canonical = CanonicalTextureIndexes(names);
  scenery._textures.assign(names.size(), {});
  for (size_t i = 0; i < names.size(); ++i) {
    if (canonical[i] == static_cast<int>(i)) scenery._textures[i] = names[i];
  }
  for (int z = 0; z < land; ++z) {
    for (int x = 0; x < land; ++x) {
      const int index = static_cast<int16_t>(texIndex.At(x, z));
      if (index < 0 || index >= textureCount) {
        LstF("Bad land texture on %d,%d", x, z);
        scenery._texIndex.Set(x, z, 0);
        continue;
      }
      scenery._texIndex.Set(x, z, static_cast<uint16_t>(canonical[static_cast<size_t>(index)]));
    }
  }

  int32_t modelCount = 0;
  stream.Transfer(modelCount);
  if (!stream.CountFits(modelCount, 1)) {
    Refuse(stream, "model count " + std::to_string(modelCount) + " exceeds the data");
    return;
  }
  landscape_._modelNames.clear();
  for (int32_t i = 0; i < modelCount; ++i) {
    std::string name;
    if (!ReadName(stream, false, name)) {
      Refuse(stream, "a model name is cut or longer than 1024 bytes");
      return;
    }
    landscape_._modelNames.push_back(std::move(name));
  }
  if (stream.GetError() != LSOK) Refuse(stream, "the data ends inside the tables");
}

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
  if (version < 19) {
    // The older layout kept the ground kind in the two low bits, which the
    // reader spreads again.
    for (uint32_t& flags : cellFlags.cells) flags = ((flags >> 5) & 3) | (flags & 0xFF9C);
  }
  WriteQuadTreeGrid(stream, cellFlags);
  WriteQuadTreeGrid(stream, TreeToGrid(landscape_._envValues, land));
  int32_t mountCount = static_cast<int32_t>(landscape_._mountPoints.size());
  stream.Transfer(mountCount);
  for (auto& point : landscape_._mountPoints) {
    for (float& coordinate : point) stream.Transfer(coordinate);
  }
  WriteQuadTreeGrid(stream, TreeToGrid(scenery._texIndex, land));
  const int32_t landCells = land * land;
  const int32_t terrainPoints = terrain * terrain;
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
  for (const TerrainTextureEntry& entry : scenery._textures) {
    RString name(entry.name.c_str());
    stream.TransferString(name);
    uint8_t zero = 0;
    stream.TransferBinary(&zero, 1);
  }
  int32_t modelCount = static_cast<int32_t>(landscape_._modelNames.size());
  stream.Transfer(modelCount);
  for (const std::string& model : landscape_._modelNames) {
    RString name(model.c_str());
    stream.TransferString(name);
  }
}
