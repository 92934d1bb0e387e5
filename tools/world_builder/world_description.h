#pragma once
// The world builder's description of a world: a JSON text giving the grid
// sizes, the heights by formula, the terrain textures by area, the objects,
// road pieces and mountain tops. Building fills a Landscape and the list of
// objects the world file writer takes.

#include <memory>
#include <string>

#include "landscape/world_file/object_area.h"

class Landscape;

namespace world_builder {

// Limits of a description, beside the world file's own.
constexpr int kMaxObjects = 100000;
constexpr int kMaxHeightTerms = 64;

struct BuiltWorld {
  std::unique_ptr<ListedWorldObjects> objects;
};

// Builds the described world into the Landscape. A bad description is
// refused: false, with "<source>: <key>: <what is wrong>" in error, the key
// written as a path ("objects[2].position").
bool BuildWorld(const std::string& json, const std::string& source, Landscape& landscape, BuiltWorld& built,
                std::string& error);

// Writes the Landscape and the objects as a world file of the current
// version; false with the reason in error.
bool WriteWorldFile(Landscape& landscape, const WorldObjectSource& objects, const std::string& path,
                    std::string& error);

}  // namespace world_builder
