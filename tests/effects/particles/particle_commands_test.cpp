// The particle commands over script values: the particle array and its
// errors, the randomisation array, the circle, the interval, and "drop"
// making a particle for the World's cloudlets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/strings/interned_string.h"
#include "effects/particles/particle.h"
#include "effects/particles/particle_commands.h"
#include "effects/particles/particle_source_entity.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_state.h"
#include "exprscript/game_type.h"
#include "modelanim/skeletal/skeleton.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "tests/entities/entity_support.h"

namespace particle_commands_test {
namespace {

// The script world of the tests: the text "#source" stands for the one
// particle source, "#gone" for an object value that holds no object.
class FixtureParticleWorld final : public ParticleScriptWorld {
 public:
  // Installing hands back the world that was active before, and the destructor puts that one back.
  // Worlds can therefore be nested, as long as they are destroyed in reverse order of
  // construction; two tests below put a second world over the fixture's.
  explicit FixtureParticleWorld(Object* source) : source_(source), previous_(InstallParticleScriptWorld(this)) {}
  // If the install call returned this same object there is no older world to restore, so null goes
  // in rather than a pointer to an object being destroyed.
  ~FixtureParticleWorld() override { InstallParticleScriptWorld(previous_ == this ? nullptr : previous_); }

  bool IsObjectValue(const GameValue& value) const override {
    return value.GetType() == GameString && (value.GetString() == "#source" || value.GetString() == "#gone");
  }
  // A value can pass IsObjectValue and still give null here. "#gone" does exactly that, which lets
  // the tests tell "not an object" apart from "an object value with nothing in it".
  Object* ObjectOf(const GameValue& value) const override {
    return value.GetType() == GameString && value.GetString() == "#source" ? source_ : nullptr;
  }
  EntityType* ParticleEntityType() const override { return type_.Get(); }
  void AddParticle(Entity& particle) const override { added.emplace_back(&particle); }

  // AddParticle is const, so the list has to be mutable. The Refs keep each dropped particle alive
  // after the command returns, so that a test can look into it.
  mutable std::vector<Ref<Entity>> added;

 private:
  // Not owned: whoever builds the world must keep the object alive for as long as the world is
  // installed.
  Object* source_;
  const Ref<EntityType> type_ = new entities_test::CountedType();
  ParticleScriptWorld* previous_;
};

// Every model is ready at once.
class ReadyModels final : public ParticleEmissionScene {
 public:
  ReadyModels() : previous_(InstallParticleEmissionScene(this)) {}
  ~ReadyModels() override { InstallParticleEmissionScene(previous_ == this ? nullptr : previous_); }
  // Each request gets a fresh empty shape, or null while ready is false, which is how a test plays
  // a model that is still loading.
  Ref<LODShape> RequestShape(const RString&, bool) override { return ready ? new LODShape() : nullptr; }
  bool ready = true;

 private:
  ParticleEmissionScene* previous_;
};

GameArrayType Values(std::initializer_list<GameValue> values) {
  GameArrayType array;
  for (const GameValue& value : values) array.Add(value);
  return array;
}

GameArrayType Numbers(std::initializer_list<float> values) {
  GameArrayType array;
  for (const float value : values) array.Add(GameValue(value));
  return array;
}

// A valid drop array of 19 elements with a world position.
GameArrayType ParticleArray() {
  // The tests replace elements by index, so the order matters: 0 model, 2 kind, 3 timer period, 4
  // life time, 5 position, 6 velocity, 11 sizes, 12 colours, 17 the script read back as
  // beforeDestroyScript, 18 the attached object. Adding an element in the middle would shift all
  // the indices used below.
  GameArrayType array;
  array.Add(GameValue("fx\\drop"));
  array.Add(GameValue(""));
  array.Add(GameValue("Billboard"));
  array.Add(GameValue(0.5f));  // timer period
  array.Add(GameValue(4.0f));  // life time
  array.Add(GameValue(Numbers({10, 20, 3})));
  array.Add(GameValue(Numbers({1, 2, 3})));
  // These are elements 7 to 10, four plain numbers; the 1.0 among them is read back as the weight.
  for (const float value : {0.5f, 1.0f, 0.25f, 0.1f}) array.Add(GameValue(value));
  array.Add(GameValue(Numbers({1, 2})));
  // The colours are a list of colours, each itself an array of four numbers, so even a single
  // colour is nested twice.
  GameArrayType colors;
  colors.Add(GameValue(Numbers({1, 0, 0, 1})));
  array.Add(GameValue(colors));
  array.Add(GameValue(Numbers({1})));
  array.Add(GameValue(0.0f));
  array.Add(GameValue(0.0f));
  array.Add(GameValue(""));
  array.Add(GameValue("gone.sqf"));
  array.Add(GameValue(""));
  return array;
}

class ParticleCommandsTest : public entities_test::EntityTest {
 protected:
  // The source starts with a type of its own, so the error test can check that a failed command
  // leaves that same type object in place.
  ParticleCommandsTest() { source_->type = new CParticleType(); }

