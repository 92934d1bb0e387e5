#include "world/post_process_slot.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "src/base_world/material.h"
#include "tests/world/report_lines.h"
#include "tests/world/world_fixture.h"
#include "world/turret_post_effects.h"
#include "world/world.h"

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

// A material whose class has a float "intensity", a colour "tint" and an
// int "steps"; it keeps what was set.
class ParameterMaterial final : public zrn::Material {
 public:
  bool FindParam(const char* name, int32_t& index, zrn::MaterialParamKind& kind) const override {
    const std::string wanted(name);
    if (wanted == "intensity") {
      index = 0;
      kind = zrn::MaterialParamKind::kFloat;
    } else if (wanted == "tint") {
      index = 1;
      kind = zrn::MaterialParamKind::kColor;
    } else if (wanted == "steps") {
      index = 2;
      kind = zrn::MaterialParamKind::kInt;
    } else {
      return false;
    }
    return true;
  }
  void SetParamFloat(int32_t index, float value) override { set.push_back(std::to_string(index) + "=" + Text(value)); }
  void SetParamVector(int32_t index, const float* value) override {
    set.push_back(std::to_string(index) + "=" + Text(value[0]) + "," + Text(value[3]));
  }
  void SetParamInt(int32_t index, int32_t value) override {
    set.push_back(std::to_string(index) + "=" + std::to_string(value) + "i");
  }
  void ResetParam(int32_t) override {}
  static std::string Text(float value) { return std::to_string(static_cast<int>(value * 10.0f)); }
  std::vector<std::string> set;
};

// Six loaded slots, each with a resource and both materials.
struct LoadedSlots {
  LoadedSlots() {
    for (PostProcessSlot& slot : slots) {
      slot.resource = std::make_shared<RecordingResource>();
      slot.blendMaterial = std::make_shared<ParameterMaterial>();
      slot.scopeMaterial = std::make_shared<ParameterMaterial>();
      slot.loaded = true;
    }
  }
  RecordingResource& Resource(int index) { return static_cast<RecordingResource&>(*slots[index].resource); }
  ParameterMaterial& Blend(int index) { return static_cast<ParameterMaterial&>(*slots[index].blendMaterial); }
  ParameterMaterial& Scope(int index) { return static_cast<ParameterMaterial&>(*slots[index].scopeMaterial); }

  std::array<PostProcessSlot, 6> slots;
};

TEST(PersonPostEffectsTest, EachEffectSetsItsSlotsChosenMaterialAndSelectsTheVariant) {
  const std::vector<PersonPostEffect> effects = {
      {"colorcorrections", {{"intensity", {0.5f}}, {"tint", {0.1f, 0.2f, 0.3f, 0.9f}}, {"unknown", {7.0f}}}},
      {"RadialBlur", {{"steps", {3.0f}}}},
  };
  for (const bool scoped : {false, true}) {
    LoadedSlots fresh;
    ApplyPostEffectsToSlots(fresh.slots, effects, scoped);
    ParameterMaterial& chosen0 = scoped ? fresh.Scope(0) : fresh.Blend(0);
    ParameterMaterial& other0 = scoped ? fresh.Blend(0) : fresh.Scope(0);
    EXPECT_EQ(chosen0.set, (std::vector<std::string>{"0=5", "1=1,9"})) << scoped;
    EXPECT_TRUE(other0.set.empty()) << scoped;
    EXPECT_EQ((scoped ? fresh.Scope(5) : fresh.Blend(5)).set, std::vector<std::string>{"2=3i"});
    for (const int index : {0, 5}) {
      EXPECT_TRUE(fresh.slots[index].scoped == scoped);
      EXPECT_EQ(fresh.Resource(index).bound,
                std::vector<const zrn::Material*>{scoped ? fresh.slots[index].scopeMaterial.get()
                                                         : fresh.slots[index].blendMaterial.get()});
    }
    for (const int index : {1, 2, 3, 4}) EXPECT_TRUE(fresh.Resource(index).bound.empty()) << index;
  }
}

TEST(PersonPostEffectsTest, ATypeWithoutASlotIsReportedAndTheOthersStillApply) {
  LoadedSlots loaded;
  const ReportLines report;
  // GodRays has a type but no slot; the last has neither.
  ApplyPostEffectsToSlots(loaded.slots, std::vector<PersonPostEffect>{{"GodRays", {}}, {"FilmGrain", {}}, {"Bloom", {}}},
                          false);
  EXPECT_EQ(report.Lines(),
            (std::vector<std::string>{"Unrecognized post process type", "Unrecognized post process type"}));
  EXPECT_EQ(loaded.Resource(2).bound.size(), 1u) << "film grain";
  for (const int index : {0, 1, 3, 4, 5}) EXPECT_TRUE(loaded.Resource(index).bound.empty()) << index;
}

TEST(PersonPostEffectsOnTheServer, TheWorldsSlotsHoldNoResourceSoNothingIsBound) {
  WorldSeams seams;
  World world(nullptr, false, &seams.clock);
  world.ApplyPersonPostEffects({{"RadialBlur", {{"steps", {3.0f}}}}}, true);
  EXPECT_TRUE(world.MaterialSlot(5).scoped) << "the choice is kept for when a slot is loaded";
  EXPECT_EQ(world.MaterialSlot(5).resource, nullptr);
}

}  // namespace
}  // namespace vorn::test
