#pragma once
// A material system over the fake renderer with every built-in class the
// build has (the post-process ones among them), a manager, and materials
// made of a class with some values set before their defaults fill.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "src/postprocess/post_process_manager.h"
#include "tests/materials/support/fake_material_renderer.h"

namespace zrn::test {

class PostProcessFixture : public ::testing::Test {
 protected:
  PostProcessFixture() : system_(&renderer_, nullptr, false) {
    InstallPostProcessManager();
    RegisterBuiltInMaterialClasses(system_);
    system_.MakeCurrent();
  }
  ~PostProcessFixture() override {
    for (Material* material : made_) material->Release();
  }

  Material& Make(const char* className, const std::function<void(Material&)>& setUp = {}) {
    const std::string name = "pp/test" + std::to_string(made_.size()) + ".emat";
    Material* const material = system_.GetOrCreateMaterial(ResourceName::FromName(name.c_str()));
    made_.push_back(material);
    MaterialClass* const found = system_.FindClass(className);
    EXPECT_NE(found, nullptr) << className;
    material->SetClass(found);
    if (setUp) setUp(*material);
    material->Prepare();
    return *material;
  }
  // Row index of a class's parameter by name.
  uint32_t Row(const char* className, const char* parameter) {
    MaterialClass* const found = system_.FindClass(className);
    const int32_t row = found != nullptr ? found->FindParameterIndex(parameter) : -1;
    EXPECT_GE(row, 0) << className << " " << parameter;
    return static_cast<uint32_t>(row);
  }

  // A texture that outlives the test's materials.
  Texture* KeepTexture(const char* name, uint32_t width, uint32_t height) {
    textures_.push_back(renderer_.CreateTexture(name, width, height, 28, 0, 1));
    return textures_.back().Get();
  }

  FakeMaterialRenderer renderer_;
  std::vector<TextureRef> textures_;
  IMaterialSystem system_;
  PostProcessManager manager_;
  std::vector<Material*> made_;
};

}  // namespace zrn::test
