#pragma once
// A material table for physics tests: the default material as the first
// material type, and a few more, with type names resolved by a small
// constant list.

#include <string>
#include <utility>
#include <vector>

#include "src/physics/bullet_manager.h"
#include "src/physics/material_type_names.h"

namespace zrn::test {

class TestMaterialTypes final : public MaterialTypeNames {
 public:
  TestMaterialTypes() { InstallMaterialTypeNames(this); }
  ~TestMaterialTypes() override { InstallMaterialTypeNames(nullptr); }
  TestMaterialTypes(const TestMaterialTypes&) = delete;
  TestMaterialTypes& operator=(const TestMaterialTypes&) = delete;

  bool Find(std::string_view name, int32_t& value) const override {
    for (const auto& [constant, number] : constants) {
      if (constant == name) {
        value = number;
        return true;
      }
    }
    return false;
  }
  void ForEachConstant(const std::function<void(const std::string&, int32_t)>& visit) const override {
    for (const auto& [constant, number] : constants) visit(constant, number);
  }

  std::vector<std::pair<std::string, int32_t>> constants = {
      {"MATERIAL_DEFAULT", 0}, {"MATERIAL_GRASS", 1}, {"MATERIAL_WOOD", 2}, {"MATERIAL_ICE", 3}};
};

// Loads materials whose types are 0 to 3.
inline void LoadTestMaterials(BulletManager& manager) {
  // The type table finds a type's material as "material/" and the
  // constant's own suffix.
  manager.LoadMaterialsFromText("materials.xml",
                                "<meq>\n"
                                "<rbmaterial name=\"material/default\" friction=\"0.8\" restitution=\"0.1\" />\n"
                                "<rbmaterial name=\"material/DEFAULT\" friction=\"0.8\" restitution=\"0.1\" "
                                "type=\"DEFAULT\" />\n"
                                "<rbmaterial name=\"material/GRASS\" friction=\"0.75\" restitution=\"0.2\" "
                                "type=\"GRASS\" />\n"
                                "<rbmaterial name=\"material/WOOD\" friction=\"0.7\" restitution=\"0.3\" "
                                "type=\"WOOD\" />\n"
                                "<rbmaterial name=\"material/ICE\" friction=\"0.05\" restitution=\"0.05\" "
                                "type=\"ICE\" operation=\"replace\" />\n"
                                "</meq>\n");
}

}  // namespace zrn::test
