#pragma once
// Models in and out of binarized bytes for the tests, the sample model
// descriptions, and field-by-field comparisons of models read back.

#include <cstdint>
#include <string>

#include "models/lod_shape.h"

namespace models_test {

// The file the model writes in the version; empty when it cannot.
std::string SaveModelBytes(LODShape& model, int32_t version = LODShape::kBinVersion);
// A model read from the bytes (its levels read on demand keep the bytes).
// binarized is whether the bytes had the magic.
Ref<LODShape> LoadModelBytes(const std::string& bytes, const char* name, bool* binarized = nullptr);
// A sample model built from data/sample/models/<file>.json.
Ref<LODShape> BuildSampleModel(const char* file);
std::string SampleDescription(const char* file);
// A model of levels of the given face counts (graphical at 1, 2, ...) and
// then the given special resolutions, each a strip of triangles.
Ref<LODShape> StripModel(std::initializer_list<int32_t> graphicalFaces, std::initializer_list<float> special = {});

// Every field the file keeps, level by level; with exact off, texture
// coordinates and normals may differ by their encodings' steps (old
// versions store them as floats).
void ExpectSameLevel(const Shape& expected, const Shape& actual, bool exact, const std::string& where);
// Locks every level of actual (and reads its geometry) to compare it.
void ExpectSameModel(const LODShape& expected, LODShape& actual, bool exact);

}  // namespace models_test