  const Ref<EntityType> sourceType_ = new entities_test::CountedType();
  // Members are built in the order of their declaration: the source needs its type, and the world
  // needs the source. Destruction runs backwards, so the world is uninstalled before the source it
  // points to is released.
  const Ref<CParticleSource> source_ = new CParticleSource(sourceType_.Get(), CreationRecord{});
  FixtureParticleWorld world_{source_.Get()};
  ReadyModels models_;
};

TEST_F(ParticleCommandsTest, ArraysOfTheWrongSizeReportDimWithTheCountsFoundAndExpected) {
  struct Case {
    int size;
    // The accepted sizes run from 19 to 22; the rows take both ends and the nearest size outside
    // each.
    bool fails;
  } const cases[] = {{18, true}, {19, false}, {22, false}, {23, true}};
  for (const Case& c : cases) {
    GameArrayType array = ParticleArray();
    while (array.Size() > c.size) array.Delete(array.Size() - 1);
    // Size 18 is reached by cutting the last element and larger sizes by padding. The first extra
    // element, number 19, is a number (the angle), and those after it are booleans, so 22 becomes
    // 0.0, false, false and passes on its types as well as on its count.
    if (array.Size() < c.size) array.Add(GameValue(0.0f));
    if (array.Size() < c.size) array.Add(GameValue(false));
    if (array.Size() < c.size) array.Add(GameValue(false));
    while (array.Size() < c.size) array.Add(GameValue(false));
    GameState state;
    CParticleSourceBase record;
    EXPECT_EQ(ParseParticleArray(state, array, ParticleArrayMode::kDrop, record), !c.fails) << c.size;
    EXPECT_EQ(state.GetLastErrorCode(), c.fails ? EvalDim : EvalOK) << c.size;
    // The message has to name both counts: 18 elements found and 19 as the least expected.
    if (c.size == 18) {
      const std::string text = state.GetLastErrorText().CStr();
      EXPECT_NE(text.find("18"), std::string::npos) << text;
      EXPECT_NE(text.find("19"), std::string::npos) << text;
    }
  }
}

TEST_F(ParticleCommandsTest, ElementErrorsFailWithTheirCodeAndKeepTheRecordsType) {
  struct Case {
    const char* what;
    int element;
    GameValue value;
    // EvalOK in a row does not mean that the array is accepted. An empty model name and an object
    // value without an object make the parser return false without reporting an error.
    EvalError code;
  };
  GameArrayType longColors;
  for (int i = 0; i < 65; ++i) longColors.Add(GameValue(Numbers({1, 1, 1, 1})));
  GameArrayType longSizes;
  for (int i = 0; i < 65; ++i) longSizes.Add(GameValue(1.0f));
  // A colour needs four components; this one has three.
  GameArrayType shortColor;
  shortColor.Add(GameValue(Numbers({1, 1, 1})));
  // One colour whose only component is an empty array instead of a number, so the nesting is one
  // level deeper than a colour allows.
  GameArrayType nested;
  nested.Add(GameValue(Values({GameValue(Values({}))})));
  // The codes follow a pattern: EvalDim for a list with a wrong number of entries, EvalType for a
  // value of the wrong type, and EvalGen for an unknown kind or a malformed vector or colour. A
  // velocity of two is thus EvalGen, while a model array of two is EvalDim.
  const Case cases[] = {
      {"empty model name", 0, GameValue(""), EvalOK},
      {"model neither text nor array", 0, GameValue(1.0f), EvalType},
      {"model array too short", 0, GameValue(Numbers({1, 2})), EvalDim},
      {"unknown kind", 2, GameValue("Sprite"), EvalGen},
      {"life time not a number", 4, GameValue("4"), EvalType},
      {"velocity of two", 6, GameValue(Numbers({1, 2})), EvalGen},
      {"colour of three", 12, GameValue(shortColor), EvalGen},
      {"colour nested deeper", 12, GameValue(nested), EvalGen},
      {"65 colours", 12, GameValue(longColors), EvalDim},
      {"65 sizes", 11, GameValue(longSizes), EvalDim},
      {"object that holds none", 18, GameValue("#gone"), EvalOK},
      {"object pair of one", 18, GameValue(Numbers({1})), EvalDim},
  };
  for (const Case& c : cases) {
    GameArrayType array = ParticleArray();
    // Only one element is swapped, so the array keeps its 19 elements and passes the size check;
    // the failure must come from the element itself.
    array[c.element] = c.value;
    GameState state;
    CParticleSourceBase record;
    // Holding a Ref to the old type keeps it alive, so a new type could not turn up at the same
    // address and make the pointer comparison below pass by chance.
    const Ref<CParticleType> before = record.type = new CParticleType();
    EXPECT_FALSE(ParseParticleArray(state, array, ParticleArrayMode::kDrop, record)) << c.what;
    EXPECT_EQ(state.GetLastErrorCode(), c.code) << c.what;
    EXPECT_EQ(record.type.Get(), before.Get()) << c.what;
  }
}

TEST_F(ParticleCommandsTest, AnAttachedObjectsBonesAreFoundInItsModelsSkeletonWhateverTheScriptsCase) {
  Ref<SkeletonSource> bones = new SkeletonSource(RString("human"));
  bones->bones.Add(SkeletonBone{InternedString("pelvis"), InternedString("")});
  bones->bones.Add(SkeletonBone{InternedString("spine"), InternedString("pelvis")});
  bones->FindParents();
  Ref<LODShape> model = new LODShape;
  model->skeletonSource = bones;
  model->skeleton = new Skeleton(InternedString("human"), bones);
  const Ref<Object> body = new Object(model.Get(), CreationRecord{}, true);
  // Over this scope "#source" names the body instead of the fixture's particle source; the
  // fixture's world returns when this one is destroyed.
  FixtureParticleWorld world(body.Get());
  GameArrayType array = ParticleArray();
  array[5] = GameValue(Numbers({0, 0, 0}));
  // Element 18 in its long form: the object, then a list that opens with a vector and goes on with
  // one pair of bone name and number per bone.
  array[18] = GameValue(Values({GameValue("#source"), GameValue(Values({GameValue(Numbers({0, 0, 1})),
                                                                       GameValue(Values({GameValue("Spine"), GameValue(0.5f)})),
                                                                       GameValue(Values({GameValue("tail"), GameValue(0.5f)}))}))}));
  GameState state;
  CParticleSourceBase record;
  ASSERT_TRUE(ParseParticleArray(state, array, ParticleArrayMode::kSource, record)) << state.GetLastErrorText().CStr();
  ASSERT_EQ(record.type->bones.Size(), 2);
  // "Spine" matches the bone "spine", which was added second and so has index 1.
  EXPECT_EQ(record.type->bones[0].boneIndex, 1);
  // A bone the skeleton does not have is neither dropped nor an error: it keeps its place in the
  // list with index -1.
  EXPECT_EQ(record.type->bones[1].boneIndex, -1);
}

TEST_F(ParticleCommandsTest, TheArrayFillsTheRecordAndANewType) {
  GameArrayType array = ParticleArray();
  // The model may be an array instead of a plain name: the name first, then the numbers of the
  // frame sequence. The loop flag is left out here.
  GameArrayType model;
  for (const GameValue& item : {GameValue("fx\\Sheet"), GameValue(4.0f), GameValue(0.0f), GameValue(0.0f)}) {
    model.Add(item);
  }
  array[0] = GameValue(model);
  // Elements 19 and 20 are optional: the angle, and then whether the particle stays on the
  // surface.
  array.Add(GameValue(0.75f));
  array.Add(GameValue(true));
  GameState state;
  CParticleSourceBase record;
  ASSERT_TRUE(ParseParticleArray(state, array, ParticleArrayMode::kSource, record));
  // The model name is stored in lower case and with the extension added: "fx\\Sheet" becomes
  // "fx\\sheet.p3d".
  EXPECT_STREQ(record.particleShape.CStr(), "fx\\sheet.p3d");
  EXPECT_EQ(record.frameSequence.ntieth, 4);
  EXPECT_EQ(record.frameSequence.frameCount, 1);  // at least 1
  EXPECT_TRUE(record.frameSequence.Loops());      // not given
  EXPECT_TRUE(record.onSurface);
  ASSERT_NE(record.type.Get(), nullptr);
  const CParticleType& type = *record.type;
  EXPECT_EQ(type.particleType, kParticleBillboard);
  EXPECT_EQ(type.lifeTime, 4.0f);
  // Source mode: a vector relative to the source, script order (x, z, y).
  EXPECT_EQ(type.position, Vector3(10, 3, 20));
  EXPECT_EQ(type.moveVelocity, Vector3(1, 3, 2));
  EXPECT_EQ(type.weight, 1.0f);
  EXPECT_EQ(type.angle, 0.75f);
  ASSERT_EQ(type.size.Size(), 2);
  ASSERT_EQ(type.color.Size(), 1);
  EXPECT_STREQ(type.beforeDestroyScript.CStr(), "gone.sqf");
  EXPECT_FALSE(type.isObject);
}

TEST_F(ParticleCommandsTest, DropMakesOneParticleAtTheScriptPositionOnlyWhenTheModelIsReady) {
  GameState state;
  // A drop without a ready model is lost, not queued: the first call leaves nothing behind, and
  // after the second there is exactly one particle.
  models_.ready = false;
  DropParticleCommand(&state, GameValue(ParticleArray()));
  EXPECT_TRUE(world_.added.empty());
  models_.ready = true;
  DropParticleCommand(&state, GameValue(ParticleArray()));
  ASSERT_EQ(world_.added.size(), 1u);
  const auto* const particle = dynamic_cast<const CParticle*>(world_.added[0].Get());
  ASSERT_NE(particle, nullptr);
  // [10, 20, 3]: 3 m up at (10, 20) on the stand-in's flat world.
  EXPECT_EQ(particle->Position(), Vector3(10, 3, 20));
  EXPECT_EQ(particle->MoveVelocity(), Vector3(1, 3, 2));
  EXPECT_EQ(particle->LifeTime(), 4.0f);
  // Both calls used this state, so a model that is not ready does not count as a script error
  // either.
  EXPECT_EQ(state.GetLastErrorCode(), EvalOK);
}

TEST_F(ParticleCommandsTest, SourceCommandsChangeTheSourcesRecord) {
  GameState state;
  const GameValue source("#source");
  // The array is the radius and then the velocity. The velocity is in script order with the height
  // last, so [1, 0, 3] is stored as (1, 3, 0).
  SetParticleCircleCommand(&state, source, GameValue(Values({GameValue(2.0f), GameValue(Numbers({1, 0, 3}))})));
  EXPECT_EQ(source_->circleRadius, 2.0f);
  EXPECT_EQ(source_->circleVelocity, Vector3(1, 3, 0));

  // The array below has eight elements and no angle. Starting from 9 shows that a missing angle
  // variation is reset to 0 and does not keep its old value.
  source_->randomization.angleVar = 9.0f;
  GameArrayType random;
  random.Add(GameValue(0.5f));
  random.Add(GameValue(Numbers({1, 2, 3})));
  random.Add(GameValue(Numbers({4, 5, 6})));
  random.Add(GameValue(0.25f));
  random.Add(GameValue(0.1f));
  random.Add(GameValue(Numbers({0.1f, 0.2f, 0.3f, 0.4f})));
  random.Add(GameValue(1.0f));
  random.Add(GameValue(2.0f));
  SetParticleRandomCommand(&state, source, GameValue(random));
  EXPECT_EQ(source_->randomization.angleVar, 0.0f);
  EXPECT_EQ(source_->randomization.positionVar, Vector3(1, 3, 2));
  // Unlike the vectors, a colour keeps its components in the order given.
  EXPECT_EQ(source_->randomization.colorVar, Color(0.1f, 0.2f, 0.3f, 0.4f));

  source_->interval = 0.5f;
  SetDropIntervalCommand(&state, source, GameValue(0.0f));
  // Zero is a valid interval and is stored as it is; a source with that interval emits nothing.
  EXPECT_EQ(source_->interval, 0.0f);
  EXPECT_EQ(state.GetLastErrorCode(), EvalOK);

  // The parameters replace what the source shows and keep its emission.
  source_->interval = 0.1f;
  SetParticleParamsCommand(&state, source, GameValue(ParticleArray()));
  EXPECT_STREQ(source_->particleShape.CStr(), "fx\\drop.p3d");
  EXPECT_EQ(source_->type->lifeTime, 4.0f);
  // The array's own timer period, 0.5, belongs to the particle and must not end up in the source's
  // interval.
  EXPECT_EQ(source_->interval, 0.1f);
  EXPECT_EQ(source_->randomization.positionVar, Vector3(1, 3, 2));
}

TEST_F(ParticleCommandsTest, SourceCommandErrorsLeaveTheSourceAsItWas) {
  struct Case {
    const char* what;
    // The commands under test share this signature: state, source value, argument array. One loop
    // can thus run them all.
    GameValue (*command)(GameState*, const GameValue&, const GameValue&);
    GameValue array;
    EvalError code;
  } const cases[] = {
      {"circle of one", &SetParticleCircleCommand, GameValue(Numbers({2})), EvalDim},
      {"circle radius text", &SetParticleCircleCommand, GameValue(Values({GameValue("2"), GameValue(Numbers({1, 0, 3}))})),
       EvalType},
      {"circle velocity of two", &SetParticleCircleCommand,
       GameValue(Values({GameValue(2.0f), GameValue(Numbers({1, 0}))})), EvalGen},
      {"random of seven", &SetParticleRandomCommand, GameValue(Numbers({1, 2, 3, 4, 5, 6, 7})), EvalDim},
      {"params of eighteen", &SetParticleParamsCommand, GameValue(Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                                                            14, 15, 16, 17, 18})),
       EvalDim},
  };
  for (const Case& c : cases) {
    GameState state;
    // The value 7 occurs in none of the circle rows, so any write to the source before the error
    // would show.
    source_->circleRadius = 7.0f;
    source_->randomization.lifeTimeVar = 7.0f;
    const Ref<CParticleType> before = source_->type;
    c.command(&state, GameValue("#source"), c.array);
    EXPECT_EQ(state.GetLastErrorCode(), c.code) << c.what;
    // In the row with a velocity of two the radius 2.0 is valid by itself, yet it must not be
    // stored: the whole array is checked before anything is written.
    EXPECT_EQ(source_->circleRadius, 7.0f) << c.what;
    EXPECT_EQ(source_->randomization.lifeTimeVar, 7.0f) << c.what;
    EXPECT_EQ(source_->type.Get(), before.Get()) << c.what;
  }
  // Anything but a particle source is ignored without a message.
  GameState state;
  SetDropIntervalCommand(&state, GameValue("#gone"), GameValue(1.0f));
  // An array of one would be EvalDim for a real source. No error here shows that the source is
  // looked at before the array.
  SetParticleCircleCommand(&state, GameValue(1.0f), GameValue(Numbers({1})));
  EXPECT_EQ(state.GetLastErrorCode(), EvalOK);
}

