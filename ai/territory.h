#pragma once
// Territories: where animals live. A territory is a list of circular zones,
// each of a kind ("Rest", "Graze", "Water", ...), read from the XML territory
// files that the AI spawner's configuration lists. Territory files are mod
// data: the reader caps what it keeps, refuses non-finite positions and
// never opens a file outside the data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"

class TiXmlElement;

// The most territories kept of one file and zones kept of one territory;
// elements beyond them are ignored.
inline constexpr size_t kMaxTerritoriesPerFile = 65536;
inline constexpr size_t kMaxZonesPerTerritory = 65536;
// The longest territory file read.
inline constexpr uint64_t kMaxTerritoryFileBytes = 64ull << 20;

class Territory : public RefCount {
 public:
  class Zone : public RefCount {
   public:
    // (x, 0, z).
    Vector3 centre{0.0f, 0.0f, 0.0f};
    float radius = 1.0f;
    // The name hash of the zone's kind; -1 when the file names none.
    int32_t kindId = -1;
    // Read and kept for the spawners, which give them their meaning.
    int32_t smin = 0;
    int32_t smax = 0;
    int32_t dmin = 0;
    int32_t dmax = 0;
  };

  int32_t color = 0;
  std::vector<Ref<Zone>> zones;
  // Non-zero while a herd holds the territory.
  int32_t occupied = 0;

  // Appends the "zone" children of a "territory" element in document order,
  // then reads its "color". A zone with a non-finite position or radius is
  // refused.
  void LoadZones(const TiXmlElement& element);

  // A zone of that kind other than the current one, drawn uniformly; when
  // there is none, the current zone if it is of that kind, else null.
  Ref<Zone> PickZone(int32_t kind, const Ref<Zone>& current) const;
};

// The territories of one file under the file's entry name.
struct TerritoryFile {
  std::string name;
  // CalcNameHash of the name.
  uint32_t id = 0;
  std::vector<Ref<Territory>> territories;
};

// The entry name of a territory file's path: the text after the last "\"
// without its last extension; a dot at the very start of that text does not
// begin an extension.
std::string TerritoryEntryName(std::string_view path);

// The "territory" children of the document's root element, in document
// order; none when the text does not parse (or is too long, too deeply
// nested or not UTF-8, which is logged naming the file, line and reason).
std::optional<std::vector<Ref<Territory>>> ReadTerritories(
    std::string_view text, std::string_view fileName = "territory file");

// Opens the file through the engine's file system and reads it; none when
// the path leaves the data (a drive or ".."; leading separators are taken
// as the data root), or the file cannot be opened or parsed.
std::optional<TerritoryFile> LoadTerritoryFile(std::string_view path);
