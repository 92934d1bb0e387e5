// What a type reads with its model: the supply point and its reach, the
// marker lights of the memory level's marker selections, one texture and
// material slot per hidden selection, and the damage point.

#include "entities/type_model_bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_ai_type.h"
#include "entities/entity_events.h"
#include "entities/lights/entity_light_config.h"
#include "tests/entities/type_model_fixtures.h"

namespace entities_test {
namespace {

// A box of geometry, a memory level with a supply point and a marker
// selection of four points, and the damage level.
constexpr const char* kBoundModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, -0.5, -1], "max": [2, 0.5, 1], "selection": "body"}]},
    {"resolution": "geometry", "boxes": [{"min": [-2, -0.5, -1], "max": [2, 0.5, 1], "selection": "component01"}],
     "mass": 10.0},
    {"resolution": "memory", "points": {"supply": [[0, 1, 0]],
      "beacons": [[1, 0, 0], [-1, 0, 0], [0, 0, 1], [0, 0, -1]], "nvg": [[0, 2, 0]]}},
    {"resolution": 1100, "points": {"poskozeni": [[0.5, 0.25, -0.5]]}}
  ]
})";

// A raw string, so the model path has a single backslash where the ordinary literal given to
// EnterModel needs two. Base names no supply point, and the derived classes each vary one thing on
// top of it.
constexpr const char* kBoundConfig = R"(class CfgVehicles {
  class Base { scope = 2; simulation = "scripted"; model = "test\bound"; };
  class NoSupplyPoint : Base { memoryPointSupply = "nowhere"; supplyRadius = 7; };
  class FactorSupply : Base { memoryPointSupply = "supply"; supplyRadius = -2; };
  class PlainSupply : Base { memoryPointSupply = "supply"; supplyRadius = 3; };
  class Lit : Base {
    class MarkerLights {
      class Beacon { name = "beacons"; color[] = {1, 0.5, 0, 1}; ambient[] = {0.1, 0.1, 0.1}; radius = 0.25;
        blinking = 1; };
      class Missing { name = "nowhere"; color[] = {1, 1, 1, 1}; ambient[] = {0, 0, 0, 1}; radius = 1; blinking = 0; };
    };
    class NVGMarkers { class Infrared { name = "nvg"; color[] = {1, 1}; ambient[] = {0, 0, 0, 0}; radius = 2; }; };
  };
  class ThreeForTwo : Base { hiddenSelections[] = {"a", "b", "c"}; hiddenSelectionsTextures[] = {"Data\Camo", "x.PAC"}; };
  class FiveForThree : Base { hiddenSelections[] = {"a", "b", "c"};
    hiddenSelectionsTextures[] = {"t1", "t2", "t3", "t4", "t5"}; hiddenSelectionsMaterials[] = {"M1.rvmat"}; };
};)";

class TypeModelBindingsTest : public TypeModelTest {
 protected:
  // The model is entered before the configuration that names it. A constructor cannot hold a fatal
  // assertion, so the tests themselves check model_ first.
  TypeModelBindingsTest() {
    model_ = EnterModel("test\\bound", kBoundModel);
    UseConfig(kBoundConfig);
  }
  // Binds the class to its model and checks that the type's shape is the very model entered, which
  // lets the tests compare a type's values with model_.
  const EntityAIType& Type(const char* className) {
    auto* const type = dynamic_cast<EntityAIType*>(BoundType(className));
    EXPECT_NE(type, nullptr) << className;
    EXPECT_EQ(type != nullptr ? type->GetShape() : nullptr, model_) << className;
    return *type;
  }
  // Copies into standard containers, which GoogleTest can compare in one go and print when they
  // differ.
  static std::vector<std::string> Names(const AutoArray<RString>& names) {
    std::vector<std::string> out;
    for (const RString& name : names) out.emplace_back(name.CStr());
    return out;
  }

  LODShape* model_ = nullptr;
};

