#pragma once
// The world builder's description of a world: a JSON text giving the grid
// sizes, the heights by formula, the terrain textures by area, the objects,
// road pieces and mountain tops. Building fills a Landscape and the list of
// objects the world file writer takes.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/param_file.h"
#include "economy/area_flags/area_flag_map.h"
#include "landscape/world_file/landscape_world_objects.h"

class Landscape;

namespace world_builder {

// Limits of a description, beside the world file's own.
constexpr int kMaxObjects = 100000;
constexpr int kMaxHeightTerms = 64;

// The Landscape's objects as the writer takes them, with what the
// description says of objects whose model is not loaded here: its
// simulation class and whether it is a road.
class DescribedWorldObjects final : public LandscapeWorldObjects {
 public:
  using LandscapeWorldObjects::LandscapeWorldObjects;
  void Describe(const Object& object, std::string simulationClass, bool road);

 protected:
  std::string SimulationClassOf(const Object& object) const override;
  bool IsRoadClass(const Object& object) const override;

 private:
  struct Described {
    std::string simulationClass;
    bool road = false;
  };
  std::map<const Object*, Described> described_;
};

// Whether the named model, not loaded here, has a roadway level.
using RoadwayModelTest = std::function<bool(const std::string& modelName)>;

// The world's area map of the economy's flags, one cell a land cell,
// written beside the world file under its own name.
struct DescribedAreaMap {
  std::string file;
  WRLoot_AreaFlagMap map;
};

struct BuiltWorld {
  std::unique_ptr<DescribedWorldObjects> objects;
  // Asked of the objects whose model is not loaded (none: no roadway).
  RoadwayModelTest roadwayModels;
  // The vehicle classes the objects' typed placements name.
  ParamFile vehicleClasses;
  // Each object's key in the description and its model.
  std::vector<std::pair<std::string, std::string>> models;
  // The description's mountain tops, made locations once the terrain's
  // own are found.
  std::vector<Vector3> mounts;
  // None when the description has no "areaMap".
  std::optional<DescribedAreaMap> areaMap;
};

// The objects whose model is not a file of the folder that holds the
// models of the bank with the prefix ("structures\tree.p3d" is
// <folder>/tree.p3d): one line each, naming the key and the model.
std::vector<std::string> MissingModels(const BuiltWorld& built, const std::string& prefix,
                                       const std::string& folder);

// Reads the built model files of the folder of the bank with the prefix
// (each once): a model has a roadway level when its file is there, reads
// and has one.
RoadwayModelTest ModelFolderRoadways(const std::string& prefix, const std::string& folder);

// Sets the roadway bit (0x4000) of the cell flags of every land cell that
// holds an object whose model has a roadway level, loaded or by the test,
// so that the roadway queries look into the cell before its objects are
// read from the file.
void MarkRoadwayCells(Landscape& landscape, const RoadwayModelTest& unloadedModels);

// Builds the described world into the Landscape. A bad description is
// refused: false, with "<source>: <key>: <what is wrong>" in error, the key
// written as a path ("objects[2].position").
bool BuildWorld(const std::string& json, const std::string& source, Landscape& landscape, BuiltWorld& built,
                std::string& error);

// Loads each object's model from its built file of the folder of the bank
// with the prefix into the model the object holds (once each), so that the
// environment sees the models' classes, map types and geometry.
void LoadObjectModels(Landscape& landscape, const std::string& prefix, const std::string& folder);

// What the server computes of a world in source form, computed before it
// is written: the cell flags, the environment values and the mountain
// tops of the terrain, then the description's mountain tops as locations
// (with the isolation of all), then the map objects.
void ComputeWorldEnvironment(Landscape& landscape, const BuiltWorld& built);

// Writes the Landscape with its objects as a world file of the current
// version, its roadway cells marked first; false with the reason in error.
bool WriteWorldFile(Landscape& landscape, const BuiltWorld& built, const std::string& path, std::string& error);

// Writes the described area map into the folder in the landscape's area
// map form; nothing (true) when there is none, false with the reason in
// error when it cannot be written.
bool WriteAreaMapFile(const BuiltWorld& built, const std::string& folder, std::string& error);

}  // namespace world_builder
