// The source record: kinds by name, the in-place operations, the position
// queries and the save archive with its defaults and the "hasType" rule.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "effects/particles/particle_source_base.h"
#include "tests/entities/entity_support.h"
#include "tests/support/recording_frame_functions.h"

namespace particle_source_record_test {
namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Matching ignores letter case, so "billboard" and "Billboard" both give 0. Null, empty and
// unknown names give INT32_MIN instead of 0, because 0 is already the kind of "Billboard" and a
// failed lookup must stay distinguishable from it.
TEST(ParticleKindsTest, NamesMatchWithoutCaseAndOthersHaveNoKind) {
  struct Case {
    const char* name;
    int32_t kind;
  } const cases[] = {
      {"Billboard", 0}, {"billboard", 0}, {"SpaceObject", 1}, {"SPACEOBJECT", 1},
      {"Sprite", INT32_MIN}, {"", INT32_MIN}, {nullptr, INT32_MIN}, {"ERROR", INT32_MIN},
  };
  // The case's name goes into the failure message, and the null row gets the label "null" so that
  // it can be told from the row with the empty string.
  for (const Case& c : cases) EXPECT_EQ(ParticleKindFromName(c.name), c.kind) << (c.name ? c.name : "null");
}

// Each field gets a value of its own, so a copy into the wrong field shows up. The two
// coefficients are set to non-neutral values (7 and a mixed colour) because the result must be 1
// and white even then: copying them would give 7 where 1 is expected.
TEST(ParticleInitTest, FromTypeCopiesTheTypeWithoutSpreadAndNeutralCoefficients) {
  CParticleType type;
  type.lifeTime = 3.0f;
  type.position = {1, 2, 3};
  type.moveVelocity = {4, 5, 6};
  type.rotationVelocity = 0.5f;
  type.angle = 0.25f;
  type.sizeCoef = 7.0f;
  type.colorCoef = {0.1f, 0.2f, 0.3f, 0.4f};
  type.randomDirectionPeriod = 2.0f;
  type.randomDirectionIntensity = 0.75f;
  const ParticleInit init = ParticleInit::FromType(type);
  EXPECT_EQ(init.lifeTime, 3.0f);
  EXPECT_EQ(init.position, Vector3(1, 2, 3));
  EXPECT_EQ(init.moveVelocity, Vector3(4, 5, 6));
  EXPECT_EQ(init.rotationVelocity, 0.5f);
  EXPECT_EQ(init.angle, 0.25f);
  EXPECT_EQ(init.randomDirectionPeriod, 2.0f);
  EXPECT_EQ(init.randomDirectionIntensity, 0.75f);
  // The type's coefficients belong to the type, not to the particle.
  EXPECT_EQ(init.sizeCoef, 1.0f);
  EXPECT_EQ(init.colorCoef, Color(1, 1, 1, 1));
}

// AssignParticle takes over what a particle looks like (name, shape, frame sequence, animation,
// type, the surface flag) and leaves how the target emits: interval, randomization and circle. The
// two records differ in both groups, so a field on the wrong side of that line fails here.
TEST(ParticleSourceOperationsTest, AssignParticleSharesTheTypeAndKeepsTheTargetsEmission) {
  CParticleSourceBase temporary;
  temporary.name = "Smoke";
  temporary.particleShape = "fx\\smoke.p3d";
  // The initialiser order is ntieth, index, frameCount, loop flag: {8, 2, 4, 1} means ntieth 8,
  // index 2, four frames, looping.
  temporary.frameSequence = {8, 2, 4, 1};
  temporary.animationName = "spin";
  temporary.type = new CParticleType();
  temporary.onSurface = true;
  // The 9s are markers. If AssignParticle copied emission values, the target would show 9 instead
  // of its own 0.5 and 1.5.
  temporary.interval = 9.0f;
  temporary.randomization.lifeTimeVar = 9.0f;

  CParticleSourceBase target;
  target.interval = 0.5f;
  target.randomization.lifeTimeVar = 1.5f;
  target.SetCircle(2.0f, {1, 0, 3});
  target.AssignParticle(temporary);
  EXPECT_STREQ(target.name.CStr(), "Smoke");
  EXPECT_STREQ(target.particleShape.CStr(), "fx\\smoke.p3d");
  EXPECT_EQ(target.frameSequence.ntieth, 8);
  EXPECT_EQ(target.frameSequence.frameCount, 4);
  EXPECT_TRUE(target.frameSequence.Loops());
  EXPECT_STREQ(target.animationName.CStr(), "spin");
  // Compares pointers, not contents: after the call both records refer to one CParticleType, so a
  // later change made through either record is seen by the other.
  EXPECT_EQ(target.type.Get(), temporary.type.Get());
  EXPECT_TRUE(target.onSurface);
  EXPECT_EQ(target.interval, 0.5f);
  EXPECT_EQ(target.randomization.lifeTimeVar, 1.5f);
  EXPECT_EQ(target.circleRadius, 2.0f);
  EXPECT_EQ(target.circleVelocity, Vector3(1, 0, 3));
}

// Detaching does not bring back the position held before the attach. The point goes {5, 5, 5},
// then {1, 2, 3} on attach, then zero on detach, so a caller that needs the old point has to keep
// it.
TEST(ParticleSourceOperationsTest, DetachAfterAttachLeavesTheEmissionPointAtZero) {
  CParticleSourceBase record;
  record.type = new CParticleType();
  record.type->position = {5, 5, 5};
  // A null object is accepted. The type still counts as attached and still takes the given
  // position, which is why isObject, and not the object reference, tells the two states apart.
  record.AttachObject(nullptr, {1, 2, 3});
  EXPECT_TRUE(record.type->isObject);
  EXPECT_EQ(record.type->position, Vector3(1, 2, 3));
  record.DetachObject();
  EXPECT_FALSE(record.type->isObject);
  EXPECT_EQ(record.type->position, Vector3());
  EXPECT_EQ(record.type->object.Get(), nullptr);
}

// Both operations work on the record's type. With a null type they must return without touching
// it, and they must not create one either.
TEST(ParticleSourceOperationsTest, WithoutATypeAttachAndDetachDoNothing) {
  CParticleSourceBase record;
  record.AttachObject(nullptr, {1, 2, 3});
  record.DetachObject();
  EXPECT_EQ(record.type.Get(), nullptr);
}

TEST(ParticleSourceOperationsTest, WithNeitherObjectNorEntityThePositionIsZeroAndNamed) {
  // The recorder has to exist before the query, since it catches the message logged during the
  // call.
  RecordingFrameFunctions recorder;
  CParticleSourceBase record;
  record.type = new CParticleType();
  // With no attached object and a null entity there is nothing to take a position from. The query
  // answers with the zero vector and reports through ErrF, so a caller sees a valid vector and not
  // a failure value.
  EXPECT_EQ(record.GetSourcePosition(nullptr), Vector3());
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "No source?"));
  // Unattached and without an entity, a point stays as it is.
  EXPECT_EQ(record.PositionToWorld(nullptr, {1, 2, 3}), Vector3(1, 2, 3));
  // Setting orientToSource asks for directions relative to the source, but without an entity there
  // is no orientation to apply, so the direction comes back as given. A speed passed in is
  // likewise returned with nothing added.
  record.type->orientToSource = true;
  EXPECT_EQ(record.DirectionToWorld(nullptr, {0, 0, 1}), Vector3(0, 0, 1));
  EXPECT_EQ(record.GetSourceSpeed(nullptr, {1, 1, 1}), Vector3(1, 1, 1));
}