TEST_F(TypeModelBindingsTest, TheSupplyReachFollowsThePointAndItsRadius) {
  ASSERT_NE(model_, nullptr);
  const float geometry = model_->geometrySphere;
  // With a sphere of zero the factor case would expect zero as well and could not show that the
  // factor was applied.
  ASSERT_GT(geometry, 0.0f);
  struct Case {
    const char* className;
    bool hasPoint;
    float radius;
  };
  // The default reach is the geometry sphere plus 1, enlarged by a tenth. For a sphere of 2 that
  // is (2 + 1) * 1.1 = 3.3, a radius of -2 gives 2 * 2 = 4, and a positive 3 is taken as it
  // stands.
  const Case cases[] = {
      // A missing point ignores "supplyRadius".
      {"NoSupplyPoint", false, (geometry + 1.0f) * 1.1f},
      {"Base", false, (geometry + 1.0f) * 1.1f},
      // A negative radius is a factor of the geometry's.
      {"FactorSupply", true, 2.0f * geometry},
      {"PlainSupply", true, 3.0f},
  };
  for (const Case& c : cases) {
    const EntityAIType& type = Type(c.className);
    // A negative index means that the model has no such point.
    EXPECT_EQ(type.SupplyPoint() >= 0, c.hasPoint) << c.className;
    EXPECT_FLOAT_EQ(type.SupplyRadius(), c.radius) << c.className;
  }
}

TEST_F(TypeModelBindingsTest, EveryPointOfAMarkerSelectionGivesOneMarker) {
  ASSERT_NE(model_, nullptr);
  const std::vector<MarkerLightInfo>& markers = Type("Lit").MarkerLightInfos();
  // Beacon's selection has four points, Missing names a selection the model lacks and adds
  // nothing, and Infrared adds one. The night-vision class comes after the ordinary markers, so
  // its marker is the last.
  ASSERT_EQ(markers.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    const MarkerLightInfo& marker = markers[i];
    EXPECT_EQ(marker.blinking, 1);
    EXPECT_EQ(marker.nightVision, 0);
    EXPECT_FLOAT_EQ(marker.radius, 0.25f);
    // Colours keep the 8 bits of each component.
    EXPECT_FLOAT_EQ(marker.color.r, 1.0f);
    // 0.5 * 255 is 127.5, which becomes 128; the colour read back is therefore about 0.502 and not
    // 0.5.
    EXPECT_FLOAT_EQ(marker.color.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(marker.color.b, 0.0f);
    EXPECT_FLOAT_EQ(marker.ambient.a, 1.0f) << "three components are opaque";
    // The configuration gives no direction, and the marker then points straight up.
    EXPECT_EQ(marker.direction.y, 1.0f);
  }
  // Model space is centred on the bounding centre.
  const Vector3 centre = model_->boundingCenter;
  // Adding the centre back recovers the coordinates written in the model. The first and the last
  // beacon point, (1, 0, 0) and (0, 0, -1), also show that markers keep the order of the
  // selection's points.
  EXPECT_FLOAT_EQ(markers[0].position.x + centre.x, 1.0f);
  EXPECT_FLOAT_EQ(markers[3].position.z + centre.z, -1.0f);
  // The night-vision marker; a colour of two components is opaque white.
  EXPECT_EQ(markers[4].nightVision, 1);
  EXPECT_FLOAT_EQ(markers[4].position.y + centre.y, 2.0f);
  EXPECT_FLOAT_EQ(markers[4].color.g, 1.0f);
  EXPECT_TRUE(Type("Base").MarkerLightInfos().empty());
}

TEST_F(TypeModelBindingsTest, EveryHiddenSelectionHasOneTextureAndMaterialSlot) {
  ASSERT_NE(model_, nullptr);
  const EntityAIType& threeForTwo = Type("ThreeForTwo");
  // Names are put in lower case and get ".paa" when they have no extension; one that is given, as
  // in "x.PAC", is kept. The third selection has no texture listed and its slot stays empty.
  EXPECT_EQ(Names(threeForTwo.HiddenSelections().textures),
            (std::vector<std::string>{"data\\camo.paa", "x.pac", ""}));
  // The count follows the hidden selections, not the two textures listed for them.
  EXPECT_EQ(threeForTwo.ModelSections().hidden.size(), 3u);
  const EntityAIType& fiveForThree = Type("FiveForThree");
  // The selections set the length in both directions: textures four and five are dropped, and the
  // single material is followed by two empty slots.
  EXPECT_EQ(Names(fiveForThree.HiddenSelections().textures),
            (std::vector<std::string>{"t1.paa", "t2.paa", "t3.paa"}));
  EXPECT_EQ(Names(fiveForThree.HiddenSelections().materials), (std::vector<std::string>{"m1.rvmat", "", ""}));
}

TEST_F(TypeModelBindingsTest, TheDamagePointIsTheDamageLevelsPoint) {
  ASSERT_NE(model_, nullptr);
  const Vector3 point = Type("Base").DamagePoint();
  const Vector3 centre = model_->boundingCenter;
  // The model's last level holds one point, (0.5, 0.25, -0.5). The type stores it relative to the
  // bounding centre, so the centre is added back before comparing.
  EXPECT_FLOAT_EQ(point.x + centre.x, 0.5f);
  EXPECT_FLOAT_EQ(point.y + centre.y, 0.25f);
  EXPECT_FLOAT_EQ(point.z + centre.z, -0.5f);
}

// The vehicle model's body and engine textures have damaged forms; the
// type shows them on its "selectionDamage" only.
TEST_F(TypeModelTest, TheDamageTexturesCoverTheDamageSelection) {
  ASSERT_NE(EnterModel("test\\vehicle"), nullptr);
  // The texture list runs in threes: intact, damaged, destroyed. Both the body and the engine have
  // a triple, but the damage selection covers the engine alone.
  UseConfig(R"(class CfgVehicles {
    class Wreckable { scope = 2; simulation = "scripted"; model = "test\vehicle"; selectionDamage = "engine_visual";
      class Damage { tex[] = {"data\body", "data\body_damaged", "data\body_destroyed",
                              "data\engine", "data\engine_damaged", "data\engine_destroyed"}; };
    };
    class Intact { scope = 2; simulation = "scripted"; model = "test\vehicle"; selectionDamage = "engine_visual"; };
  };)");
  auto* const type = dynamic_cast<EntityAIType*>(BoundType("Wreckable"));
  ASSERT_NE(type, nullptr);
  // A reference into the type, so the checks after DeinitLevel and InitLevel see the current state
  // and not a copy.
  const WoundTextureSet& damage = type->ModelSections().damage;
  ASSERT_TRUE(damage.IsInitialised());
  // One entry and not two: the body's triple is listed but lies outside the damage selection.
  ASSERT_EQ(damage.TextureSelections(0).Size(), 1);
  EXPECT_STREQ(damage.TextureSelections(0)[0].Intact()->GetName().CStr(), "data\\engine.pac");
  // The level's unload clears it, its load builds it again.
  type->DeinitLevel(0);
  EXPECT_EQ(damage.TextureSelections(0).Size(), 0);
  type->InitLevel(0);
  EXPECT_EQ(damage.TextureSelections(0).Size(), 1);
  // Without damage textures there is nothing to show.
  auto* const intact = dynamic_cast<EntityAIType*>(BoundType("Intact"));
  ASSERT_NE(intact, nullptr);
  // Intact names the same damage selection but has no Damage class, so the selection alone does
  // not set the textures up.
  EXPECT_FALSE(intact->ModelSections().damage.IsInitialised());
}

