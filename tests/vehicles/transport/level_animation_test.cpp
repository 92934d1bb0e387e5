// What a crewed vehicle shows on a level of its model: the dashboard and
// the front lights lit while a light is on, a light's glass damaged from
// half its damage and ruined at all of it, the damage warning blinking once
// a second while the alarm sounds; and which inside views cast the crew's
// shadows.

#include <gtest/gtest.h>

#include <string>

#include "core/time.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "textures/tex_material.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

namespace level_animation_test {
namespace {

using vehicles_test::VehicleTest;

// A hull with a dashboard, two front lights and a warning lamp, each with
// its own texture so that each is its own section; the light hit points;
// a cargo (1200) and a pilot (1100) view.
constexpr const char* kLitModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [
      {"min": [-1, -1, -2], "max": [1, 1, 2], "selection": "hull", "texture": "data\\hull.paa"},
      {"min": [-0.2, 0.5, 1], "max": [0.2, 0.6, 1.1], "selection": "dash", "texture": "data\\dash.paa"},
      {"min": [0.6, 0, 1.9], "max": [0.8, 0.2, 2], "selection": "light_l", "texture": "data\\lamp_l.paa"},
      {"min": [-0.8, 0, 1.9], "max": [-0.6, 0.2, 2], "selection": "light_r", "texture": "data\\lamp_r.paa"},
      {"min": [0, 1, 0], "max": [0.1, 1.1, 0.1], "selection": "warning", "texture": "data\\warn.paa"}]},
    {"resolution": 1100.0, "boxes": [{"min": [-1, -1, -2], "max": [1, 1, 2], "selection": "pilot_view"}]},
    {"resolution": 1200.0, "boxes": [{"min": [-1, -1, -2], "max": [1, 1, 2], "selection": "cargo_view"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, -1, -2], "max": [1, 1, 2], "selection": "component01"}],
     "mass": 2000.0},
    {"resolution": "hitpoints", "points": {"lamp_l": [[0.7, 0.1, 1.9]], "lamp_r": [[-0.7, 0.1, 1.9]]}}
  ]
})";

// Reads the result of Animate section by section: a named selection is turned into a section
// number of level 0, and that number then looks up the material or the hidden flag in the context.
class LevelAnimationTest : public VehicleTest {
 protected:
  LevelAnimationTest() {
    // The config below refers to this model, its selections and its hit points by name, so the
    // names in both texts have to agree.
    EnterModel("data\\lit", kLitModel);
    // The driver's and the cargo's shadow numbers all have to tell the views apart: diffuse is 0.5
    // against 0.75, ambient 0.25 against 0.5. The cargo view has its numbers although its shadow
    // is switched off.
    UseVehicles(
        " class Lit : VehicleBase { scope = 2; model = \"data\\lit\"; selectionDashboard = \"dash\";"
        "   selectionLightFrontL = \"light_l\"; selectionLightFrontR = \"light_r\"; selectionShowDamage = \"warning\";"
        "   dashboardMatOn = \"data\\dash_on.rvmat\"; dashboardMatOff = \"data\\dash_off.rvmat\";"
        "   frontReflectorMatOn = \"data\\lamp_on.rvmat\"; frontReflectorMatOff = \"data\\lamp_off.rvmat\";"
        "   frontReflectorMatDamaged = \"data\\lamp_cracked.rvmat\"; frontReflectorMatRuined = \"data\\lamp_gone.rvmat\";"
        "   viewDriverShadow = 1; viewDriverShadowDiff = 0.5; viewDriverShadowAmb = 0.25;"
        "   viewCargoShadow = 0; viewCargoShadowDiff = 0.75; viewCargoShadowAmb = 0.5;"
        "   class HitPoints {"
        "     class HitLeftLight { name = \"lamp_l\"; armor = 1; material = -1; passThrough = 0; };"
        "     class HitRightLight { name = \"lamp_r\"; armor = 1; material = -1; passThrough = 0; }; }; };");
  }

  // The section of the visual level that the named selection covers.
  static int32_t SectionOf(const Transport& vehicle, const char* selection) {
    Shape& level = *vehicle.GetShape()->LevelShape(0);
    for (int32_t i = 0; i < level.namedSelections.Size(); ++i) {
      NamedSelection& named = level.namedSelections[i];
      if (named.GetName() != InternedString(selection)) continue;
      // Sections are worked out on first need and kept in the selection, which is why the level is
      // taken as a changeable reference.
      if (named.Sections().Empty()) named.ComputeSections(level);
      return named.Sections().Empty() ? -1 : named.Sections()[0];
    }
    return -1;
  }
  // The name of the material the section shows; empty for none.
  static std::string MaterialOf(const AnimationContext& context, int32_t section) {
    const TexMaterial* const material = context.sections[section].material.Get();
    return material != nullptr ? std::string(material->GetName().CStr()) : std::string();
  }
  static bool Hidden(const AnimationContext& context, int32_t section) {
    // The flag is one bit among others in special, so it is masked out rather than compared whole.
    return (context.sections[section].special & kHiddenSectionFlag) != 0;
  }
};

