#pragma once
// The sample's structure models built from their descriptions and entered
// in the shape bank under the names the world's objects ask for, and the
// world's object that shows one: what the character tests on the sample
// island share.

#include <string>

#include <gtest/gtest.h>

#include "core/ref_count.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"

namespace sample_structures {

// The model of data/sample/models/<name>.json, entered as
// "structures\<name>.p3d" with the given bank flags; null, failing the
// test with the builder's error, when it does not build.
inline Ref<LODShape> EnterSampleStructure(const char* name, int flags = 0) {
  const std::string path =
      (vorn::test::SourceTree() / "data/sample/models" / (std::string(name) + ".json")).string();
  const std::string key = std::string("structures\\") + name + ".p3d";
  std::string error;
  Ref<LODShape> model = model_builder::BuildModelFromFile(path.c_str(), key.c_str(), error);
  if (!model) {
    ADD_FAILURE() << name << ": " << error;
    return model;
  }
  model->bankName = InternedString(key.c_str());
  model->bankFlags = flags;
  GShapeBank().Names().Add(model.Get());
  return model;
}

// The first object filed in the landscape's grid whose model's name holds
// `name`; null when there is none.
inline Object* FindSampleStructure(const Landscape& landscape, const char* name) {
  const Scenery& scenery = landscape.GetScenery();
  for (int z = 0; z < scenery._landRange; ++z) {
    for (int x = 0; x < scenery._landRange; ++x) {
      const ObjectListFull* const list = landscape._objectGrid.Get(x, z);
      if (list == nullptr) continue;
      for (size_t i = 0; i < list->Size(); ++i) {
        Object* const object = list->At(i);
        const LODShape* const shape = object->GetShape();
        if (shape != nullptr && std::string(shape->name.CStr()).find(name) != std::string::npos) return object;
      }
    }
  }
  return nullptr;
}

}  // namespace sample_structures