// The vehicle model has no view geometry: its fire geometry's components
// are the ones a user action's "component" names.
TEST_F(TypeModelTest, AUserActionsComponentIsTheGeometryComponentHoldingItsSelection) {
  ASSERT_NE(EnterModel("test\\vehicle"), nullptr);
  UseConfig(R"(class CfgVehicles {
    class Car { scope = 2; simulation = "scripted"; model = "test\vehicle";
      class UserActions {
        class Repair { displayName = "Repair"; condition = ""; statement = ""; onlyForPlayer = 0;
          component = "engine_fire"; };
        class Look { displayName = "Look"; condition = ""; statement = ""; onlyForPlayer = 0; };
      };
    };
  };)");
  auto* const type = dynamic_cast<EntityAIType*>(BoundType("Car"));
  ASSERT_NE(type, nullptr);
  const std::vector<TypeUserAction>& actions = type->UserActions();
  ASSERT_EQ(actions.size(), 2u);
  // "engine_fire" lies in component 0. The list holds component indices, so this is one component
  // and not an empty answer.
  EXPECT_EQ(actions[0].components, std::vector<int32_t>{0});
  // Look has no "component" entry, which leaves its list empty without costing the action its
  // place.
  EXPECT_TRUE(actions[1].components.empty());
}

// The sections a type names are found level by level in the model and
// forgotten with the level; a name the level lacks acts on nothing there.
TEST_F(TypeModelTest, TheNamedSectionsAndLightsResolveLevelByLevel) {
  ASSERT_NE(EnterModel("test\\vehicle"), nullptr);
  // The four names cover the possible outcomes: found in the visual level despite different case,
  // found as written, found nowhere, and found only in the fire geometry.
  UseConfig(R"(class CfgVehicles {
    class Marked { scope = 2; simulation = "scripted"; model = "test\vehicle"; selectionFireAnim = "Engine_Visual";
      selectionClan = "body"; selectionShowDamage = "nowhere"; selectionBackLights = "engine_fire"; };
  };)");
  auto* const type = dynamic_cast<EntityAIType*>(BoundType("Marked"));
  ASSERT_NE(type, nullptr);
  const LODShape& model = *type->GetShape();
  const int32_t fire = model.fireGeometryLevel;
  // Must be above 0: a negative level would mean no fire geometry, and 0 is the visual level it is
  // compared with.
  ASSERT_GT(fire, 0);
  const EntityAITypeSections& sections = type->ModelSections();
  struct Case {
    const char* what;
    // Held by reference, so the same table can be checked again after the level is unloaded and
    // reloaded.
    const AnimationSectionBase& section;
    bool inVisual;
    bool inFire;
  };
  const Case cases[] = {
      // Names are found whatever their case.
      {"fire animation", sections.fireAnim, true, false},
      {"clan", sections.clan, true, false},
      {"show damage", sections.showDamage, false, false},
      {"back lights", sections.backLights, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.section.GetSelectionIndex(0) >= 0, c.inVisual) << c.what;
    EXPECT_EQ(c.section.GetSelectionIndex(fire) >= 0, c.inFire) << c.what;
  }
  EXPECT_EQ(sections.fireAnim.Textures(0).Size(), 1) << "the section's texture in the visual level";

  // The lights' lamps, set as the light configuration gives them.
  EntityLightConfig& lights = type->MutableLightConfig();
  // The model is already bound at this point, so lamps added by hand have no selection index yet;
  // the InitLevel call that follows resolves them.
  lights.pointLights.emplace_back().selectionName = InternedString("body");
  lights.reflectorGroups.emplace_back().emplace_back().selectionName = InternedString("nowhere");
  type->InitLevel(0);
  EXPECT_GE(lights.pointLights[0].selection.GetSelectionIndex(0), 0);
  // A lamp whose selection the level lacks stays in its group and simply has index -1.
  EXPECT_EQ(lights.reflectorGroups[0][0].selection.GetSelectionIndex(0), -1);

  type->DeinitLevel(0);
  // Unloading forgets every section in this level, those that were found as well as the one that
  // never was.
  for (const Case& c : cases) EXPECT_EQ(c.section.GetSelectionIndex(0), -1) << c.what;
  EXPECT_EQ(lights.pointLights[0].selection.GetSelectionIndex(0), -1);
  type->InitLevel(0);
  // The names outlast the unload, so loading the level again finds the same sections as the first
  // time.
  for (const Case& c : cases) EXPECT_EQ(c.section.GetSelectionIndex(0) >= 0, c.inVisual) << c.what;
}