// Damage is given to the left light only; the right one shows what the switch alone would do.
TEST_F(LevelAnimationTest, TheDashboardAndLightsShowTheirSwitchAndALightsGlassItsDamage) {
  struct Case {
    bool lit;
    float leftDamage;
    const char* dash;
    const char* left;
    const char* right;
  };
  // The glass changes exactly at its limits: 0.49 still shows lamp_on, 0.5 shows lamp_cracked and
  // 1.0 shows lamp_gone. Damage outranks the switch, so at 0.9 the left glass is lamp_cracked even
  // in the dark, while the right one shows lamp_off.
  const Case cases[] = {
      {false, 0.0f, "dash_off", "lamp_off", "lamp_off"},
      {true, 0.0f, "dash_on", "lamp_on", "lamp_on"},
      {true, 0.49f, "dash_on", "lamp_on", "lamp_on"},
      {true, 0.5f, "dash_on", "lamp_cracked", "lamp_on"},
      {false, 0.9f, "dash_off", "lamp_cracked", "lamp_off"},
      {true, 1.0f, "dash_on", "lamp_gone", "lamp_on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lit ? "lit, " : "dark, ") + std::to_string(c.leftDamage));
    // A new vehicle for each case, so neither damage nor a switch is carried over.
    const Ref<Transport> vehicle = MakeVehicle("Lit");
    ASSERT_TRUE(vehicle);
    const int32_t dash = SectionOf(*vehicle, "dash");
    const int32_t left = SectionOf(*vehicle, "light_l");
    const int32_t right = SectionOf(*vehicle, "light_r");
    // Checked before use, since a -1 would index outside the context's sections.
    ASSERT_TRUE(dash >= 0 && left >= 0 && right >= 0);
    vehicle->SetPilotLight(c.lit);
    vehicle->SetHitValueRaw(vehicle->Type().hitLeftLight, c.leftDamage);
    AnimationContext context;
    vehicle->Animate(context, 0, false, nullptr);
    ASSERT_FALSE(context.sections.Empty());
    // Looks for the bare word inside the material's name, which spares the table the folder and
    // the ending. No word in the table is part of another, so a match is not ambiguous.
    EXPECT_NE(MaterialOf(context, dash).find(c.dash), std::string::npos) << MaterialOf(context, dash);
    EXPECT_NE(MaterialOf(context, left).find(c.left), std::string::npos) << MaterialOf(context, left);
    EXPECT_NE(MaterialOf(context, right).find(c.right), std::string::npos) << MaterialOf(context, right);
  }
}

// Twice the seconds to go changes parity every half second, so the lamp is shown for one half and
// hidden for the other.
TEST_F(LevelAnimationTest, TheDamageWarningBlinksOnceASecondWhileTheAlarmSounds) {
  const Ref<Transport> vehicle = MakeVehicle("Lit");
  ASSERT_TRUE(vehicle);
  const int32_t warning = SectionOf(*vehicle, "warning");
  ASSERT_GE(warning, 0);
  struct Case {
    bool alarm;
    float raisedIn;  // seconds from now the alarm time lies
    bool shown;
  };
  // Twice the time to go, rounded: 1 and 3 show, 0, 2 and 4 hide.
  const Case cases[] = {{true, 0.5f, true},  {true, 1.5f, true},  {true, 0.0f, false},
                        {true, 1.0f, false}, {true, 2.0f, false}, {false, 0.5f, false}};
  for (const Case& c : cases) {
    vehicle->damageAlarm = c.alarm;
    // Counted from the current game time, which stands still during the test, so the time to go is
    // still raisedIn when Animate runs.
    vehicle->damageAlarmTime = GlobalGameTime.AddSeconds(c.raisedIn);
    AnimationContext context;
    vehicle->Animate(context, 0, false, nullptr);
    ASSERT_FALSE(context.sections.Empty());
    EXPECT_EQ(Hidden(context, warning), !c.shown) << c.alarm << " " << c.raisedIn;
    // The hull is the control: blinking must hide the lamp's section alone.
    EXPECT_FALSE(Hidden(context, SectionOf(*vehicle, "hull")));
  }
}

// The answer says whether a shadow is cast, but both numbers are written in either case, so a
// caller must not take them as a sign of one.
TEST_F(LevelAnimationTest, OnlyAnInsideViewSeenFromInsideCastsItsCrewsShadow) {
  const Ref<Transport> vehicle = MakeVehicle("Lit");
  ASSERT_TRUE(vehicle);
  const LODShape& model = *vehicle->GetShape();
  const int32_t pilot = ModelLevelOfResolution(model, 1100.0f);
  const int32_t cargo = ModelLevelOfResolution(model, 1200.0f);
  // Level 0 is the ordinary visual level, so anything above it means that the inside view was
  // really found.
  ASSERT_GT(pilot, 0);
  ASSERT_GT(cargo, 0);
  float diffuse = 0.0f;
  float ambient = 0.0f;
  EXPECT_TRUE(vehicle->GetInsideViewShadow(pilot, true, diffuse, ambient));
  EXPECT_FLOAT_EQ(diffuse, 0.5f);
  EXPECT_FLOAT_EQ(ambient, 0.25f);
  EXPECT_FALSE(vehicle->GetInsideViewShadow(cargo, true, diffuse, ambient)) << "the cargo view casts none";
  // The cargo view's own number arrives although the answer was false.
  EXPECT_FLOAT_EQ(diffuse, 0.75f);
  EXPECT_FALSE(vehicle->GetInsideViewShadow(pilot, false, diffuse, ambient)) << "seen from outside";
  // From outside, the pilot view's 0.5 gives way to 1, replacing the 0.75 left by the call before.
  EXPECT_FLOAT_EQ(diffuse, 1.0f);
  EXPECT_FALSE(vehicle->GetInsideViewShadow(0, true, diffuse, ambient)) << "an ordinary level";
  // Ambient goes to 1 as well for a level that is no inside view, even when seen from inside.
  EXPECT_FLOAT_EQ(ambient, 1.0f);
}

}  // namespace
}  // namespace level_animation_test