// A record with every listed field set away from its default.
CParticleSourceBase FullRecord() {
  // Each call makes its own CParticleType, so a test may change the type of one record without
  // affecting another. When a field is added to the archive, set it here and compare it in the
  // round-trip test, or its loss goes unnoticed.
  CParticleSourceBase record;
  record.interval = 0.25f;
  record.nextTime = 0.125f;
  record.circleRadius = 2.0f;
  record.circleVelocity = {1, 3, 0};
  record.particleShape = "fx\\drop.p3d";
  // The trailing 0 turns looping off, which the round-trip test reads back through Loops().
  record.frameSequence = {16, 3, 7, 0};
  record.animationName = "anim";
  ParticleRandomization& r = record.randomization;
  r.lifeTimeVar = 0.5f;
  r.positionVar = {1, 2, 3};
  r.moveVelocityVar = {4, 5, 6};
  r.rotationVelocityVar = 0.75f;
  r.angleVar = 0.3f;
  r.sizeVar = 0.4f;
  r.colorVar = {0.1f, 0.2f, 0.3f, 0.4f};
  r.randomDirectionPeriodVar = 1.5f;
  r.randomDirectionIntensityVar = 2.5f;
  record.type = new CParticleType();
  CParticleType& t = *record.type;
  t.particleType = kParticleSpaceObject;
  t.timerPeriod = 0.5f;
  t.lifeTime = 4.0f;
  t.position = {0, 1, 0};
  t.moveVelocity = {0, 2, 1};
  t.rotationVelocity = 1.25f;
  t.weight = 3.0f;
  t.volume = 0.5f;
  t.rubbing = 0.1f;
  t.angle = 0.7f;
  // The arrays have different lengths (two sizes, two colours, one speed), so a load that mixes up
  // their counts or entries is noticed.
  t.size.Add(1.0f);
  t.size.Add(2.0f);
  t.color.Add(Color(1, 0, 0, 1));
  t.color.Add(Color(0, 1, 0, 0.5f));
  t.animationSpeed.Add(3.0f);
  t.randomDirectionPeriod = 0.2f;
  t.randomDirectionIntensity = 0.6f;
  t.onTimerScript = "timer.sqf";
  t.beforeDestroyScript = "gone.sqf";
  return record;
}

