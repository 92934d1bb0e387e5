// The "HitPart" event: the 12 values of each hit, the hit component's
// radius, surface and selections, the ammunition's values, several hits
// in one raise in their order, and the cap on hits.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/hit_part.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "models/lod_shape.h"
#include "objects/object_world.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tools/model_builder/model_builder.h"

namespace entity_ai_hit_part_test {

// Raises hit events on an entity whose handler stores its argument in the global script variable
// hitParts, then takes that array apart. Raising only queues an event with the world; Seen runs
// the queue and reads the variable, so a test has to go through Seen before it can look at a
// result. The compiler, the world and the script variable are global, and the fixture puts each of
// them back or clears it. The constant is the event number used both to add the handler and to
// raise.
constexpr int32_t kHitPart = 19;

// Runs the postponed events when asked, as the World's pass does.
class PassWorld final : public ObjectWorld {
 public:
  PassWorld() { InstallObjectWorld(this); }
  ~PassWorld() override { InstallObjectWorld(nullptr); }
  // The queue holds a reference, which keeps the event alive between the raise and the pass.
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { queue_.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  void RunPass() {
    // Goes by index and reads the size again on each turn, so an event that queues another one
    // neither breaks the loop nor leaves the new one behind.
    for (size_t i = 0; i < queue_.size(); ++i) queue_[i]->Process();
    queue_.clear();
  }

 private:
  std::vector<Ref<PostponedObjectEvent>> queue_;
};

class FixtureAmmunition final : public HitPartAmmunitionSource {
 public:
  std::optional<HitPartAmmunition> Find(const ObjectType&) const override {
    // Four different numbers whatever the type, so values that changed places in the array would
    // be noticed.
    return HitPartAmmunition{8.0f, 2.0f, 0.5f, 1.0f};
  }
};

// A geometry level of two boxes: component01 also in "door", component02
// in nothing else.
Ref<LODShape> TwoComponentModel() {
  // The order of the geometry boxes gives the component numbers used below: the box from x = -1 to
  // 0 is component 0, the one from 0 to 1 is component 1.
  const std::string json =
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,0,-1],"max":[1,1,1]}]},)"
      R"({"resolution":"geometry","mass":10,"boxes":[)"
      R"({"min":[-1,0,-1],"max":[0,1,1],"selection":["component01","door"]},)"
      R"({"min":[0,0,-1],"max":[1,1,1],"selection":"component02"}]}]})";
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(json, "hitpart\\crate.p3d", error);
  EXPECT_NE(model, nullptr) << error;
  return model;
}

class EntityAIHitPartTest : public entities_test::EntityTest {
 protected:
  // compiler_ is declared before previousCompiler_, so it is fully constructed when its address is
  // installed. The compiler it replaces is kept for the destructor.
  EntityAIHitPartTest() : compiler_(GlobalGameState()), previousCompiler_(InstallConfigCodeCompiler(&compiler_)) {
    entities_test::ParseConfig(config_, "class Crate { scope = 2; }; class Bullet_Fixture { scope = 2; };");
    type_ = new EntityAIType(config_.FindEntry("Crate"));
  }
  ~EntityAIHitPartTest() override {
    // The type and the bank's cache go while config_ still exists, since the type was made from
    // one of its entries.
    type_.Free();
    GVehicleTypeBank().ReleaseCache();
    // The earlier compiler has to be back before compiler_ is destroyed, or the global pointer
    // would be left pointing at a dead object.
    InstallConfigCodeCompiler(previousCompiler_);
    // The game state outlives the fixture, so the variable is cleared to keep one test's array out
    // of the next.
    GlobalGameState().VarSet("hitParts", GameValue(), false, false, nullptr);
  }

