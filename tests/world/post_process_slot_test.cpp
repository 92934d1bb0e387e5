/*
 * Checks how a person's post effects reach the post process slots: an effect name leads to a type,
 * the type to one of six slots, and the parameters to the blend or the scope material of that
 * slot. Selecting the variant then hands the chosen material to the slot's resource. Real
 * materials from a small material system receive the values, while a recording resource stands in
 * for the renderer and keeps what was bound. The last test runs the same path through a World
 * whose slots have no resource.
 */
#include "world/post_process_slot.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/material_class.h"
#include "materials/material_system.h"
#include "tests/world/report_lines.h"
#include "tests/world/world_fixture.h"
#include "world/turret_post_effects.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// A float "intensity", a colour "tint" and an int "steps".
class ParameterClass final : public zrn::MaterialClass {
 public:
  // The order of the AddParameter calls gives the rows 0, 1 and 2 that SetValues reads back, so a
  // new parameter belongs at the end.
  explicit ParameterClass(zrn::IMaterialSystem& owner) : MaterialClass(owner) {
    AddParameter(zrn::MaterialVarDef(1, 0, "intensity", 4, "1", "slider", nullptr, ""));
    AddParameter(zrn::MaterialVarDef(7, 0, "tint", 3, "1 1 1 1", "color", nullptr, ""));
    AddParameter(zrn::MaterialVarDef(8, 0, "steps", 0, "1", "editbox", nullptr, ""));
  }
  void GetClassName(const char*& name) const override { name = "MatParameters"; }
};

// The materials of one test, with their class.
struct TestMaterials {
  TestMaterials() : system(nullptr, nullptr, false) {
    auto made = std::make_unique<ParameterClass>(system);
    // The raw pointer is taken before the move, since the system owns the class afterwards. The
    // local name hides the counter member of the same name here.
    parameterClass = made.get();
    system.RegisterClass(std::move(made));
  }
  std::shared_ptr<zrn::Material> Make() {
    // The counter makes each name new (m/0.emat, m/1.emat and so on). A repeated name would give
    // the existing material, and values set through one slot would show up in another.
    const std::string name = "m/" + std::to_string(made++) + ".emat";
    zrn::Material* const material =
        system.GetOrCreateMaterial(zrn::ResourceName::FromName(name.c_str()));
    material->SetClass(parameterClass);
    // The shared pointer gives back its reference through Release and does not delete the material
    // itself. This has to happen while the system still exists.
    return std::shared_ptr<zrn::Material>(material, [](zrn::Material* m) { m->Release(); });
  }
  zrn::IMaterialSystem system;
  ParameterClass* parameterClass;
  int made = 0;
};

// What was set on the material, as "row=value" texts (tenths for floats).
std::vector<std::string> SetValues(const zrn::Material& material) {
  // Tenths as whole numbers keep the comparison free of float formatting: 0.5 becomes 5 and 0.9
  // becomes 9. The cast cuts off further decimals.
  const auto text = [](float value) { return std::to_string(static_cast<int>(value * 10.0f)); };
  std::vector<std::string> set;
  // A null value means that the row was never set, so a material nobody touched gives an empty
  // list.
  if (material.Value(0) != nullptr) set.push_back("0=" + text(material.GetParamFloat(0, 0)));
  if (material.Value(1) != nullptr) {
    float colour[4];
    material.GetParamVector(colour, 1);
    // The first and the last component are enough to show that all four arrived in order.
    set.push_back("1=" + text(colour[0]) + "," + text(colour[3]));
  }
  if (material.Value(2) != nullptr)
    set.push_back("2=" + std::to_string(material.GetParamInt(2, 0)) + "i");
  return set;
}

class RecordingResource final : public PostProcessMaterialResource {
 public:
  // Keeps each call in order, repeats included, so comparing the list also finds a material bound
  // twice. The pointers own nothing; the slot keeps the materials alive.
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
  // The blend material needs a loaded slot, the scope material does not: the third and fourth rows
  // differ only in scoped. A missing material binds nothing, with no fallback to the other one,
  // and without a resource nothing is bound at all.
  const Case cases[] = {
      {true, true, true, true, true, kScope},   {true, true, true, true, false, kBlend},
      {true, false, true, true, false, kNone},  {true, false, true, true, true, kScope},
      {true, true, true, false, true, kNone},   {true, true, false, true, false, kNone},
      {false, true, true, true, true, kNone},   {false, true, true, true, false, kNone},
  };
  TestMaterials materials;
  for (const Case& c : cases) {
    const auto resource = std::make_shared<RecordingResource>();
    PostProcessSlot slot;
    if (c.resource) slot.resource = resource;
    if (c.blend) slot.blendMaterial = materials.Make();
    if (c.scope) slot.scopeMaterial = materials.Make();
    slot.loaded = c.loaded;
    slot.SelectVariant(c.scoped);
    const int index = static_cast<int>(&c - cases);
    // The choice is stored in each case, even where nothing could be bound.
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
  // A type without a slot and a name without a type both end as -1, so callers can't tell them
  // apart by the slot.
  for (const Case& c : cases) EXPECT_EQ(PostProcessSlotOfType(PostEffectTypeByName(c.name)), c.slot) << c.name;
}

// Six loaded slots, each with a resource and both materials.
struct LoadedSlots {
  LoadedSlots() {
    for (PostProcessSlot& slot : slots) {
      slot.resource = std::make_shared<RecordingResource>();
      slot.blendMaterial = materials.Make();
      slot.scopeMaterial = materials.Make();
      slot.loaded = true;
    }
  }
  // The cast holds because the constructor puts a RecordingResource into each slot; a test that
  // replaces one with another type must not call this.
  RecordingResource& Resource(int index) { return static_cast<RecordingResource&>(*slots[index].resource); }
  const zrn::Material& Blend(int index) { return *slots[index].blendMaterial; }
  const zrn::Material& Scope(int index) { return *slots[index].scopeMaterial; }

