#pragma once
// The "OPRW" world file, versions 3 and 15 to 24, as far as the terrain goes: the
// header, the land and terrain grid sizes, the per-cell grids, the mount
// points, the heights, the terrain texture table and the model names. The
// reader checks every size and count against named limits and the bytes
// left before it sizes anything, and leaves the Landscape as it was when
// the header is refused.

#include <cstdint>
#include <string>

class Landscape;
class ParamEntry;
class SerializeBinStream;
class WorldObjectSource;
struct ObjectCells;

constexpr int32_t kWorldFileMagic = 0x5750524F;  // "OPRW"
constexpr int32_t kWorldFileOldestVersion = 15;
// The version of worlds in source form, whose objects are all created at
// load and whose cell flags, environment values and map objects are
// computed from them.
constexpr int32_t kWorldFileSourceVersion = 3;
// Their land cell size when the world class gives no "LandGrid".
constexpr float kSourceLandGrid = 50.0f;
constexpr int32_t kWorldFileVersion = 24;

struct WorldFileLimits {
  static constexpr int kMaxLandRange = 4096;
  static constexpr int kMaxTerrainRange = 8192;
  // Terrain points per land cell side, at most.
  static constexpr int kMaxTerrainPerLand = 64;
  // Land cells smaller than a metre would make the coarse height grid walk
  // millions of terrain points per cell.
  static constexpr float kMinLandGrid = 1.0f;
  static constexpr float kMaxLandGrid = 1000.0f;
  static constexpr int kMaxStringLength = 1024;

  int maxLandRange = kMaxLandRange;
  int maxTerrainRange = kMaxTerrainRange;
};

// Reads (a loading stream) or writes (a saving stream) the world file.
// The result is the stream's error: 0 read or written, 1 not a world file,
// 3 a version not read here, 2 a refused field (named, with the file, in
// the report log), 4 a compressed block that does not decode. Writing
// produces version 24 unless a test asks for an older one.
class WorldFileSerializer {
 public:
  WorldFileSerializer(Landscape& landscape, std::string fileName, WorldFileLimits limits = {})
      : landscape_(landscape), fileName_(std::move(fileName)), limits_(limits) {}

  // The world class the reader applies before it fills the Landscape.
  void SetWorldClass(const ParamEntry* worldClass) { worldClass_ = worldClass; }
  // The objects the writer writes; none unless set. It stays the caller's.
  void SetObjectSource(const WorldObjectSource* objects) { objects_ = objects; }
  // Without a source set, the writer writes the Landscape's own static
  // objects, cell by cell.
  void UseLandscapeObjects() { landscapeObjects_ = true; }
  // The writer makes the typed placements from the written objects and
  // these vehicle classes (null: none) in place of the Landscape's.
  void SetTypedPlacementClasses(const ParamEntry* vehicleClasses) {
    collectPlacements_ = true;
    vehicleClasses_ = vehicleClasses;
  }

  void Serialize(SerializeBinStream& stream, int32_t writeVersion = kWorldFileVersion);

 private:
  void Read(SerializeBinStream& stream);
  bool ReadTypedPlacements(SerializeBinStream& stream);
  void ReadObjectArea(SerializeBinStream& stream, int32_t version);
  // The object list of version 3, every object created at once.
  void ReadSourceObjects(SerializeBinStream& stream);
  void Write(SerializeBinStream& stream, int32_t version);
  void WriteObjectArea(SerializeBinStream& stream, int32_t version, const ObjectCells& cells);
  bool Refuse(SerializeBinStream& stream, const std::string& what);

  Landscape& landscape_;
  const std::string fileName_;
  const WorldFileLimits limits_;
  const WorldObjectSource* objects_ = nullptr;
  bool landscapeObjects_ = false;
  bool collectPlacements_ = false;
  const ParamEntry* vehicleClasses_ = nullptr;
  // What the writer takes its objects from while it writes; null for none.
  const WorldObjectSource* writing_ = nullptr;
  const ParamEntry* worldClass_ = nullptr;
};

// A terrain tile texture name "p_XXX-ZZZ_suffix": its tile, the count of
// underscores from the suffix's underscore up to the first "." or the end,
// and the count of the letter n in that part.
struct TileTextureName {
  int tileX = 0;
  int tileZ = 0;
  int underscores = 0;
  int letterN = 0;
};
bool ParseTileTextureName(const std::string& name, TileTextureName& tile);
