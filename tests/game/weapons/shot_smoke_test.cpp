// The smoke shell: no smoke in flight, smoke from its first impact on for
// the rest of its life wherever it comes to rest, never ended by the
// impact, and a saved shell without its smoking flag loads as smoking.

#include "game/weapons/shot_smoke.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/class_db.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "entities/entity_effects_link.h"
#include "game/weapons/shot_factory.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/game/weapons/shot_scene.h"

namespace shot_smoke_test {
namespace {

// Takes a smoke round from creation through flight, impact and saving, and checks when it begins
// to smoke and which values reach its effects. The shell gets its effects from the installed
// factory, here a recording one that notes the class asked for and the values of every step. The
// scene underneath supplies the ground, fixed draws and a record of damage. The factory is
// installed globally, so the fixture puts it in place before a test makes a shell and takes it out
// afterwards.
constexpr const char* kSmokeAmmo = R"(
  class SmokeRound : Default { simulation = "shotSmoke"; caliber = 1; timeToLive = 8; airFriction = -0.001;
    effectsSmoke = "ShellSmoke"; smokeColor[] = {0.2, 0.4, 0.6, 0.8}; };
)";
constexpr const char* kSmokeEffects = R"(class ShellSmoke { class Puff { simulation = "particles"; type = "Puff"; }; };)";

// Links made here keep a reference to this object, so it has to outlive the shells that own them.
// As a fixture member it does: the tests hold their shells in locals.
class RecordingEffects final : public EntityEffectsFactory {
 public:
  class Link final : public EntityEffectsLink {
   public:
    explicit Link(RecordingEffects& owner) : owner_(owner) {}
    void Simulate(Entity&, float, std::span<const float> values, bool) override {
      // The span is just a view of the caller's values, so they are copied to be compared later.
      owner_.steps.emplace_back(values.begin(), values.end());
    }

   private:
    RecordingEffects& owner_;
  };
  std::unique_ptr<EntityEffectsLink> Create(const ParamEntryPtr& effects, int32_t variableSet) override {
    // A missing entry still adds an item, so `made` and `sets` stay matched by index.
    made.push_back(effects ? effects->GetName().CStr() : "");
    sets.push_back(variableSet);
    return std::make_unique<Link>(*this);
  }
  std::vector<std::string> made;
  std::vector<int32_t> sets;
  std::vector<std::vector<float>> steps;
};

class SmokeShellTest : public shot_scene::ShotSceneTest {
 protected:
  SmokeShellTest() {
    UseConfig(shot_scene::ShotAmmoConfig(kSmokeAmmo));
    entities_test::ParseConfig(GlobalConfig(), kSmokeEffects);
    InstallEntityEffectsFactory(&effects_);
  }
  ~SmokeShellTest() override {
    InstallEntityEffectsFactory(nullptr);
    GlobalConfig().Clear();
  }
  const AmmoType& Type(const char* name) {
    const AmmoType* const ammo = Ammo(name);
    EXPECT_NE(ammo, nullptr) << name;
    return *ammo;
  }
  // The default height is 20 m above the land, 10 + 20 = 30 m, which holds for x below 200.
  static Vector3 At(float x, float height = shot_scene::kLandHeight + 20.0f) {
    return Vector3(x, height, shot_scene::kSceneZ);
  }

  RecordingEffects effects_;
};

TEST_F(SmokeShellTest, TheFactoryMakesASmokeShellWithTheAmmunitionsSmokeAndColour) {
  const Ref<Entity> made = MakeShotOfAmmo(nullptr, Type("SmokeRound"), nullptr, nullptr, true);
  auto* const shell = dynamic_cast<SmokeShell*>(made.Get());
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(shell->IsKindOf(NetworkObjectKind::ShotShell));
  EXPECT_FALSE(shell->IsSmoking());
  EXPECT_FLOAT_EQ(shell->AirFriction(), -0.001f);
  EXPECT_FLOAT_EQ(shell->SmokeColor()[2], 0.6f);
  EXPECT_EQ(effects_.made, std::vector<std::string>{"ShellSmoke"});
  EXPECT_EQ(effects_.sets, std::vector<int32_t>{7});
}

TEST_F(SmokeShellTest, ItSmokesFromItsFirstImpactUntilItsLifeRunsOutAndTheImpactNeverEndsIt) {
  const Ref<SmokeShell> shell(new SmokeShell(nullptr, Type("SmokeRound"), true));
  // A free fall of 20 m takes about 2 s, in which 40 m/s carries the shell some 80 m, to about x =
  // 130: still on land, short of the coast at 200.
  Launch(*shell, At(50.0f), Vector3(40.0f, 0.0f, 0.0f));
  // Half a second of flight in the open air: no smoke.
  Fly(*shell, 0.5f);
  EXPECT_FALSE(shell->IsSmoking());
  EXPECT_TRUE(effects_.steps.empty());
  // Down it comes onto the land and smokes where it lies, colour first
  // and a zero fifth value.
  Fly(*shell, 4.0f);
  // 0.5 + 4.0 = 4.5 s have passed, beyond the fall of about 2 s and within the 8 s of timeToLive.
  EXPECT_TRUE(shell->IsSmoking());
  EXPECT_FALSE(shell->IsMarkedDeleted()) << "the impact does not end it";
  ASSERT_FALSE(effects_.steps.empty());
  EXPECT_EQ(effects_.steps.back(), (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 0.0f}));
  EXPECT_TRUE(explosions_.damage.empty());
  // Its life ends at 8 s.
  Fly(*shell, 10.0f);
  EXPECT_TRUE(shell->IsMarkedDeleted());
}

ParamClass& SavedRoot(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

TEST_F(SmokeShellTest, ASavedShellKeepsItsSmokingFlagAndOneWithoutItLoadsAsSmoking) {
  for (const bool smoking : {false, true}) {
    const Ref<SmokeShell> saved(new SmokeShell(nullptr, Type("SmokeRound"), true));
    // The impact is called directly, which sets the flag without a flight.
    if (smoking) saved->HitEffects(nullptr, Vector3(), Vector3(0.0f, 1.0f, 0.0f), Vector3());
    ParamArchiveSave archive(1);
    saved->Serialize(archive);
    ParamClass& root = SavedRoot(archive);
    // The entry must be written for false too: left out, it would load as true.
    ASSERT_TRUE(root.FindEntry("smoking")) << smoking;
    const Ref<SmokeShell> loaded(new SmokeShell(nullptr, Type("SmokeRound"), true));
    ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
    loaded->Serialize(load);
    EXPECT_EQ(loaded->IsSmoking(), smoking);
  }
  // Without the entry it loads as smoking.
  ParamArchiveSave archive(1);
  // Nothing was serialized into this archive, so its root has no "smoking" entry.
  ParamClass& root = SavedRoot(archive);
  const Ref<SmokeShell> unsaved(new SmokeShell(nullptr, Type("SmokeRound"), true));
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  unsaved->Serialize(load);
  EXPECT_TRUE(unsaved->IsSmoking());
}

}  // namespace
}  // namespace shot_smoke_test