// The lights of a lamp type: two point lights and three reflectors, two
// rows of which share one and one names no reflector.
constexpr const char* kLampConfig = R"(class CfgVehicles {
  class Lamp { scope = 2; simulation = "scripted"; model = "test\vehicle"; armor = 40; armorLights = 0.5;
    class PointLights {
      class Glow { color[] = {1, 0.5, 0, 1}; brightness = 2; radius = 10; selection = "body"; hitpoint = "engine";
        position = "bound"; period[] = {0.5, 1.5}; };
      class Plain { color[] = {1, 1, 1}; radius = 5; selection = "nowhere"; hitpoint = ""; position = "nowhere";
        period = 2; fireEffect = 1; fireEffectOctaves = 3; };
    };
    class Reflectors {
      class Left { color[] = {1, 1, 1, 1}; radius = 1; selection = "body"; hitpoint = ""; position = "bound";
        direction = "nowhere"; };
      class Right { color[] = {1, 1, 1, 1}; radius = 2; selection = "body"; hitpoint = ""; position = "bound";
        direction = "bound"; angle = 60; };
      class Third { color[] = {1, 1, 1, 1}; radius = 3; selection = "body"; hitpoint = ""; position = "bound";
        direction = "bound"; angleInnerRatio = 1.5; };
    };
    aggregateReflectors[] = {{"left", "Right"}, {"Ghost"}, {"Right"}};
  };
};)";

