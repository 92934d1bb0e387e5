#pragma once
// Builds a model from a JSON description and writes it as a binarized
// model file. A description lists levels by resolution (a number, or the
// name of a special level: "geometry", "memory", "roadway", ...), each with
// its vertices and faces or with boxes, prisms and quads, its textures,
// named selections and points, properties, the total of its point masses
// and its proxies. The README of this folder gives the fields.

#include <cstdint>
#include <string>

#include "core/ref_count.h"
#include "models/lod_shape.h"

namespace model_builder {

// The model the description makes, named name; null with the error (which
// names the field at fault) when the description is refused. Its skeleton
// file is taken from the folder; a skinned model's model.cfg text goes to
// modelConfig (empty for a model without a skeleton).
Ref<LODShape> BuildModel(const std::string& json, const char* name, std::string& error,
                         const std::string& folder = "", std::string* modelConfig = nullptr);
// The binarized file of the model in the version (production writes 53).
bool SaveModel(LODShape& model, const char* path, int32_t version, std::string& error);
// The model the description file makes; null with the error (naming the
// file) when it cannot be read or is refused.
Ref<LODShape> BuildModelFromFile(const char* descriptionPath, const char* name, std::string& error,
                                 std::string* modelConfig = nullptr);
// Reads the description file, builds and writes the model named name; a
// skinned model gets its model.cfg beside it.
bool BuildModelFile(const char* descriptionPath, const char* name, const char* outputPath, int32_t version,
                    std::string& error);

}  // namespace model_builder
