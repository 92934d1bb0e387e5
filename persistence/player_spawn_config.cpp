/*
 * Reads the player spawn configuration from XML: distance limits, generator settings and the
 * origins to generate areas around. The two public functions differ only in whether the XML comes
 * from a file or from a string; both pass its root to ReadInto. That function lets ReadDocument
 * work on copies and hands the results to the caller only when the whole document was accepted.
 * The first two sections are optional, the origins are not.
 */
#include "persistence/player_spawn_config.h"

#include <tinyxml.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "core/diagnostics.h"
#include "economy/log_with_flags.h"
#include "economy/xml_readers.h"

namespace {

// Pairs a child element's name with the float it replaces; the float's present value doubles as
// the fallback.
struct NamedValue {
  const char* name;
  float* value;
};

// Reads each named child's text over its value; false naming the first
// that is no finite number.
bool ReadChildren(const TiXmlElement& element, std::initializer_list<NamedValue> values,
                  std::string_view path) {
  // Entries before a bad one are already overwritten when this returns false. That is harmless
  // only because ReadInto passes in copies.
  for (const NamedValue& entry : values) {
    const float read = ReadChildTextFloat(&element, entry.name, *entry.value);
    // Refuses infinities as well as NaN, before the value can reach any distance calculation.
    if (!std::isfinite(read)) {
      LstF("ERROR : SPAWN : %s of %s in %.*s file is not a finite number", entry.name,
           element.Value(), static_cast<int>(path.size()), path.data());
      return false;
    }
    *entry.value = read;
  }
  return true;
}

bool ReadDocument(const TiXmlElement* root, std::string_view path, PlayerSpawnParams& p,
                  SpawnGeneratorParams& g, std::vector<GroundCorner>& origins) {
  const std::string name(path);
  if (root == nullptr) {
    // The report log and the console.
    LogWithFlags(1,
                 "[mission][spawn] error :: failed to read player spawn points configuration "
                 "file (%s)",
                 name.c_str());
    return false;
  }
  if (const TiXmlElement* spawn = root->FirstChildElement("spawn_params")) {
    // Covers entries 0 to 5 only; entries 6 to 8 cannot be set from the file and keep what the set
    // already had.
    if (!ReadChildren(*spawn,
                      {{"min_dist_zombie", &p[0]}, {"max_dist_zombie", &p[1]},
                       {"min_dist_player", &p[2]}, {"max_dist_player", &p[3]},
                       {"min_dist_static", &p[4]}, {"max_dist_static", &p[5]}},
                      path)) {
      return false;
    }
  } else {
    LstF("WARN : SPAWN : failed to parse spawn_params in %s file, using defaults for player "
         "spawn points params",
         name.c_str());
  }
  if (const TiXmlElement* params = root->FirstChildElement("generator_params")) {
    // The static distances appear in both sections under the same names but are separate values:
    // these go to the generator, those above to the choice of a point.
    if (!ReadChildren(*params,
                      {{"grid_density", &g.gridDensity},
                       {"grid_width", &g.gridWidth},
                       {"grid_height", &g.gridHeight},
                       {"min_dist_water", &g.minWaterDistance},
                       {"max_dist_water", &g.maxWaterDistance},
                       {"min_dist_static", &g.minStructureDistance},
                       {"max_dist_static", &g.maxStructureDistance},
                       {"min_steepness", &g.minSteepness},
                       {"max_steepness", &g.maxSteepness}},
                      path)) {
      return false;
    }
  } else {
    LstF("WARN : SPAWN : failed to parse generator_params in %s file, using defaults for player "
         "spawn points generator",
         name.c_str());
  }
  const TiXmlElement* bubbles = root->FirstChildElement("generator_posbubbles");
  if (bubbles != nullptr) {
    for (const TiXmlElement* pos = bubbles->FirstChildElement("pos"); pos != nullptr;
         pos = pos->NextSiblingElement("pos")) {
      // A missing coordinate becomes 0, so a pos with only x = 500 gives the origin (500, 0) and
      // is not refused.
      const GroundCorner origin{ReadAttributeFloat(pos, "x", 0.0f),
                                ReadAttributeFloat(pos, "z", 0.0f)};
      if (!std::isfinite(origin.x) || !std::isfinite(origin.z)) {
        LstF("ERROR : SPAWN : a pos of generator_posbubbles in %s file is not a finite position",
             name.c_str());
        return false;
      }
      origins.push_back(origin);
    }
  }
  // Catches a missing section and one without any pos alike. Unlike the sections above, this one
  // has no defaults to fall back on.
  if (origins.empty()) {
    LstF("ERROR : SPAWN : failed to parse generator_posbubbles in %s file", name.c_str());
    return false;
  }
  return true;
}

// Reads into copies, so that a refused file changes nothing.
bool ReadInto(const TiXmlElement* root, std::string_view path, PlayerSpawnSet& set,
              SpawnGeneratorParams& generator, std::vector<GroundCorner>& origins) {
  // Starting from the caller's values is what makes them the defaults for elements the file leaves
  // out.
  PlayerSpawnParams spawn = set.spawnParams;
  SpawnGeneratorParams params = generator;
  std::vector<GroundCorner> read;
  if (!ReadDocument(root, path, spawn, params, read)) return false;
  set.spawnParams = spawn;
  generator = params;
  // Origins are added to those the caller already has, not put in their place: 2 present and 3
  // read make 5.
  origins.insert(origins.end(), read.begin(), read.end());
  return true;
}

}  // namespace

bool LoadPlayerSpawnConfig(std::string_view path, PlayerSpawnSet& set,
                           SpawnGeneratorParams& generator, std::vector<GroundCorner>& origins) {
  // The document owns the elements the root leads to, so it has to live until ReadInto has
  // returned.
  TiXmlDocument document;
  return ReadInto(LoadXmlRoot(document, path), path, set, generator, origins);
}

bool ParsePlayerSpawnConfig(const std::string& text, std::string_view path, PlayerSpawnSet& set,
                            SpawnGeneratorParams& generator, std::vector<GroundCorner>& origins) {
  TiXmlDocument document;
  return ReadInto(ParseXmlRoot(document, text, path), path, set, generator, origins);
}
