/*
 * Checks the order and extent of a member walk, typed reads that fall back on a default, and the
 * two program-wide configurations. Walk flattens an iteration into "owner.member" strings, so one
 * comparison covers the order, the hiding of base members and the class a member came from. The
 * walk and reader tests build their own trees in memory, by hand or through VehicleConfig;
 * MissionConfig keeps its members between calls and is cleared after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/global_config.h"
#include "config/param_class_iterator.h"
#include "config/param_file.h"
#include "config/param_readers.h"
#include "tests/config/config_fixture.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::VehicleConfig;
using Strings = std::vector<std::string>;

// "owner.member" for every step of a walk.
Strings Walk(const ParamEntryPtr& start) {
  Strings seen;
  for (ParamClassIterator it(start); it; it.Next()) {
    const ParamEntryPtr current = it.Current();
    // A class names its owner through its parent; for a plain value the owner comes from the entry
    // pointer, so a member reached through a base is listed under that base.
    const ParamClass* const owner =
        current->IsClass() ? current->GetClassInterface()->GetParentClass() : current.GetClass();
    seen.push_back(std::string(owner != nullptr ? owner->GetName().CStr() : "?") + "." +
                   current->GetName().CStr());
  }
  return seen;
}

TEST(ParamClassIteratorTest, WalksOwnMembersThenBaseMembersThatAreNotHidden) {
  ParamFile file("walk.cpp");
  ParamClass* const b = file.AddClass("B");
  b->AddInt("a", 1);
  b->AddInt("b", 2);
  ParamClass* const c = file.AddClass("C");
  c->SetBase(b);
  c->AddInt("A", 3);  // hides B's a whatever the case
  c->AddInt("c", 4);
  // The walk goes through C in the order of adding, then B, where a is passed over because A
  // already stood for it.
  EXPECT_EQ(Walk(ParamEntryPtr(c, c)), (Strings{"C.A", "C.c", "B.b"}));
}

TEST(ParamClassIteratorTest, EmptyClassesAndEmptyBasesAreSteppedOver) {
  ParamFile file("walk.cpp");
  ParamClass* const root = file.AddClass("Root");
  root->AddInt("r", 1);
  ParamClass* const empty = file.AddClass("Empty");
  empty->SetBase(root);
  ParamClass* const leaf = file.AddClass("Leaf");
  leaf->SetBase(empty);
  // Neither Leaf nor Empty has members, so the first step already has to climb two bases to reach
  // r.
  EXPECT_EQ(Walk(ParamEntryPtr(leaf, leaf)), (Strings{"Root.r"}));

  ParamClass* const lone = file.AddClass("Lone");
  EXPECT_TRUE(Walk(ParamEntryPtr(lone, lone)).empty());
}

TEST(ParamClassIteratorTest, NestedClassesAreMembersLikeAnyOther) {
  VehicleConfig config;
  EXPECT_EQ(Walk(config.file.FindEntry("CfgVehicles")),
            (Strings{"CfgVehicles.Vehicle", "CfgVehicles.Car"}));
  EXPECT_EQ(Walk(config.vehicles->FindEntry("Car")),
            (Strings{"Car.maxSpeed", "Car.wheels", "Vehicle.armor"}));
}

TEST(ParamClassIteratorTest, AValueIsWalkedOnce) {
  VehicleConfig config;
  const ParamEntryPtr speed = config.car->FindEntry("maxSpeed");
  ParamClassIterator it(speed);
  ASSERT_TRUE(it.IsValid());
  EXPECT_EQ(it.Current().GetPointer(), speed.GetPointer());
  it.Next();
  EXPECT_FALSE(it.IsValid());
}

TEST(ParamClassIteratorTest, TheWalkKeepsItsClassesLocked) {
  VehicleConfig config;
  const uint32_t before = config.vehicle->GetLockCount();
  {
    // armor belongs to Vehicle, Car's base, so stopping there shows the lock reaching the base
    // too; the braces end the iterator's life and with it the lock.
    ParamClassIterator it(config.vehicles->FindEntry("Car"));
    while (it && it.Current()->GetName() != "armor") it.Next();
    ASSERT_TRUE(it.IsValid());
    EXPECT_GT(config.vehicle->GetLockCount(), before);
  }
  EXPECT_EQ(config.vehicle->GetLockCount(), before);
}

// Readers

TEST(ParamReadersTest, TypedReadsTakeOnlyTheirOwnKind) {
  ParamFile file("readers.cpp");
  file.AddInt("five", 5);
  file.AddInt("zero", 0);
  file.AddFloat("half", 0.5f);
  file.AddFloat("one", 1.0f);
  file.Add("text", "1");
  file.AddArray("list")->AddValue(1);
  file.AddInt64("wide", 1);
  RecordingFrameFunctions recorder;

  struct Case {
    const char* name;
    float readFloat;  // with default -1
    bool readBool;    // with default true
  };
  // A float does not read as a bool, nor an integer as a float. "zero" is the one row that
  // overrides the true default, since 0 is an integer that reads as false.
  const std::vector<Case> cases = {
      {"five", -1.0f, true}, {"zero", -1.0f, false},   {"half", 0.5f, true},
      {"one", 1.0f, true},   {"text", -1.0f, true},    {"list", -1.0f, true},
      {"wide", -1.0f, true}, {"missing", -1.0f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFloat(file, c.name, -1.0f), c.readFloat) << c.name;
    EXPECT_EQ(ReadBool(file, c.name, true), c.readBool) << c.name;
  }
  EXPECT_FALSE(ReadBool(file, "one", false));  // a float never reads as a bool
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST(ParamReadersTest, ArrayReadsReplaceTheTargetOnlyForAnArray) {
  VehicleConfig config;
  // An integer, a text and a 64-bit integer: the array read converts all three to float, unlike
  // ReadFloat on a single value.
  config.car->AddArray("gears")->AddValue(1);
  config.car->FindEntry("gears")->AddValue("2.5");
  config.car->FindEntry("gears")->AddValue(int64_t{3});

  AutoArray<float> floats;
  floats.Add(9.0f);
  ReadFloatArray(floats, *config.car, "missing");
  ReadFloatArray(floats, *config.car, "maxSpeed");
  // Still the 9.0 from before: neither a missing name nor a plain value touches the target. The
  // array then replaces it, giving three elements and not four.
  ASSERT_EQ(floats.Size(), 1);
  ReadFloatArray(floats, *config.car, "gears");
  ASSERT_EQ(floats.Size(), 3);
  EXPECT_EQ(floats[0], 1.0f);
  EXPECT_EQ(floats[1], 2.5f);
  EXPECT_EQ(floats[2], 3.0f);

  AutoArray<RString> texts;
  texts.Add("keep");
  ReadStringArray(texts, *config.car, "armor");
  ASSERT_EQ(texts.Size(), 1);
  ReadStringArray(texts, *config.car, "wheels");
  ASSERT_EQ(texts.Size(), 2);
  EXPECT_STREQ(texts[0].CStr(), "fl");
  EXPECT_STREQ(texts[1].CStr(), "fr");
}

TEST(ProgramConfigTest, GlobalAndMissionConfigurationAreTwoEmptyFiles) {
  EXPECT_NE(&GlobalConfig(), &MissionConfig());
  EXPECT_EQ(&GlobalConfig(), &GlobalConfig());
  EXPECT_TRUE(GlobalConfig().GetName().IsNull());
  MissionConfig().AddInt("version", 1);
  EXPECT_EQ(MissionConfig().FindEntry("version")->GetInt(), 1);
  EXPECT_TRUE(GlobalConfig().FindEntry("version").IsNull());
  // Cleared because the object outlives the test and later users would find version in it.
  MissionConfig().Clear();
  EXPECT_EQ(MissionConfig().GetEntryCount(), 0);
}

}  // namespace