  Ref<EntityAI> Listening(LODShape* shape) {
    Ref<EntityAI> entity(new EntityAI(shape, type_.Get(), CreationRecord{}));
    // The handler's text hands the whole argument over unchanged, so the tests see the same
    // nesting a script would.
    entity->AddEventHandler(kHitPart, RString("hitParts = _this"));
    return entity;
  }
  // The argument array the handler saw after the pass.
  GameValue Seen() {
    // When nothing was queued the pass does nothing, and the variable still holds what it held
    // before.
    world_.RunPass();
    return GlobalGameState().VarGet("hitParts", false, nullptr);
  }
  static std::vector<float> Numbers(const GameValue& value) {
    std::vector<float> numbers;
    // Walks over text elements too, so the ammunition's array of four numbers and a name gives
    // five entries, the last of which means nothing.
    for (int32_t i = 0; i < value.GetArray().Size(); ++i) numbers.push_back(value.GetArray()[i].GetScalar());
    return numbers;
  }
  static std::vector<std::string> Texts(const GameValue& value) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < value.GetArray().Size(); ++i) texts.emplace_back(value.GetArray()[i].GetString().CStr());
    return texts;
  }

  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previousCompiler_;
  PassWorld world_;
  ParamFile config_;
  Ref<EntityAIType> type_;
};

TEST_F(EntityAIHitPartTest, AShotOnAnEntityWithoutAShapeGivesTheDefaults) {
  const Ref<EntityAI> entity = Listening(nullptr);
  // The position (1, 2, 3) must come out as [1, 3, 2]. The direction (0, 0, 2) has length 2,
  // becomes (0, 0, 1), and comes out as [0, 1, 0].
  entity->RaiseHitPart(HitPartHit{{1, 2, 3}, {0, 0, 2}, 0, 0}, nullptr, nullptr);
  const GameValue seen = Seen();
  ASSERT_EQ(seen.GetType(), GameArray);
  ASSERT_EQ(seen.GetArray().Size(), 1) << "one hit";
  const GameValue& hit = seen.GetArray()[0];
  // Everything below reads fixed places up to 11, so the size is asserted first.
  ASSERT_EQ(hit.GetArray().Size(), 12);
  EXPECT_EQ(Numbers(hit.GetArray()[3]), (std::vector<float>{1, 3, 2})) << "position as [x, z, y]";
  EXPECT_EQ(Numbers(hit.GetArray()[4]), (std::vector<float>{0, 0, 0})) << "the entity stands still";
  EXPECT_EQ(hit.GetArray()[5].GetArray().Size(), 0) << "no selections";
  const GameValue& ammo = hit.GetArray()[6];
  ASSERT_EQ(ammo.GetArray().Size(), 5);
  EXPECT_EQ(Numbers(ammo).at(0), 0.0f);
  EXPECT_EQ(ammo.GetArray()[4].GetString(), "") << "no ammunition: [0, 0, 0, 0, \"\"]";
  EXPECT_EQ(Numbers(hit.GetArray()[7]), (std::vector<float>{0, 1, 0})) << "direction normalised, [x, z, y]";
  EXPECT_EQ(hit.GetArray()[8].GetScalar(), 1.0f) << "radius";
  EXPECT_EQ(hit.GetArray()[9].GetString(), "");
  EXPECT_TRUE(hit.GetArray()[10].GetBool()) << "a shot is a direct hit";
  const GameValue& bones = hit.GetArray()[11];
  ASSERT_EQ(bones.GetArray().Size(), 1) << "only the contact point";
  EXPECT_EQ(Numbers(bones.GetArray()[0]), (std::vector<float>{0, 0, 0}));
}

TEST_F(EntityAIHitPartTest, TheHitComponentGivesItsRadiusAndSelections) {
  const Ref<LODShape> model = TwoComponentModel();
  ASSERT_NE(model, nullptr);
  struct Case {
    int32_t component;
    std::vector<std::string> selections;
    bool fromComponent;
  };
  // The level has two components, so 2 is the first number past its end. Numbers outside the range
  // must fall back to no selections and a radius of 1.
  const Case cases[] = {
      {0, {"component01", "door"}, true},
      {1, {"component02"}, true},
      {2, {}, false},   // beyond the level's components
      {-1, {}, false},  // none hit
  };
  for (const Case& c : cases) {
    const Ref<EntityAI> entity = Listening(model.Get());
    entity->RaiseHitPart(HitPartHit{{0, 0.5f, 0}, {1, 0, 0}, 0, c.component}, nullptr, nullptr);
    const GameValue seen = Seen();
    ASSERT_EQ(seen.GetArray().Size(), 1) << c.component;
    const GameValue& hit = seen.GetArray()[0];
    EXPECT_EQ(Texts(hit.GetArray()[5]), c.selections) << c.component;
    const float radius = hit.GetArray()[8].GetScalar();
    if (c.fromComponent) {
      EXPECT_GT(radius, 0.0f);
      // 1 is the fallback radius, so any other positive value has to come from the component.
      EXPECT_NE(radius, 1.0f) << "the component's own radius";
    } else {
      EXPECT_EQ(radius, 1.0f) << c.component;
    }
  }
}