TEST_F(TypeModelTest, TheLightsAreReadWithTheModelInTheirGroups) {
  ASSERT_NE(EnterModel("test\\vehicle"), nullptr);
  UseConfig(kLampConfig);
  auto* const type = dynamic_cast<EntityAIType*>(BoundType("Lamp"));
  ASSERT_NE(type, nullptr);
  const EntityLightConfig& lights = type->LightConfig();

  // A row's reflectors make one group, a reflector in two rows is in both,
  // a row of no reflector adds none, and the one no row took is alone.
  std::vector<std::vector<float>> groups;
  // Each reflector's radius is used as its label: Left is 1, Right 2 and Third 3.
  for (const std::vector<ReflectorInfo>& group : lights.reflectorGroups) {
    groups.emplace_back();
    for (const ReflectorInfo& reflector : group) groups.back().push_back(reflector.radius);
  }
  // The first row gives {1, 2}, matching "left" to Left whatever the case. "Ghost" gives nothing,
  // the last row gives {2}, and Third, which no row names, comes at the end as {3}.
  EXPECT_EQ(groups, (std::vector<std::vector<float>>{{1, 2}, {2}, {3}}));
  ASSERT_EQ(lights.reflectorGroups.size(), 3u);
  const ReflectorInfo& left = lights.reflectorGroups[0][0];
  const ReflectorInfo& right = lights.reflectorGroups[0][1];
  const ReflectorInfo& third = lights.reflectorGroups[2][0];
  EXPECT_FLOAT_EQ(left.angle, 36.0f) << "the default opening";
  EXPECT_FLOAT_EQ(right.angle, 60.0f);
  // Left sets neither the angle nor the inner ratio, so both checks on it read defaults.
  EXPECT_FLOAT_EQ(left.angleInnerRatio, 0.25f);
  EXPECT_FLOAT_EQ(third.angleInnerRatio, 1.0f) << "held to 1";
  // An unknown direction point leaves -1 but does not drop the reflector.
  EXPECT_EQ(left.directionPoint, -1);
  EXPECT_GE(right.directionPoint, 0);

  ASSERT_EQ(lights.pointLights.size(), 2u);
  struct Case {
    const char* name;
    Color color;
    float frequency;
    float duty;
    bool placed;
    bool hitPoint;
    bool lit;
    int32_t octaves;
  };
  // Glow's colour (1, 0.5, 0, 1) times brightness 2 is (2, 1, 0, 2). Its period of 0.5 and 1.5
  // adds up to 2, so the frequency is 1 / 2 = 0.5 and the duty 0.5 / 2 = 0.25. Plain gives the
  // single number 2, which has the same frequency and a duty of one half. Glow names no octaves
  // and gets 8.
  const Case cases[] = {
      // The brightness scales every component of the colour, alpha too,
      // and leaves no ambient colour at zero.
      {"Glow", Color(2.0f, 1.0f, 0.0f, 2.0f), 0.5f, 0.25f, true, true, true, 8},
      {"Plain", Color(1.0f, 1.0f, 1.0f, 1.0f), 0.5f, 0.5f, false, false, false, 3},
  };
  // The lights keep the order of their configuration classes, which is what pairs each one with
  // its case.
  for (size_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    const PointLightInfo& light = lights.pointLights[i];
    EXPECT_FLOAT_EQ(light.color.r, c.color.r) << c.name;
    EXPECT_FLOAT_EQ(light.color.g, c.color.g) << c.name;
    EXPECT_FLOAT_EQ(light.color.a, c.color.a) << c.name;
    EXPECT_FLOAT_EQ(light.ambient.r + light.ambient.g + light.ambient.b + light.ambient.a, 0.0f) << c.name;
    EXPECT_FLOAT_EQ(light.frequency, c.frequency) << c.name;
    EXPECT_FLOAT_EQ(light.duty, c.duty) << c.name;
    // A point, hit point or selection that is empty or unknown gives a negative index, while the
    // light itself stays in the list.
    EXPECT_EQ(light.positionPoint >= 0, c.placed) << c.name;
    EXPECT_EQ(light.hitPoint >= 0, c.hitPoint) << c.name;
    EXPECT_EQ(light.selection.GetSelectionIndex(0) >= 0, c.lit) << c.name;
    EXPECT_EQ(light.fireEffectOctaves, c.octaves) << c.name;
  }
}

