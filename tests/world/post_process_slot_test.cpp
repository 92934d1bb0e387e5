#include "world/post_process_slot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/script/engine/material_manager.h"
#include "world/turret_post_effects.h"

namespace vorn::test {
namespace {

class PlainMaterial final : public zrn::Material {
 public:
  bool FindParam(const char*, int32_t&, zrn::MaterialParamKind&) const override { return false; }
  void SetParamFloat(int32_t, float) override {}
  void SetParamVector(int32_t, const float*) override {}
  void SetParamInt(int32_t, int32_t) override {}
  void ResetParam(int32_t) override {}
};

class RecordingResource final : public PostProcessMaterialResource {
 public:
  void Bind(const std::shared_ptr<zrn::Material>& material) override { bound.push_back(material.get()); }
  std::vector<const zrn::Material*> bound;
};

TEST(PostProcessSlotTest, TheVariantPicksTheScopeOrTheLoadedBlendMaterial) {
  enum Bound { kNone, kBlend, kScope };
  struct Case {
    bool resource;
    bool loaded;
    bool blend;
    bool scope;
    bool scoped;
    Bound bound;
  };
  const Case cases[] = {
      {true, true, true, true, true, kScope},   {true, true, true, true, false, kBlend},
      {true, false, true, true, false, kNone},  {true, false, true, true, true, kScope},
      {true, true, true, false, true, kNone},   {true, true, false, true, false, kNone},
      {false, true, true, true, true, kNone},   {false, true, true, true, false, kNone},
  };
  for (const Case& c : cases) {
    const auto resource = std::make_shared<RecordingResource>();
    PostProcessSlot slot;
    if (c.resource) slot.resource = resource;
    if (c.blend) slot.blendMaterial = std::make_shared<PlainMaterial>();
    if (c.scope) slot.scopeMaterial = std::make_shared<PlainMaterial>();
    slot.loaded = c.loaded;
    slot.SelectVariant(c.scoped);
    const int index = static_cast<int>(&c - cases);
    EXPECT_EQ(slot.scoped, c.scoped) << index;
    std::vector<const zrn::Material*> expected;
    if (c.bound == kBlend) expected.push_back(slot.blendMaterial.get());
    if (c.bound == kScope) expected.push_back(slot.scopeMaterial.get());
    EXPECT_EQ(resource->bound, expected) << index;
  }
}

TEST(PostProcessSlotTest, EffectTypesMapToTheirSlots) {
  struct Case {
    const char* name;
    int slot;
  };
  const Case cases[] = {{"ColorCorrections", 0}, {"ChromAberration", 1}, {"FilmGrain", 2}, {"WetDistortion", 3},
                        {"ColorGrading", 4},     {"RadialBlur", 5},      {"DynamicBlur", -1}, {"GodRays", -1},
                        {"Rain", -1},            {"Nothing", -1}};
  for (const Case& c : cases) EXPECT_EQ(PostProcessSlotOfType(PostEffectTypeByName(c.name)), c.slot) << c.name;
}

}  // namespace
}  // namespace vorn::test