  // Declared before the slots, so that the materials outlive them.
  TestMaterials materials;
  std::array<PostProcessSlot, 6> slots;
};

TEST(PersonPostEffectsTest, EachEffectSetsItsSlotsChosenMaterialAndSelectsTheVariant) {
  // The lower-case name must still find slot 0, and the parameter the class doesn't have must be
  // skipped without stopping the others.
  const std::vector<PersonPostEffect> effects = {
      {"colorcorrections", {{"intensity", {0.5f}}, {"tint", {0.1f, 0.2f, 0.3f, 0.9f}}, {"unknown", {7.0f}}}},
      {"RadialBlur", {{"steps", {3.0f}}}},
  };
  for (const bool scoped : {false, true}) {
    // New slots for each pass, as values and bindings of the first would otherwise remain in the
    // second.
    LoadedSlots fresh;
    ApplyPostEffectsToSlots(fresh.slots, effects, scoped);
    const zrn::Material& chosen0 = scoped ? fresh.Scope(0) : fresh.Blend(0);
    const zrn::Material& other0 = scoped ? fresh.Blend(0) : fresh.Scope(0);
    // Intensity 0.5 reads as 5, and the tint's first and last components 0.1 and 0.9 as 1 and 9.
    // The unknown parameter leaves no trace.
    EXPECT_EQ(SetValues(chosen0), (std::vector<std::string>{"0=5", "1=1,9"})) << scoped;
    EXPECT_TRUE(SetValues(other0).empty()) << scoped;
    // The effect carries floats, but the row is an int, so 3.0 has to be stored as 3.
    EXPECT_EQ(SetValues(scoped ? fresh.Scope(5) : fresh.Blend(5)),
              std::vector<std::string>{"2=3i"});
    for (const int index : {0, 5}) {
      EXPECT_TRUE(fresh.slots[index].scoped == scoped);
      EXPECT_EQ(fresh.Resource(index).bound,
                std::vector<const zrn::Material*>{scoped ? fresh.slots[index].scopeMaterial.get()
                                                         : fresh.slots[index].blendMaterial.get()});
    }
    // Slots that no effect names are left alone, not bound again.
    for (const int index : {1, 2, 3, 4}) EXPECT_TRUE(fresh.Resource(index).bound.empty()) << index;
  }
}

TEST(PersonPostEffectsTest, ATypeWithoutASlotIsReportedAndTheOthersStillApply) {
  LoadedSlots loaded;
  const ReportLines report;
  // GodRays has a type but no slot; the last has neither.
  ApplyPostEffectsToSlots(loaded.slots, std::vector<PersonPostEffect>{{"GodRays", {}}, {"FilmGrain", {}}, {"Bloom", {}}},
                          false);
  // One line for GodRays and one for Bloom, in the same words for both reasons.
  EXPECT_EQ(report.Lines(),
            (std::vector<std::string>{"Unrecognized post process type", "Unrecognized post process type"}));
  // FilmGrain has no parameters and stands between the two failures, yet its variant is selected
  // and bound once.
  EXPECT_EQ(loaded.Resource(2).bound.size(), 1u) << "film grain";
  for (const int index : {0, 1, 3, 4, 5}) EXPECT_TRUE(loaded.Resource(index).bound.empty()) << index;
}

TEST(PersonPostEffectsOnTheServer, TheWorldsSlotsHoldNoResourceSoNothingIsBound) {
  WorldSeams seams;
  World world(nullptr, false, &seams.clock);
  world.ApplyPersonPostEffects({{"RadialBlur", {{"steps", {3.0f}}}}}, true);
  // RadialBlur belongs to slot 5. Its flag changes although there is no resource to bind to.
  EXPECT_TRUE(world.MaterialSlot(5).scoped) << "the choice is kept for when a slot is loaded";
  EXPECT_EQ(world.MaterialSlot(5).resource, nullptr);
}

}  // namespace
}  // namespace vorn::test