TEST_F(TypeModelTest, AnAggregateOfAnotherKindIsReportedAndEveryReflectorStandsAlone) {
  ASSERT_NE(EnterModel("test\\vehicle"), nullptr);
  UseConfig(R"(class CfgVehicles {
    class Lamp { scope = 2; simulation = "scripted"; model = "test\vehicle";
      class Reflectors { class One { color[] = {1, 1, 1}; radius = 1; selection = "body"; hitpoint = "";
        position = "bound"; direction = "bound"; };
        class Two { color[] = {1, 1, 1}; radius = 2; selection = "body"; hitpoint = ""; position = "bound";
        direction = "bound"; }; };
      aggregateReflectors[] = {"One", {"Two"}};
    };
    class Flat : Lamp { aggregateReflectors = "One"; };
  };)");
  auto* const lamp = dynamic_cast<EntityAIType*>(BoundType("Lamp"));
  ASSERT_NE(lamp, nullptr);
  EXPECT_TRUE(Reported("Item of aggregateReflectors is not an array"));
  // The bare "One" is reported and skipped, and the row {"Two"} makes the first group. One is then
  // left without a row and follows in a group of its own, so the order is Two, One.
  ASSERT_EQ(lamp->LightConfig().reflectorGroups.size(), 2u);
  EXPECT_FLOAT_EQ(lamp->LightConfig().reflectorGroups[0][0].radius, 2.0f) << "the row first";
  auto* const flat = dynamic_cast<EntityAIType*>(BoundType("Flat"));
  ASSERT_NE(flat, nullptr);
  EXPECT_TRUE(Reported("aggregateReflectors is not an array"));
  // Here the whole value is a string, so there are no rows to read and both reflectors end up in
  // groups of their own.
  EXPECT_EQ(flat->LightConfig().reflectorGroups.size(), 2u);
}

// Looks the number up by exact name, case included, so the test does not depend on the order of
// the event table. An unknown name gives -1, which the caller rules out for "Killed" before using
// it.
int32_t BindingTestEventNamed(const char* name) {
  for (int32_t event = 0; event < kEntityEventCount; ++event) {
    if (std::string(kEntityEventNames[event]) == name) return event;
  }
  return -1;
}

// The handlers are read when the model binds, not with the type's keys, and
// stay when the model goes.
TEST_F(TypeModelTest, TheEventHandlersAreReadWhenTheModelBinds) {
  ASSERT_NE(EnterModel("test\\vehicle"), nullptr);
  UseConfig(R"(class CfgVehicles {
    class Handled { scope = 2; simulation = "scripted"; model = "test\vehicle";
      class EventHandlers { Killed = "hint 'gone'"; }; };
  };)");
  // New only loads the type; the test takes and releases the model itself, so that it can look at
  // the handlers before, during and after. The Ref keeps the type alive throughout.
  Ref<EntityType> loaded(bank_.New("Handled"));
  auto* const type = dynamic_cast<EntityAIType*>(loaded.Get());
  ASSERT_NE(type, nullptr);
  const int32_t killed = BindingTestEventNamed("Killed");
  ASSERT_GE(killed, 0);
  EXPECT_FALSE(type->EventHandlers().HasText(killed)) << "read before the model";
  // Taking the first use binds the model, and this is the moment the handlers are read.
  type->AddShapeUse();
  EXPECT_TRUE(type->EventHandlers().HasText(killed));
  EXPECT_FALSE(type->EventHandlers().HasText(BindingTestEventNamed("Hit")));
  // Gives back the one use taken above.
  type->ReleaseShapeUse();
  EXPECT_TRUE(type->EventHandlers().HasText(killed)) << "gone with the model";
}

// ReadTypeColor works on a parsed entry alone, so no bank or model is set up here.
TEST(TypeModelBindingPieces, AColourArrayOfAnotherLengthIsOpaqueWhite) {
  ParamFile config;
  ParseConfig(config, "class C { none[] = {}; five[] = {0, 0, 0, 0, 0}; four[] = {2, -1, 0.2, 0}; };");
  const ParamEntryPtr owner = config.FindEntry("C");
  // Covers an empty array, one that is too long and a missing entry. The five zeros would add up
  // to 0 if any of them were read.
  for (const char* name : {"none", "five", "absent"}) {
    const Color color = ReadTypeColor(*owner, name);
    // Components cannot exceed 1, so a sum of 4 is reached only when all four are 1.
    EXPECT_EQ(color.r + color.g + color.b + color.a, 4.0f) << name;
  }
  // Components are held to 0..1.
  const Color four = ReadTypeColor(*owner, "four");
  EXPECT_EQ(four.r, 1.0f);
  EXPECT_EQ(four.g, 0.0f);
  EXPECT_FLOAT_EQ(four.b, 51.0f / 255.0f);
  EXPECT_EQ(four.a, 0.0f);
}

}  // namespace
}  // namespace entities_test
