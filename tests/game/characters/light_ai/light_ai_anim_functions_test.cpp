// The functions a light AI character's graph calls: their keys (the
// graph's own key of their argument types), their registration, and the
// arguments each hands to the character.

#include "game/characters/light_ai/light_ai_anim_functions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/name_hash_crc.h"
#include "tests/animation/compiled/anim_graph_test_context.h"

namespace light_ai_anim_functions_test {

using zrn::AnimValueType;

// Turns each call into one line of text, the function's name and then its arguments, so that a
// test checks the function called and the order of its arguments with a single comparison.
class RecordingFunctionTarget final : public LightAIAnimFunctionTarget {
 public:
  void OnDeath() override { calls.push_back("OnDeath"); }
  void AddDamageSphere(float duration, float radius, uint32_t point) override {
    calls.push_back("AddDamageSphere " + Text(duration) + " " + Text(radius) + " " + std::to_string(point));
  }
  void AddDamageSphereWithAmmo(float duration, float radius, uint32_t point, uint32_t ammo) override {
    calls.push_back("AddDamageSphereWithAmmo " + Text(duration) + " " + Text(radius) + " " + std::to_string(point) +
                    " " + std::to_string(ammo));
  }
  void AddNoise(uint32_t noise, uint32_t point) override {
    calls.push_back("AddNoise " + std::to_string(noise) + " " + std::to_string(point));
  }
  void AIAnimationEvent(uint32_t event) override { calls.push_back("AIAnimationEvent " + std::to_string(event)); }
  void PlaySound(uint32_t sound) override { calls.push_back("PlaySound " + std::to_string(sound)); }
  void Step(uint32_t foot, uint32_t noise) override {
    calls.push_back("Step " + std::to_string(foot) + " " + std::to_string(noise));
  }
  void OnMoveAnimChange(uint32_t move) override { calls.push_back("OnMoveAnimChange " + std::to_string(move)); }

