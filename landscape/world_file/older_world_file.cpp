// Worlds of the older family (versions 2 to 8, "2WWQ" to "8WWQ"), read
// whole: the grid sizes, the heights, the texture index of every land cell,
// the texture names and the object records until the end of the data.
// Every size is checked against the limits of the world file and the bytes
// left before anything is sized.

#include "landscape/world_file/older_world_file.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "landscape/load_progress.h"
#include "landscape/world_file/world_file.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace older_world_file {

constexpr int kLoadFailed = 12;
// Textures of versions 2 to 5: a fixed table of 32-byte names.
constexpr int kFixedTextures = 512;
constexpr int kFixedTextureName = 32;
// Before version 8 a height is a signed 16-bit count of this step: a stored 1000 is 45 m, and the
// range is about -1474.6 to 1474.5 m.
constexpr float kHeightStep = 0.045f;
constexpr float kDefaultLandGrid = 50.0f;

// A power of two has one bit set, so taking 1 away and masking leaves nothing: 8 & 7 is 0, while
// 12 & 11 is 8. The test for more than 0 comes first because 0 would pass the mask.
bool IsPowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

// A zero-padded name of a fixed size.
std::string PaddedName(const char* bytes, size_t size) {
  return std::string(bytes, strnlen(bytes, size));
}

struct Header {
  int version = 0;
  int32_t landX = 0, landZ = 0, terrainX = 0, terrainZ = 0;
  float landGrid = kDefaultLandGrid;
};

// Versions 2 to 4 store no cell size, so it comes from the world's class, or is 50 m when there is
// no class or no entry. The value is not checked here; SizesFit does that for stored and
// configured sizes alike.
float WorldClassLandGrid(const ParamEntry* worldClass) {
  if (worldClass == nullptr) return kDefaultLandGrid;
  const ParamEntryPtr entry = worldClass->FindEntry("LandGrid");
  return entry ? entry->GetFloat() : kDefaultLandGrid;
}

// Runs before any grid is sized. The land size is proved positive first, because the terrain test
// divides by it: land 256 with terrain 1024 gives 4 terrain points to a land cell's side.
bool SizesFit(const Header& header, std::string& error) {
  const WorldFileLimits limits;
  if (header.landX != header.landZ || !IsPowerOfTwo(header.landX) || header.landX > limits.maxLandRange) {
    error = "land grid " + std::to_string(header.landX) + "x" + std::to_string(header.landZ) +
            " is not a square power of two up to " + std::to_string(limits.maxLandRange);
    return false;
  }
  if (header.terrainX != header.terrainZ || !IsPowerOfTwo(header.terrainX) ||
      header.terrainX > limits.maxTerrainRange || header.terrainX < header.landX ||
      header.terrainX / header.landX > WorldFileLimits::kMaxTerrainPerLand) {
    error = "terrain grid " + std::to_string(header.terrainX) + "x" + std::to_string(header.terrainZ) +
            " is not a square power of two from 1 to 64 times the land grid";
    return false;
  }
  if (!std::isfinite(header.landGrid) || header.landGrid < WorldFileLimits::kMinLandGrid ||
      header.landGrid > WorldFileLimits::kMaxLandGrid) {
    error = "landGrid " + std::to_string(header.landGrid) + " is not from 1 to 1000 m";
    return false;
  }
  return true;
}

// The twelve floats are three orientation columns and then the position, so column 1 is values 3
// to 5. The caller has checked that the 48 bytes are there.
Matrix4 ReadTransform(SerializeBinStream& stream) {
  float values[12];
  for (float& value : values) stream.Transfer(value);
  Matrix4 transform;
  for (int column = 0; column < 3; ++column) {
    transform.orientation.SetColumn(column,
                                    Vector3(values[3 * column], values[3 * column + 1], values[3 * column + 2]));
  }
  transform.position = Vector3(values[9], values[10], values[11]);
  return transform;
}

