// The ammunition types of a configuration's "CfgAmmo" classes: a class's
// values (its base's members included, arrays' texts, the impact effects),
// one type per class whatever the letter case of the name asked for, and
// nothing, and nothing kept, for a name no class has.

#include "landscape/config_ammo_values.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "landscape/delayed_message_world.h"

namespace config_ammo_values_test {
namespace {

// Charge inherits from Default and overrides hit and explosive, while hitDefault exists in the
// base alone, so reading it through Charge proves that base members are included. The number 1
// between the two texts is there to be skipped. Rock sits outside CfgAmmo, as a class that exists
// but is no ammunition.
constexpr const char* kConfig =
    "class CfgAmmo {\n"
    "  class Default { hit = 10; explosive = 0; hitDefault[] = {\"thud\", 1, \"thud2\"}; };\n"
    "  class Charge : Default {\n"
    "    hit = 40; indirectHit = 25; indirectHitRange = 3; explosive = 1; blindingHitRange = 8;\n"
    "    explosionEffects = \"ChargeExplosion\"; craterEffects = \"ChargeCrater\"; decalClass = \"Scorch\";\n"
    "    class HitEffects { hitMetal = \"Sparks\"; vehicle = \"Dust\"; };\n"
    "  };\n"
    "};\n"
    "class CfgVehicles { class Rock {}; };\n";

class ConfigAmmoValuesTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string text = kConfig;
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    // A parse failure here is fatal, so gtest does not run the test body against a half-filled
    // configuration.
    ASSERT_EQ(config_.ParseStream(in), LSOK);
  }

  ParamFile config_;
};

TEST_F(ConfigAmmoValuesTest, AClassGivesOneTypeWithItsValuesAndItsBasesMembers) {
  ConfigAmmoValues ammo(config_);
  const Ref<ObjectType> charge = ammo.FindType("Charge");
  ASSERT_NE(charge, nullptr);
  // The comparison is of addresses, not of names: a second object for the same class would fail
  // here even with equal values.
  EXPECT_EQ(ammo.FindType("CHARGE").Get(), charge.Get()) << "one type whatever the case";
  EXPECT_STREQ(charge->GetClassName().CStr(), "Charge");
  const AmmoValues* const values = ammo.Find(*charge);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->hit, 40.0f);
  EXPECT_EQ(values->indirectHit, 25.0f);
  EXPECT_EQ(values->indirectHitRange, 3.0f);
  EXPECT_EQ(values->explosive, 1.0f);
  EXPECT_EQ(values->blindingHitRange, 8.0f);
  EXPECT_EQ(values->explosionEffects, "ChargeExplosion");
  EXPECT_EQ(values->craterEffects, "ChargeCrater");
  EXPECT_EQ(values->decalClass, "Scorch");
  EXPECT_TRUE(values->soundSetExplosion.empty());
  ASSERT_NE(values->HitEffectsFor("vehicle"), nullptr);
  EXPECT_EQ(*values->HitEffectsFor("vehicle"), "Dust");
  // HitEffects defines hitMetal and vehicle but not hitWood, and an undefined key gives a null
  // pointer rather than an empty text.
  EXPECT_EQ(values->HitEffectsFor("hitWood"), nullptr);
  // The base's sound table, its texts alone.
  EXPECT_EQ(values->hitSounds[0], (std::vector<std::string>{"thud", "thud2"}));
  // The base's hitDefault fills slot 0. Charge defines no other sound table, so the last slot
  // checked stays empty.
  EXPECT_TRUE(values->hitSounds[15].empty());

  // A hit made from the type carries its damage values.
  Cartridge cartridge;
  cartridge.ammo = charge;
  // HitInfo takes its damage values from the installed source while it is being constructed, so
  // the install must come first. The source is a local, so the previous one goes back before it is
  // destroyed.
  AmmoValuesSource* const previous = InstallAmmoValues(&ammo);
  const HitInfo hit(cartridge, {}, {}, {}, {});
  InstallAmmoValues(previous);
  EXPECT_EQ(hit.hit, 40.0f);
  EXPECT_EQ(hit.indirectHit, 25.0f);
  EXPECT_EQ(hit.indirectHitRange, 3.0f);
}

// The server's relay weighs an explosion's effects by the same ammunition.
TEST_F(ConfigAmmoValuesTest, TheRelaysWorldReadsTheAmmunitionsExplosiveShareAndRange) {
  ConfigAmmoValues ammo(config_);
  AmmoValuesSource* const previous = InstallAmmoValues(&ammo);
  const LandscapeDelayedMessageWorld world;
  const std::optional<DelayedMessageWorld::Ammo> charge = world.FindAmmo("Charge");
  const std::optional<DelayedMessageWorld::Ammo> missing = world.FindAmmo("Missing");
  // Both lookups are finished by now and their results held by value. Restoring before the first
  // ASSERT means that a fatal failure cannot leave the local source installed.
  InstallAmmoValues(previous);
  ASSERT_TRUE(charge.has_value());
  EXPECT_EQ(charge->explosive, 1.0f);
  EXPECT_EQ(charge->indirectHitRange, 3.0f);
  EXPECT_FALSE(missing.has_value());
}

TEST_F(ConfigAmmoValuesTest, ANameNoAmmunitionClassHasMakesNothing) {
  const ConfigAmmoValues ammo(config_);
  // The four names miss in different ways: an empty one, an unknown one, a class of CfgVehicles,
  // and the name of the containing class itself.
  for (const char* name : {"", "Missing", "Rock", "CfgAmmo"}) {
    EXPECT_EQ(ammo.FindType(name), nullptr) << name;
  }
  EXPECT_EQ(ammo.FindType(nullptr), nullptr);
  const Ref<ObjectType> charge = ammo.FindType("Charge");
  ASSERT_NE(charge, nullptr);
  ParamFile empty;
  const ConfigAmmoValues other(empty);
  EXPECT_EQ(other.FindType("Charge"), nullptr) << "no CfgAmmo at all";
  // The type is valid, but it was made by the first source, so the second must answer null instead
  // of values.
  EXPECT_EQ(other.Find(*charge), nullptr) << "a type of another source has no values here";
}

}  // namespace
}  // namespace config_ammo_values_test