TEST_F(ParticleCommandsTest, ANewerEngineSourceIsPlacedAndAShortArrayRefused) {
  const Ref<CParticleSourceZrn> zrn = new CParticleSourceZrn(sourceType_.Get(), CreationRecord{});
  const ParticleSourceRecords& records = TheParticleSourceRecords();
  // The two lookups exclude each other for this source: it is known as the newer engine's kind and
  // gives null as an ordinary particle source.
  ASSERT_TRUE(records.IsNewerEngineSource(*zrn));
  EXPECT_EQ(records.IsParticleSource(*zrn), nullptr);
  struct Case {
    const char* what;
    // For this kind of source the array has just three elements: effect name, position and a
    // number.
    GameArrayType array;
    EvalError code;
    bool placed;
  } const cases[] = {
      {"placed", Values({GameValue("fx\\spark"), GameValue(Numbers({1, 2, 3})), GameValue(0.0f)}), EvalOK, true},
      {"two elements", Values({GameValue("fx\\spark"), GameValue(Numbers({1, 2, 3}))}), EvalDim, false},
      {"position of two", Values({GameValue("fx\\spark"), GameValue(Numbers({1, 2})), GameValue(0.0f)}), EvalGen,
       false},
      {"memory point without a parent", Values({GameValue("fx\\spark"), GameValue("pos"), GameValue(0.0f)}), EvalType,
       false},
  };
  // "#source" names the newer source here.
  const FixtureParticleWorld zrnWorld(zrn.Get());
  for (const Case& c : cases) {
    // All rows share one source, so its position is reset each time; otherwise the place set by
    // the first row would make the refused rows look placed.
    zrn->SetTransform(kIdentityMatrix4);
    GameState state;
    const GameValue result = SetParticleParamsCommand(&state, GameValue("#source"), GameValue(c.array));
    EXPECT_EQ(state.GetLastErrorCode(), c.code) << c.what;
    // Script position [1, 2, 3] is (1, 3, 2) in the engine's order. Refused rows must not reach
    // it.
    EXPECT_EQ(zrn->GetTransform().position == Vector3(1, 3, 2), c.placed) << c.what;
    // The return value is checked for the errors in the elements only, not for the wrong size.
    if (c.code == EvalGen || c.code == EvalType) {
      EXPECT_FALSE(result.GetBool()) << c.what;
    }
  }
}

}  // namespace
}  // namespace particle_commands_test