  // Writes hundredths as a whole number: 0.5 becomes "50" and 0.25 becomes "25". The cast cuts off
  // any rest, so test values should be exact in hundredths and in binary, as these two are.
  static std::string Text(float value) { return std::to_string(static_cast<int>(value * 100.0f)); }
  std::vector<std::string> calls;
};

// The argument types of one function as the graph declares them. Names and points are passed as
// hashes and have the type kFlag.
struct FunctionShape {
  const char* name;
  std::vector<AnimValueType> arguments;
};

const std::vector<FunctionShape>& LightAIFunctionShapes() {
  using enum AnimValueType;
  // Static, so the list is built once and the returned reference stays valid after the call.
  static const std::vector<FunctionShape> shapes = {
      {"OnDeath", {}},
      {"AddDamageSphere", {kFloat, kFloat, kFlag}},
      {"AddDamageSphereWithAmmo", {kFloat, kFloat, kFlag, kFlag}},
      {"AddNoise", {kFlag, kFlag}},
      {"AIAnimationEvent", {kFlag}},
      {"PlaySound", {kFlag}},
      {"Step", {kFlag, kFlag}},
      {"OnMoveAnimChange", {kFlag}},
  };
  return shapes;
}

TEST(LightAIAnimFunctionsTest, KeysAreTheGraphsKeysOfTheArgumentTypes) {
  // The light AI key is made from the name and the number of arguments alone, while the graph's
  // key needs their types. This can agree because in the list above the count settles the types:
  // one or two are all flags, three are two floats and a flag, four are two floats and two flags.
  // A new function that breaks this pattern would fail here.
  for (const FunctionShape& shape : LightAIFunctionShapes()) {
    EXPECT_EQ(LightAIAnimFunctionKey(shape.name, static_cast<int32_t>(shape.arguments.size())),
              zrn::AnimFunctionKey(shape.name, shape.arguments))
        << shape.name;
  }
  // Fixed offsets from the name's hash. If both key functions changed in the same way, the
  // comparison above would still pass, but these two lines would not.
  EXPECT_EQ(LightAIAnimFunctionKey("Step", 2), CalcNameHash("Step") + 15u);
  EXPECT_EQ(LightAIAnimFunctionKey("AddDamageSphereWithAmmo", 4), CalcNameHash("AddDamageSphereWithAmmo") + 250u);
}

TEST(LightAIAnimFunctionsTest, AllEightRegisterAndAKeyHeldAlreadyKeepsItsHandler) {
  RecordingFunctionTarget target;
  LightAIAnimFunctions functions(target);
  zrn::AnimFunctionTable fresh;
  // The result counts the handlers newly entered, not those offered, so the second call on the
  // same table gives 0.
  EXPECT_EQ(functions.RegisterInto(fresh), 8);
  EXPECT_EQ(fresh.Count(), 8u);
  EXPECT_EQ(functions.RegisterInto(fresh), 0) << "a second registration changes nothing";

  RecordingFunctionTarget otherTarget;
  LightAIAnimFunctions other(otherTarget);
  zrn::AnimFunctionTable held;
  const uint32_t stepKey = LightAIAnimFunctionKey("Step", 2);
  // Puts the first object's Step handler into the second table before the other object registers.
  ASSERT_TRUE(held.Register(stepKey, fresh.Find(stepKey)));
  // Seven of the eight are new. The count alone wouldn't show whose Step handler stayed, so the
  // next line compares the handlers themselves.
  EXPECT_EQ(other.RegisterInto(held), 7);
  EXPECT_EQ(held.Find(stepKey), fresh.Find(stepKey));
}

TEST(LightAIAnimFunctionsTest, EachFunctionHandsItsArgumentsToTheCharacter) {
  using enum AnimValueType;
  // Four graph values, two floats followed by two flags, which is enough for the longest argument
  // list here.
  std::vector<zrn::AnimGraphValueDef> definitions(4);
  const AnimValueType types[] = {kFloat, kFloat, kFlag, kFlag};
  for (size_t i = 0; i < definitions.size(); ++i) {
    // Ids and name hashes start at 1, while the slots that the calls refer to start at 0.
    definitions[i].id = i + 1;
    definitions[i].nameHash = static_cast<uint32_t>(i + 1);
    definitions[i].type = types[i];
  }
  zrn::animation_test::TestGraph graph(definitions, definitions.size());
  graph.Values()[0].SetRawFloat(0.5f);
  graph.Values()[1].SetRawFloat(0.25f);
  const uint32_t point = CalcNameHash("righthand");
  const uint32_t ammo = CalcNameHash("SampleMeleeHit");
  // The hash is stored as a signed number and read back as an unsigned one. The bits stay the
  // same, so the expected text is made from the unsigned hash.
  graph.Values()[2].SetRawInt(static_cast<int32_t>(point));
  graph.Values()[3].SetRawInt(static_cast<int32_t>(ammo));

  RecordingFunctionTarget target;
  LightAIAnimFunctions functions(target);
  ASSERT_EQ(functions.RegisterInto(graph.Functions()), 8);
  // These are slot numbers in the graph, not the arguments themselves. The handler fetches the
  // values: slot 0 holds 0.5 and slot 2 the point's hash.
  const std::vector<int32_t> floatsAndNames = {0, 1, 2, 3};
  const std::vector<int32_t> names = {2, 3};
  struct Case {
    const char* name;
    int32_t argumentCount;
    // A pointer, so that OnDeath can go without any; null is turned into an empty span at the
    // call.
    const std::vector<int32_t>* slots;
    std::string expected;
  };
  const std::string p = std::to_string(point);
  const std::string a = std::to_string(ammo);
  // The functions of one argument are also given both name slots. Their expected text holds only
  // the first, so a surplus slot is ignored.
  const Case cases[] = {
      {"OnDeath", 0, nullptr, "OnDeath"},
      {"AddDamageSphere", 3, &floatsAndNames, "AddDamageSphere 50 25 " + p},
      {"AddDamageSphereWithAmmo", 4, &floatsAndNames, "AddDamageSphereWithAmmo 50 25 " + p + " " + a},
      {"AddNoise", 2, &names, "AddNoise " + p + " " + a},
      {"AIAnimationEvent", 1, &names, "AIAnimationEvent " + p},
      {"PlaySound", 1, &names, "PlaySound " + p},
      {"Step", 2, &names, "Step " + p + " " + a},
      {"OnMoveAnimChange", 1, &names, "OnMoveAnimChange " + p},
  };
  for (const Case& c : cases) {
    // Emptied for each function, so the single entry checked below comes from this call alone.
    target.calls.clear();
    zrn::AnimFunctionHandler* const handler = graph.Functions().Find(LightAIAnimFunctionKey(c.name, c.argumentCount));
    ASSERT_NE(handler, nullptr) << c.name;
    handler->Call(graph, c.slots != nullptr ? std::span<const int32_t>(*c.slots) : std::span<const int32_t>());
    ASSERT_EQ(target.calls.size(), 1u) << c.name;
    EXPECT_EQ(target.calls[0], c.expected);
  }

  // A call short of arguments reads 0 for the missing ones.
  target.calls.clear();
  // Only slot 2 is passed. The foot gets its hash, and the noise falls back to 0 without a read
  // past the end of the span.
  graph.Functions().Find(LightAIAnimFunctionKey("Step", 2))->Call(graph, std::span<const int32_t>(names).first(1));
  EXPECT_EQ(target.calls, std::vector<std::string>({"Step " + p + " 0"}));
}

}  // namespace light_ai_anim_functions_test