// The modification time of the file an engine path names: its separators and
// letter case resolved as the file layer opens it; nothing when the path is
// refused or the file is missing.
std::optional<int64_t> ModificationTimeOf(const std::string& enginePath) {
  const std::optional<std::string> disk = platform::DiskPaths().Resolve(enginePath);
  if (!disk) return std::nullopt;
  return platform::FileModificationTime(*disk);
}

}  // namespace older_world_file

int OlderWorldVersion(const char magic[4]) {
  if (magic[0] < '2' || magic[0] > '8' || magic[1] != 'W' || magic[2] != 'W' || magic[3] != 'Q') return 0;
  return magic[0] - '0';
}

// Follows the order of the data: magic, sizes, heights, texture indices, names, objects. The world
// before is cleared at the start, so a load that is refused later does not bring it back.
int Landscape::LoadWorldObjects(QIStream& in, const ParamEntry* worldClass, const char* binarizedPath) {
  using namespace older_world_file;
  const LoadProgressScope progress(in.GetDataSize());
  InitWorld(worldClass);
  FlushSegmentCache();
  _worldVersion = 0;
  // Nothing of a world read before: the objects are all made here.
  _modelNames.clear();
  _typedPlacements.clear();
  _objectIndex = nullptr;
  _mapObjectIndex = nullptr;
  _objectsOnDemand = false;
  in.Seek(0);
  SerializeBinStream stream(in);
  char magic[4] = {};
  if (!stream.CountFits(1, 4)) return kLoadFailed;
  stream.TransferBinary(magic, 4);
  Header header;
  header.version = OlderWorldVersion(magic);
  if (stream.GetError() != LSOK || header.version == 0) return kLoadFailed;
  in.Seek(0);
  stream.TransferBinary(magic, 4);
  // Up to version 4 one pair of sizes serves both land and terrain; from version 5 on the header
  // holds both pairs and the cell size, 20 bytes after the magic instead of 8.
  if (header.version <= 4) {
    if (!stream.CountFits(2, 4)) return kLoadFailed;
    stream.Transfer(header.landX);
    stream.Transfer(header.landZ);
    header.terrainX = header.landX;
    header.terrainZ = header.landZ;
    header.landGrid = WorldClassLandGrid(worldClass);
  } else {
    if (!stream.CountFits(5, 4)) return kLoadFailed;
    stream.Transfer(header.landX);
    stream.Transfer(header.landZ);
    stream.Transfer(header.terrainX);
    stream.Transfer(header.terrainZ);
    stream.Transfer(header.landGrid);
  }
  std::string error;
  if (!SizesFit(header, error)) {
    LstF("World file %s: %s", _worldName.c_str(), error.c_str());
    return kLoadFailed;
  }
  const int heightBytes = header.version == 8 ? 4 : 2;
  // The heights and the texture indices must be there before the grids are
  // sized for them.
  if (!stream.CountFits(header.terrainX * header.terrainZ, heightBytes) ||
      !stream.CountFits(header.landX * header.landZ, 2)) {
    LstF("World file %s: the data ends inside the heights or the texture indices", _worldName.c_str());
    return kLoadFailed;
  }
  if (!SetDimensions(header.landX, header.landZ, header.terrainX, header.terrainZ, header.landGrid)) {
    return kLoadFailed;
  }
  // Setting the dimensions empties the grid that the world's entities are filed in, so they are
  // filed again at once.
  RefileWorldEntities();
  FlushCaches();
  Scenery& scenery = *_scenery;
  scenery._texIndex.Init(0);
  scenery.ClearHeights();
  scenery._minHeight = scenery._maxHeight = 0;

  for (int z = 0; z < header.terrainZ; ++z) {
    for (int x = 0; x < header.terrainX; ++x) {
      float height = 0;
      if (heightBytes == 4) {
        stream.Transfer(height);
      } else {
        int16_t stored = 0;
        stream.Transfer(stored);
        height = static_cast<float>(stored) * kHeightStep;
      }
      // Heights that are no number would spread through every query.
      if (!std::isfinite(height)) height = 0;
      // The value has already been taken from the stream, so a point outside the terrain is
      // dropped without putting the following reads out of step.
      if (x < scenery._terrainRange && z < scenery._terrainRange) scenery.SetHeight(x, z, height);
    }
  }
  for (int z = 0; z < header.landZ; ++z) {
    for (int x = 0; x < header.landX; ++x) {
      int16_t id = 0;
      stream.Transfer(id);
      // A bad index costs the cell its texture, not the load. For the fixed table, 512 passes here
      // and is caught by the pass against the table size further down.
      if (id < 0 || (header.version < 6 && id > kFixedTextures)) {
        ErrF("Bad texture ID %d on landscape (%d,%d)", id, x, z);
        id = 0;
      }
      scenery._texIndex.Set(x, z, static_cast<uint16_t>(id));
    }
  }

  std::vector<std::string> names;
  if (header.version <= 5) {
    if (!stream.CountFits(kFixedTextures, kFixedTextureName)) return kLoadFailed;
    names.resize(kFixedTextures);
    for (std::string& name : names) {
      char bytes[kFixedTextureName];
      stream.TransferBinary(bytes, kFixedTextureName);
      name = PaddedName(bytes, sizeof bytes);
    }
  } else {
    int32_t count = 0;
    stream.Transfer(count);
    // Each entry holds its length at least.
    if (!stream.CountFits(count, 4)) return kLoadFailed;
    names.resize(static_cast<size_t>(count));
    for (std::string& name : names) {
      int32_t length = 0;
      stream.Transfer(length);
      // An empty name ends with its length, with no extra value behind it even in versions 7 and
      // 8. Its slot stays, because land cells refer to textures by position.
      if (length == 0) continue;
      if (length < 0 || length > WorldFileLimits::kMaxStringLength || !stream.CountFits(length, 1)) {
        return kLoadFailed;
      }
      name.resize(static_cast<size_t>(length));
      stream.TransferBinary(name.data(), length);
      // Unused here, but it has to be read, or the next name's length would be taken from it.
      if (header.version >= 7) {
        int32_t ignored = 0;
        stream.Transfer(ignored);
      }
    }
  }
  if (stream.GetError() != LSOK) return kLoadFailed;
  scenery._textures.assign(names.size(), {});
  for (size_t i = 0; i < names.size(); ++i) {
    if (!names[i].empty()) SetTerrainTexture(static_cast<int>(i), names[i]);
  }
  for (int z = 0; z < header.landZ; ++z) {
    for (int x = 0; x < header.landX; ++x) {
      // With 3 names, indices 0 to 2 are kept and 3 or more becomes 0. The test has to wait until
      // now, since the table comes after the indices.
      if (scenery._texIndex.Get(x, z) < scenery._textures.size()) continue;
      LstF("Bad land texture on %d,%d", x, z);
      scenery._texIndex.Set(x, z, 0);
    }
  }
  ApplyOutsideTerrain(worldClass);
  scenery.RebuildOutsideData();
  if (stream.GetError() != LSOK) return kLoadFailed;

  ReadOlderWorldObjects(stream, header.version, binarizedPath);

  _maxWorldObjectId = -1;
  _lastObjectId = -1;
  ComputeEnvironment();
  BuildMapObjectsFromObjects();
  RefreshLayout(true);
  RebuildClutterExclusion();
  InitHeightRange(false);
  BuildCoarseMinHeights(false);
  CompleteCellLayers();
  CheckDoubleIds();
  return 0;
}