TEST_F(EntityAIHitPartTest, AnAmmunitionTypeGivesItsValuesAndName) {
  FixtureAmmunition values;
  // The source is a local object, so the earlier one must be put back before this function ends.
  HitPartAmmunitionSource* const previous = InstallHitPartAmmunition(&values);
  const Ref<EntityAIType> ammo(new EntityAIType(config_.FindEntry("Bullet_Fixture")));
  const Ref<EntityAI> entity = Listening(nullptr);
  entity->RaiseHitPart(HitPartHit{}, ammo.Get(), nullptr);
  const GameValue seen = Seen();
  // Restored after the pass, when the event no longer needs the values, and ahead of the
  // assertions, because a failed ASSERT returns at once and would skip it.
  InstallHitPartAmmunition(previous);
  ASSERT_EQ(seen.GetArray().Size(), 1);
  const GameValue& element = seen.GetArray()[0].GetArray()[6];
  std::vector<float> numbers = Numbers(element);
  ASSERT_EQ(numbers.size(), 5u);
  // Removes the entry that stands for the name, which is checked as text below.
  numbers.pop_back();
  EXPECT_EQ(numbers, (std::vector<float>{8, 2, 0.5f, 1}));
  EXPECT_EQ(element.GetArray()[4].GetString(), "Bullet_Fixture");
}

TEST_F(EntityAIHitPartTest, SeveralHitsArriveInOneArrayInTheirOrderAndTooManyAreCut) {
  const Ref<EntityAI> entity = Listening(nullptr);
  std::vector<HitPartInfo> hits(3);
  for (size_t i = 0; i < hits.size(); ++i) {
    // Each hit gets its own selection and its own value, 10, 20 and 30, so a swapped or repeated
    // hit shows up in either place.
    hits[i].selections.Add(RString(("component0" + std::to_string(i + 1)).c_str()));
    hits[i].fallbackHitValue = 10.0f * static_cast<float>(i + 1);
  }
  entity->RaiseHitPartEvent(kHitPart, hits);
  GameValue seen = Seen();
  ASSERT_EQ(seen.GetArray().Size(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const GameValue& hit = seen.GetArray()[i];
    EXPECT_EQ(hit.GetArray().Size(), 12);
    EXPECT_EQ(Texts(hit.GetArray()[5]), std::vector<std::string>{"component0" + std::to_string(i + 1)});
    EXPECT_EQ(Numbers(hit.GetArray()[6]).at(0), 10.0f * static_cast<float>(i + 1)) << "the fallback hit value";
    // Hits handed over as ready records are not marked direct, unlike the shot raised through
    // RaiseHitPart.
    EXPECT_FALSE(hit.GetArray()[10].GetBool());
  }

  // Five more than the cap. Going by the logged line, 69 hits are given and the first 64 arrive.
  entity->RaiseHitPartEvent(kHitPart, std::vector<HitPartInfo>(kMaxHitPartHits + 5));
  seen = Seen();
  EXPECT_EQ(seen.GetArray().Size(), kMaxHitPartHits);
  // One line for the whole raise, not one for each hit that was cut.
  EXPECT_EQ(LoggedCount("hits, the first 64 kept"), 1);
}

TEST_F(EntityAIHitPartTest, NothingIsRaisedWithoutAReceiver) {
  const Ref<EntityAI> entity(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  // A marker value: an event raised without a handler must leave this 5 in place.
  GlobalGameState().VarSet("hitParts", GameValue(5.0f), false, false, nullptr);
  entity->RaiseHitPart(HitPartHit{}, nullptr, nullptr);
  entity->RaiseHitPartEvent(kHitPart, std::vector<HitPartInfo>(2));
  EXPECT_EQ(Seen().GetScalar(), 5.0f);
}

}  // namespace entity_ai_hit_part_test