// Loading takes two passes over the same archive, and the record's Serialize runs in full for
// each. An error in pass 1 is returned at once and pass 2 is skipped, so a caller gets the first
// error and may be left with a partly filled record.
LSError LoadRecord(ParamClass& root, CParticleSourceBase& into) {
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  load.SetPass(1);
  if (const LSError error = into.Serialize(load); error != LSOK) return error;
  load.SetPass(2);
  return into.Serialize(load);
}

// Adds nothing to EntityTest; it gives the archive tests a suite of their own on top of that
// set-up.
class ParticleSourceArchiveTest : public entities_test::EntityTest {};

// Saves a full record, looks at a few raw entries, then loads into a default record and compares
// field by field. The raw entries matter because a save and a load that agree on a wrong key would
// still pass the round trip.
TEST_F(ParticleSourceArchiveTest, ASavedRecordWithATypeGivesEveryListedFieldBack) {
  CParticleSourceBase saved = FullRecord();
  ParamArchiveSave archive(2);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  // The type's angle and the record's angle spread are separate entries.
  EXPECT_FLOAT_EQ(root.FindEntry("angle")->GetFloat(), 0.7f);
  EXPECT_FLOAT_EQ(root.FindEntry("angleVar")->GetFloat(), 0.3f);
  // The kind is stored by its name and not by its number, so the archive depends on the names that
  // ParticleKindFromName knows.
  EXPECT_STREQ(root.FindEntry("particleType")->GetValueText().CStr(), "SpaceObject");

  CParticleSourceBase loaded;
  // ASSERT stops the test here if the load fails; the comparisons below would otherwise report a
  // long list of follow-up errors.
  ASSERT_EQ(LoadRecord(root, loaded), LSOK);
  EXPECT_EQ(loaded.interval, 0.25f);
  EXPECT_EQ(loaded.nextTime, 0.125f);
  EXPECT_EQ(loaded.circleRadius, 2.0f);
  EXPECT_EQ(loaded.circleVelocity, Vector3(1, 3, 0));
  EXPECT_STREQ(loaded.particleShape.CStr(), "fx\\drop.p3d");
  EXPECT_EQ(loaded.frameSequence.ntieth, 16);
  EXPECT_EQ(loaded.frameSequence.index, 3);
  EXPECT_EQ(loaded.frameSequence.frameCount, 7);
  EXPECT_FALSE(loaded.frameSequence.Loops());
  EXPECT_STREQ(loaded.animationName.CStr(), "anim");
  const ParticleRandomization& r = loaded.randomization;
  EXPECT_EQ(r.lifeTimeVar, 0.5f);
  EXPECT_EQ(r.positionVar, Vector3(1, 2, 3));
  EXPECT_EQ(r.moveVelocityVar, Vector3(4, 5, 6));
  EXPECT_EQ(r.rotationVelocityVar, 0.75f);
  // Scalars such as 0.3 and 0.4 have no exact binary form, so they are compared within a few units
  // in the last place. Values such as 0.25 or 1.5 are exact and are compared with EXPECT_EQ.
  EXPECT_FLOAT_EQ(r.angleVar, 0.3f);
  EXPECT_FLOAT_EQ(r.sizeVar, 0.4f);
  EXPECT_EQ(r.colorVar, Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(r.randomDirectionPeriodVar, 1.5f);
  EXPECT_EQ(r.randomDirectionIntensityVar, 2.5f);
  // The type is dereferenced on the next line, so a null one must end the test here.
  ASSERT_NE(loaded.type.Get(), nullptr);
  const CParticleType& t = *loaded.type;
  EXPECT_EQ(t.particleType, kParticleSpaceObject);
  EXPECT_EQ(t.timerPeriod, 0.5f);
  EXPECT_EQ(t.lifeTime, 4.0f);
  EXPECT_EQ(t.position, Vector3(0, 1, 0));
  EXPECT_EQ(t.moveVelocity, Vector3(0, 2, 1));
  EXPECT_EQ(t.rotationVelocity, 1.25f);
  EXPECT_EQ(t.weight, 3.0f);
  EXPECT_EQ(t.volume, 0.5f);
  EXPECT_FLOAT_EQ(t.rubbing, 0.1f);
  EXPECT_FLOAT_EQ(t.angle, 0.7f);
  // The size is asserted before the element is read; a short array then fails the test instead of
  // being indexed past its end.
  ASSERT_EQ(t.size.Size(), 2);
  EXPECT_EQ(t.size[1], 2.0f);
  ASSERT_EQ(t.color.Size(), 2);
  EXPECT_EQ(t.color[1], Color(0, 1, 0, 0.5f));
  ASSERT_EQ(t.animationSpeed.Size(), 1);
  EXPECT_EQ(t.animationSpeed[0], 3.0f);
  EXPECT_FLOAT_EQ(t.randomDirectionPeriod, 0.2f);
  EXPECT_FLOAT_EQ(t.randomDirectionIntensity, 0.6f);
  EXPECT_STREQ(t.onTimerScript.CStr(), "timer.sqf");
  EXPECT_STREQ(t.beforeDestroyScript.CStr(), "gone.sqf");
  EXPECT_FALSE(t.isObject);
}

TEST_F(ParticleSourceArchiveTest, ARecordWhoseTypeHasNoKnownKindLoadsBackWithNoKind) {
  // A configuration class without "particleType" gives a type of no kind.
  CParticleSourceBase saved = FullRecord();
  // This kind has no name to store, so the load must accept whatever the save wrote for it and go
  // on, instead of returning an error.
  saved.type->particleType = kParticleNoKind;
  ParamArchiveSave archive(2);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  CParticleSourceBase loaded;
  ASSERT_EQ(LoadRecord(root, loaded), LSOK);
  ASSERT_NE(loaded.type.Get(), nullptr);
  EXPECT_EQ(loaded.type->particleType, kParticleNoKind);
  EXPECT_EQ(loaded.type->lifeTime, 4.0f) << "the entries after the kind are read too";
}

// Whether "sizeCoef" and "colorCoef" appear in the archive depends on the spreads: with both at
// zero neither is written, and the load has to treat their absence as zero and not as an error.
TEST_F(ParticleSourceArchiveTest, NoSizeOrColourSpreadWritesNeitherCoefficientAndLoadsZeros) {
  CParticleSourceBase saved = FullRecord();
  saved.randomization.sizeVar = 0.0f;
  saved.randomization.colorVar = {0, 0, 0, 0};
  ParamArchiveSave archive(2);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  EXPECT_FALSE(root.FindEntry("sizeCoef"));
  EXPECT_FALSE(root.FindEntry("colorCoef"));
  // The target starts with spreads of 0.4 and a mixed colour, so the zeros checked below must come
  // from the load and not from a fresh record's defaults.
  CParticleSourceBase loaded = FullRecord();
  ASSERT_EQ(LoadRecord(root, loaded), LSOK);
  EXPECT_EQ(loaded.randomization.sizeVar, 0.0f);
  EXPECT_EQ(loaded.randomization.colorVar, Color(0, 0, 0, 0));
}

TEST_F(ParticleSourceArchiveTest, HasTypeDecidesWhetherTheLoadedRecordGetsAFreshType) {
  // Saved without a type: the loaded record drops its own.
  CParticleSourceBase plain = FullRecord();
  plain.type = nullptr;
  ParamArchiveSave withoutType(2);
  ASSERT_EQ(plain.Serialize(withoutType), LSOK);
  ParamClass& root = entities_test::SavedRoot(withoutType);
  EXPECT_FALSE(root.FindEntry("hasType")->GetBool());
  // With no type there are no type entries at all; "lifeTime" stands for the group.
  EXPECT_FALSE(root.FindEntry("lifeTime"));
  // The target has a type of its own beforehand, which shows that a false "hasType" clears it
  // instead of leaving it in place.
  CParticleSourceBase loaded = FullRecord();
  ASSERT_EQ(LoadRecord(root, loaded), LSOK);
  EXPECT_EQ(loaded.type.Get(), nullptr);

  // An archive without "hasType" gives a new type with constructor values;
  // its entries are then required.
  CParticleSourceBase typed = FullRecord();
  ParamArchiveSave withType(2);
  ASSERT_EQ(typed.Serialize(withType), LSOK);
  ParamClass& typedRoot = entities_test::SavedRoot(withType);
  // Removing the entry leaves the type's own entries in the archive, so the load must take a
  // missing "hasType" as true.
  typedRoot.DeleteMember("hasType");
  CParticleSourceBase again;
  // The chained assignment stores the new type in the record and keeps a second reference in
  // "before". That reference keeps the old type alive through the load, so its address cannot be
  // reused and the pointer comparison below really proves that a new object was made.
  const Ref<CParticleType> before = again.type = new CParticleType();
  ASSERT_EQ(LoadRecord(typedRoot, again), LSOK);
  ASSERT_NE(again.type.Get(), nullptr);
  EXPECT_NE(again.type.Get(), before.Get());
  // The value 4 comes from the archive entries, which shows that they were read into the new type
  // after it was made.
  EXPECT_EQ(again.type->lifeTime, 4.0f);
}

TEST_F(ParticleSourceArchiveTest, AFailingEntryStopsTheLoadBeforeTheEntriesAfterIt) {
  CParticleSourceBase saved = FullRecord();
  ParamArchiveSave archive(2);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  // "lifeTime" is a required entry when the record has a type, so removing it makes the load fail
  // midway.
  root.DeleteMember("lifeTime");
  CParticleSourceBase loaded;
  // Any error will do; the test does not depend on which code is returned.
  EXPECT_NE(LoadRecord(root, loaded), LSOK);
  // "particleShape" comes after the type entries and was not read.
  EXPECT_TRUE(loaded.particleShape.IsEmpty());
}

}  // namespace
}  // namespace particle_source_record_test