// Handles one record a turn: 64 bytes in version 2, 128 in versions 3 to 5, and 56 plus the name
// from version 6 on. Too little data, a stream error, a bad name length or an empty name ends the
// list without failing the load; a refused model skips just its own record.
void Landscape::ReadOlderWorldObjects(SerializeBinStream& stream, int version, const char* binarizedPath) {
  using namespace older_world_file;
  const std::string prefix = binarizedPath != nullptr ? binarizedPath : "";
  const float grid = _scenery->_landGrid;
  for (;;) {
    std::string name;
    Matrix4 transform;
    int32_t id = 0;
    float x = 0, offset = 0, z = 0, heading = 0;
    if (version >= 6) {
      if (!stream.CountFits(1, 56)) break;
      transform = ReadTransform(stream);
      int32_t length = 0;
      stream.Transfer(id);
      stream.Transfer(length);
      // A bad length ends the list, because the start of the next record can't be found without
      // it.
      if (length <= 0 || length > WorldFileLimits::kMaxStringLength || !stream.CountFits(length, 1)) break;
      name.resize(static_cast<size_t>(length));
      stream.TransferBinary(name.data(), length);
      // Cuts the name at its first zero, so a padded name joins and compares like a plain one; one
      // made of zeros becomes empty and ends the list.
      name.resize(strnlen(name.data(), name.size()));
    } else if (version >= 3) {
      // The transform takes 48 bytes and leaves 80, which version 3 gives to the name; versions 4
      // and 5 use 4 of them for the id.
      if (!stream.CountFits(1, 128)) break;
      transform = ReadTransform(stream);
      char bytes[80];
      size_t nameSize = 80;
      if (version >= 4) {
        stream.Transfer(id);
        nameSize = 76;
      } else {
        // Version 3 stores no id, so objects are numbered on from _lastObjectId. The counter moves
        // once the name is accepted, so a refused record uses up no number.
        id = static_cast<int32_t>(_lastObjectId + 1);
      }
      stream.TransferBinary(bytes, static_cast<int32_t>(nameSize));
      name = PaddedName(bytes, nameSize);
    } else {
      if (!stream.CountFits(1, 64)) break;
      stream.Transfer(x);
      stream.Transfer(offset);
      stream.Transfer(z);
      stream.Transfer(heading);
      char bytes[48];
      stream.TransferBinary(bytes, 48);
      name = PaddedName(bytes, sizeof bytes);
    }
    if (stream.GetError() != LSOK || name.empty()) break;
    if (!IsDataRootName(name)) {
      LstF("World file %s: model %s refused, outside the data root", _worldName.c_str(), name.c_str());
      continue;
    }
    if (version == 2) {
      // Version 2 gives x and z in land cells and the height as an offset from the surface: with a
      // 50 m grid, x 10.5 is 525 m.
      const float px = x * grid;
      const float pz = z * grid;
      CreateObjectAt(px, SurfaceY(px, pz) + offset, pz, heading, name.c_str());
      continue;
    }
    if (version == 3) _lastObjectId = id;
    if (version < 6 || prefix.empty()) {
      CreateWorldObject(id, name.c_str(), transform, true);
      continue;
    }
    // A binarized copy of the model below the prefix is used when it is at
    // least as new as the model.
    const std::string binarized = prefix + name;
    const std::optional<int64_t> binarizedTime = ModificationTimeOf(binarized);
    const std::optional<int64_t> modelTime = ModificationTimeOf(name);
    // A copy as old as the model counts as current, and a copy whose model is missing is used as
    // well; without a copy the model's own file is taken.
    const bool useBinarized = binarizedTime.has_value() && (!modelTime.has_value() || *binarizedTime >= *modelTime);
    LstF("id: %d, processing object \"%s\", %s", id, name.c_str(), useBinarized ? "" : "(using non-binarized object)");
    // A copy that can't be made into an object falls through to the plain model, so a record gives
    // one object at most.
    if (useBinarized && CreateWorldObject(id, binarized.c_str(), transform, true) != nullptr) continue;
    if (useBinarized) LstF("unable to use binarized object %s, used non-binarized instead", name.c_str());
    if (CreateWorldObject(id, name.c_str(), transform, true) == nullptr) {
      LstF("unable to use neither objects %s (binarized as well as non-binarized)", name.c_str());
    }
  }
}
