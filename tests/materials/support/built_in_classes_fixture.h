#pragma once
// A material system with every built-in class registered over the fake
// renderer, and the materials a test makes of those classes, released when
// the test ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "tests/materials/support/fake_material_renderer.h"

namespace zrn::test {

class BuiltInClassesTest : public ::testing::Test {
 protected:
  BuiltInClassesTest() : system_(&renderer_, nullptr, false) {
    RegisterBuiltInMaterialClasses(system_);
  }
  ~BuiltInClassesTest() override {
    for (Material* material : made_) material->Release();
  }

  // A material of the class; `setUp` sets values before its defaults fill.
  template <typename SetUp>
  Material& Make(const char* className, SetUp setUp) {
    const std::string name = "m/test" + std::to_string(made_.size()) + ".emat";
    Material* const material = system_.GetOrCreateMaterial(ResourceName::FromName(name.c_str()));
    made_.push_back(material);
    MaterialClass* const found = system_.FindClass(className);
    EXPECT_NE(found, nullptr) << className;
    material->SetClass(found);
    setUp(*material);
    material->Prepare();
    return *material;
  }
  Material& Make(const char* className) {
    return Make(className, [](Material&) {});
  }

  FakeMaterialRenderer renderer_;
  IMaterialSystem system_;
  std::vector<Material*> made_;
};

}  // namespace zrn::test
