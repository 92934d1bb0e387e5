/*
 * Checks how a tree of config classes looks up, adds, locks, loads and destroys its members,
 * through the messages it reports and the lock counts it keeps. Most tests start from the shared
 * VehicleConfig tree, where Car derives from Vehicle and both sit in CfgVehicles; the others build
 * a small ParamFile or parse a generated text. Lookups return a pair of owning class and entry,
 * and a live pair locks its class, so the scope of a pair variable is part of what the lock tests
 * measure. Tests about messages create a recorder before the calls they watch and compare its
 * texts in order. The clearing tests rely partly on the sanitizers, since a use of freed memory
 * need not show in the values they compare.
 */
#include "config/param_class.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/param_array.h"
#include "config/param_entry_index.h"
#include "config/param_file.h"
#include "config/param_value.h"
#include "core/diagnostics.h"
#include "tests/config/config_fixture.h"
#include "tests/config/config_text.h"

namespace {

using vorn::test::MemberNames;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::VehicleConfig;
using vorn::test::Warnings;
using Strings = std::vector<std::string>;

// Lookups that fail

TEST(ParamClassLookupTest, MissingMemberGivesTheErrorEntryAndEveryFurtherLookupWarnsAgain) {
  VehicleConfig config;
  RecordingFrameFunctions recorder;

  const ParamEntryPtr missing = config.car->GetEntry("missing");
  ASSERT_TRUE(missing.IsValid());
  EXPECT_TRUE(missing->IsError());
  EXPECT_EQ(missing.GetClass(), &ParamEntryError::Instance());

  // The error entry has no name, so contexts built from it start empty: asking it for x is
  // reported as '.x', and reading it as a number quotes just '/'. These two short texts are why
  // the expected list below looks cut off.
  const ParamEntryPtr further = missing.GetEntry("x");
  EXPECT_TRUE(further->IsError());
  EXPECT_EQ(further->GetFloat(), 0.0f);

  EXPECT_EQ(Warnings(recorder), (Strings{"No entry 'config.cpp/CfgVehicles/Car.missing'.",
                                         "No entry '.x'.", "'/' is not a value"}));
}

TEST(ParamClassLookupTest, ReadingAValueFromAClassWarnsAndGivesZero) {
  VehicleConfig config;
  RecordingFrameFunctions recorder;
  EXPECT_EQ(config.car->GetFloat(), 0.0f);
  EXPECT_EQ(config.car->GetInt(), 0);
  EXPECT_FALSE(config.car->GetBool());
  EXPECT_TRUE(config.car->GetValueText().IsEmpty());
  // Round brackets pick the vector constructor that repeats a value: four copies, one for each of
  // the four reads above. A read that warned twice or stayed silent would change the count.
  const Strings expected(4, "'config.cpp/CfgVehicles/Car/' is not a value");
  EXPECT_EQ(Warnings(recorder), expected);
}

TEST(ParamClassLookupTest, FindEntryOfAMissingMemberGivesTheNullPairSilently) {
  VehicleConfig config;
  RecordingFrameFunctions recorder;
  const ParamEntryPtr missing = config.car->FindEntry("missing");
  EXPECT_TRUE(missing.IsNull());
  EXPECT_TRUE(Warnings(recorder).empty());
  // Calling through the unchecked null pair warns instead of crashing.
  EXPECT_EQ(missing->GetInt(), 0);
  // The null pair answers with zeros, like the error entry does. The check after this asks just
  // that something was reported, not which text.
  EXPECT_EQ(missing.GetEntryCount(), 0);
  EXPECT_FALSE(Warnings(recorder).empty());
}

TEST(ParamClassLookupTest, TheErrorEntryRefusesMembersSoLaterFailuresStayEmpty) {
  VehicleConfig config;
  RecordingFrameFunctions recorder;
  ParamEntryPtr missing = config.car->GetEntry("missing");
  // ParamEntryError is one shared instance, so a member stored in it would turn up in the result
  // of the next failed lookup, whichever class that came from. The second lookup below starts from
  // Vehicle to show that nothing carries over.
  missing->AddInt("leak", 1);
  missing->Add("leak", "text");
  EXPECT_EQ(missing->AddClass("leak"), nullptr);
  EXPECT_TRUE(missing->AddArray("leak").IsNull());

  const ParamEntryPtr later = config.vehicle->GetEntry("other");
  EXPECT_EQ(later->GetEntryCount(), 0);
  EXPECT_TRUE(later->FindEntry("leak").IsNull());
}

TEST(ParamClassLookupTest, DeclaredClassesReportThatTheyAreNotDefined) {
  ParamFile file("decl.cpp");
  // The third argument makes a class that is declared without a body. Such a class counts as
  // empty, but both a lookup and a count report it; the lookup's message also quotes the member
  // name.
  ParamClass* const declared = file.AddClass("Later", false, true);
  ASSERT_NE(declared, nullptr);
  EXPECT_FALSE(declared->IsDefined());
  RecordingFrameFunctions recorder;
  EXPECT_TRUE(declared->GetEntry("x")->IsError());
  EXPECT_EQ(declared->GetEntryCount(), 0);
  EXPECT_EQ(Warnings(recorder), (Strings{"class 'decl.cpp/Later/' is not defined ('x' accessed)",
                                         "class 'decl.cpp/Later/' is not defined"}));
}

// Context texts

TEST(ParamClassContextTest, ContextTextsNameThePathFromTheFile) {
  VehicleConfig config;
  const ParamEntryPtr maxSpeed = config.car->FindEntry("maxSpeed");
  // Longer than a context text can be. The result keeps the 11 characters of 'config.cpp/' and 500
  // of the 600 letters, 511 in all, and the closing slash is lost with the rest.
  const std::string longName(600, 'n');
  ParamClass* const longClass = config.file.AddClass(longName.c_str());

  struct Case {
    std::string label;
    RString context;
    std::string expected;
  };
  // A member name is joined with a dot, while a context without one ends in a slash. A value's own
  // context starts at its own name, so maxSpeed gives 'maxSpeed/' with no path before it; to get
  // the path, ask the class that owns it.
  const std::vector<Case> cases = {
      {"member of a class", config.car->GetContext("maxSpeed"),
       "config.cpp/CfgVehicles/Car.maxSpeed"},
      {"class without a name", config.car->GetContext(), "config.cpp/CfgVehicles/Car/"},
      {"the file itself", config.file.GetContext(), "config.cpp/"},
      {"value without a name", maxSpeed->GetContext(), "maxSpeed/"},
      {"value with a name", maxSpeed->GetContext("x"), "maxSpeed.x"},
      {"error entry", ParamEntryError::Instance().GetContext("x"), ".x"},
      {"long names are cut", longClass->GetContext(), "config.cpp/" + std::string(500, 'n')},
  };
  for (const Case& c : cases) EXPECT_EQ(c.context.CStr(), c.expected) << c.label;
}

TEST(ParamClassContextTest, MisuseWarningsQuoteTheContext) {
  VehicleConfig config;
  const ParamEntryPtr maxSpeed = config.car->FindEntry("maxSpeed");
  struct Case {
    std::function<void()> misuse;
    std::string expected;
  };
  // The lambdas hold references to config and maxSpeed and run in the loop below, while both are
  // still alive. SetValue appears twice because its forms complain differently: with an index it
  // expects an array, without one a plain value.
  const std::vector<Case> cases = {
      {[&] { maxSpeed->FindEntry("x"); }, "'maxSpeed/' is not a class ('x' accessed)"},
      {[&] { maxSpeed->AddInt("x", 1); }, "'maxSpeed/' is not a class ('x' accessed)"},
      {[&] { maxSpeed->GetEntryCount(); }, "'maxSpeed/' is not a class."},
      {[&] { maxSpeed->AddValue(1); }, "'maxSpeed/' is not an array."},
      {[&] { config.car->GetItem(0); }, "[]: 'config.cpp/CfgVehicles/Car/' not an array"},
      {[&] { config.car->GetSize(); }, "Size: 'config.cpp/CfgVehicles/Car/' not an array"},
      {[&] { config.car->DeleteValue(0); },
       "DeleteValue: 'config.cpp/CfgVehicles/Car/' not an array"},
      {[&] { config.car->SetValue(0, 1); }, "SetValue: 'config.cpp/CfgVehicles/Car/' not an array"},
      {[&] { config.car->SetValue(1); }, "'config.cpp/CfgVehicles/Car/' is not a value"},
      {[&] { config.car->Clear(); }, "'config.cpp/CfgVehicles/Car/' is not an array."},
  };
  for (const Case& c : cases) {
    // A new recorder for each case keeps the messages apart, so the comparison also proves that
    // each misuse warns exactly once.
    RecordingFrameFunctions recorder;
    c.misuse();
    EXPECT_EQ(Warnings(recorder), Strings{c.expected});
  }
}

// Member lookup

class ParamClassIndexedTest : public ::testing::TestWithParam<bool> {
 protected:
  // Runs the same test body with or without a member index. It returns void because ASSERT_EQ
  // needs that, and a failed assertion leaves this function but not the test that called it.
  void Prepare(ParamClass& owner) const {
    if (GetParam()) owner.OptimizeFind();
    // Checks both directions: in the linear run the index must still be null, or the two runs
    // would exercise the same search.
    ASSERT_EQ(owner.GetMemberIndex() != nullptr, GetParam());
  }
};

TEST_P(ParamClassIndexedTest, NamesMatchWithoutRegardToAsciiCaseOnly) {
  ParamFile file("case.cpp");
  file.AddInt("Speed", 1);
  // The hex escape ends before the r, which is no hex digit, so the name is the byte 0xC4 followed
  // by 'rger'.
  file.AddInt("\xC4rger", 2);  // a byte above 127 that folds like a capital would
  Prepare(file);
  for (const char* name : {"Speed", "speed", "SPEED", "sPeEd"}) {
    const ParamEntryPtr found = file.FindEntry(name);
    ASSERT_TRUE(found.IsValid()) << name;
    EXPECT_EQ(found->GetInt(), 1);
  }
  EXPECT_TRUE(file.FindEntry("\xC4rger").IsValid());
  // 0xC4 + 0x20 = 0xE4, the same step that leads from 'A' (0x41) to 'a' (0x61). Folding that
  // applied this step to bytes above 127 would wrongly find the member here.
  EXPECT_TRUE(file.FindEntry("\xE4rger").IsNull());
  // Speed is a prefix of this name, so a comparison that stopped at the end of the shorter name
  // would match.
  EXPECT_TRUE(file.FindEntry("Speeds").IsNull());
}

TEST_P(ParamClassIndexedTest, MembersAddedAndDeletedAfterIndexingAreFoundAtTheirPlaces) {
  ParamFile file("order.cpp");
  file.AddInt("a", 1);
  file.AddInt("b", 2);
  file.AddInt("c", 3);
  Prepare(file);
  file.AddInt("d", 4);
  // Deleting the first member moves the others down one place: b from 1 to 0, c from 2 to 1, d
  // from 3 to 2. An index still holding the old positions would return a neighbour, which the
  // value checks below would notice. The capital A shows that deletion ignores case as well.
  file.DeleteMember("A");
  EXPECT_EQ(MemberNames(file), (Strings{"b", "c", "d"}));
  for (const auto& [name, value] :
       std::vector<std::pair<const char*, int>>{{"b", 2}, {"c", 3}, {"d", 4}}) {
    EXPECT_EQ(file.FindEntry(name)->GetInt(), value) << name;
  }
  EXPECT_TRUE(file.FindEntry("a").IsNull());
  file.DeleteMember("missing");  // nothing happens
  EXPECT_EQ(file.GetEntryCount(), 3);
}

TEST_P(ParamClassIndexedTest, ClassesFoundAreBothHalvesOfThePair) {
  VehicleConfig config;
  Prepare(*config.vehicles);
  const ParamEntryPtr car = config.vehicles->FindEntry("car");
  // For a member that is a class, the class half is the found class itself. For a value, as with
  // maxSpeed below, it is the class that holds the value. Code that takes the class half for the
  // parent is therefore wrong for classes.
  EXPECT_EQ(car.GetClass(), config.car);
  EXPECT_EQ(car.GetPointer(), config.car);
  const ParamEntryPtr speed = config.car->FindEntry("maxspeed");
  EXPECT_EQ(speed.GetClass(), config.car);
  EXPECT_TRUE(speed->IsFloatValue());
}

// Bool() supplies false and true, and the lambda turns them into the suffixes Linear and Indexed,
// so a failure tells which search broke.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutIndex, ParamClassIndexedTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Indexed" : "Linear";
                         });

TEST(ParamClassLookupTest, InheritedMembersAreFoundThroughBasesOnly) {
  VehicleConfig config;
  // Car's own maxSpeed hides Vehicle's.
  EXPECT_EQ(config.car->FindEntry("maxSpeed")->GetFloat(), 120.0f);
  const ParamEntryPtr armor = config.car->FindEntry("armor");
  ASSERT_TRUE(armor.IsValid());
  // The pair names the class where the member was found, Vehicle, not the class the search started
  // from.
  EXPECT_EQ(armor.GetClass(), config.vehicle);
  EXPECT_EQ(armor->GetInt(), 10);
  EXPECT_TRUE(config.car->FindEntryNoInheritance("armor").IsNull());
  // Enclosing classes are searched only on request.
  EXPECT_TRUE(config.car->FindEntry("Vehicle").IsNull());
  EXPECT_EQ(config.car->FindEntryWithParents("Vehicle").GetPointer(), config.vehicle);
}

TEST(ParamClassLookupTest, AVisibilityTestHidesMembersAndClasses) {
  VehicleConfig config;
  // Hides every member named maxSpeed, and the class Car from its parent.
  struct HideSpeed final : IParamVisibleTest {
    // Works on the entry name alone, so it hides maxSpeed in Vehicle as well as in Car. If it hid
    // just Car's, the lookup below would go on to the inherited one and not come back null.
    bool IsVisible(const ParamClass&, const ParamEntry& entry) const override {
      return entry.GetName() != "maxSpeed" && entry.GetName() != "Car";
    }
    bool IsRootVisible(const ParamClass&) const override { return true; }
  };
  const HideSpeed test;
  EXPECT_TRUE(config.car->FindEntry("maxSpeed", test).IsNull());
  EXPECT_EQ(config.car->FindEntry("armor", test)->GetInt(), 10);
  // No member of Car is asked for here: the class is judged as an entry of its parent, and the
  // test hides that name.
  EXPECT_FALSE(config.car->IsVisible(test));
  EXPECT_TRUE(config.vehicle->IsVisible(test));
  EXPECT_TRUE(config.car->IsVisible(ParamEntryAllVisible::Instance()));
}

TEST(ParamClassLookupTest, FindClassByPathStopsAtTheLastClassReached) {
  VehicleConfig config;
  struct Case {
    const char* path;
    const ParamClass* expected;
  };
  // The walk takes one path part at a time and gives back the class it has reached when a part
  // leads to no class. In 'CfgVehicles/missing/Car' it stops at CfgVehicles and does not skip
  // ahead to Car. An empty part stops it too: a leading slash leaves it at the file, a double
  // slash at CfgVehicles. A caller has to check which class came back, because a failed path still
  // gives a valid pair.
  const std::vector<Case> cases = {
      {"", &config.file},
      {"CfgVehicles", config.vehicles},
      {"CfgVehicles/Car", config.car},
      {"cfgvehicles/car/maxSpeed", config.car},
      {"CfgVehicles/missing/Car", config.vehicles},
      {"CfgVehicles/Car/maxSpeed/deeper", config.car},
      {"CfgVehicles/Car/", config.car},
      {"/CfgVehicles", &config.file},
      {"CfgVehicles//Car", config.vehicles},
      {"CfgVehicles/Car/armor", config.car},  // inherited value
  };
  for (const Case& c : cases) {
    const ParamEntryPtr found = config.file.FindClassByPath(c.path);
    EXPECT_EQ(found.GetPointer(), c.expected) << c.path;
    EXPECT_EQ(found.GetClass(), c.expected) << c.path;
  }
}

TEST(ParamClassLookupTest, VisitEntriesWalksTheBaseThenTheEnclosingClass) {
  VehicleConfig config;
  struct Seen : IParamEntryVisitor {
    std::vector<std::string> owners;
    // False lets the visit go on to the next owner, true makes VisitEntries return true.
    bool accept = false;
    bool Accept(const ParamClass& owner, const ParamEntry&, int) override {
      owners.emplace_back(owner.GetName().CStr());
      return accept;
    }
  };
  Seen seen;
  // Nothing is accepted, so the result is false and both owners are seen, the derived class before
  // its base.
  EXPECT_FALSE(config.car->VisitEntries("maxSpeed", seen));
  EXPECT_EQ(seen.owners, (Strings{"Car", "Vehicle"}));

  Seen accepting;
  accepting.accept = true;
  // Neither Car nor Vehicle has a member of this name, so the first owner reported is the
  // enclosing CfgVehicles.
  EXPECT_TRUE(config.car->VisitEntries("Car", accepting));
  EXPECT_EQ(accepting.owners, (Strings{"CfgVehicles"}));
}

// Adding members

TEST(ParamClassMembersTest, AddFloatMovesTheMemberToTheEndAndAddIntKeepsItsPlace) {
  ParamFile file("order.cpp");
  file.Add("x", "text");
  file.AddInt("y", 2);

  file.AddInt("x", 5);
  EXPECT_EQ(MemberNames(file), (Strings{"x", "y"}));
  EXPECT_TRUE(file.FindEntry("x")->IsTextValue());  // the text member took the number as text
  EXPECT_STREQ(file.FindEntry("x")->GetValueRaw().CStr(), "5");

  // In contrast to AddInt above, the old text member is replaced by a new float member at the end,
  // so x changes both its kind and its place. Code that walks members by position must not expect
  // AddFloat to keep the order.
  file.AddFloat("x", 1.5f);
  EXPECT_EQ(MemberNames(file), (Strings{"y", "x"}));
  EXPECT_TRUE(file.FindEntry("x")->IsFloatValue());

  // The braces make the shift happen in 64 bits. The value is 2 to the power of 40, whose low 32
  // bits are all zero, so the member that stays a 32-bit integer reads back as 0.
  file.AddInt64("y", int64_t{1} << 40);  // an existing integer keeps its kind
  EXPECT_TRUE(file.FindEntry("y")->IsIntValue());
  EXPECT_EQ(file.FindEntry("y")->GetInt(), 0);
}

TEST(ParamClassMembersTest, AccessLevelsGuardTextClassAndArrayAdds) {
  struct Case {
    int level;
    const char* existingAfter;  // existing text member after Add
    bool missingAdded;
    bool classAdded;
  };
  // Up to level 0 everything may be added or changed. Level 1 protects the existing text but still
  // takes new members, and from level 2 on new text, classes and arrays are refused too.
  const std::vector<Case> cases = {
      {-1, "new", true, true},  {0, "new", true, true},   {1, "old", true, true},
      {2, "old", false, false}, {3, "old", false, false},
  };
  for (const Case& c : cases) {
    ParamFile file("access.cpp");
    // Must come before SetAccess: at levels 2 and 3 this Add would be refused and there would be
    // no existing member to test.
    file.Add("existing", "old");
    file.SetAccess(c.level);
    file.Add("existing", "new");
    file.Add("missing", "new");
    EXPECT_STREQ(file.FindEntry("existing")->GetValueRaw().CStr(), c.existingAfter) << c.level;
    EXPECT_EQ(file.FindEntry("missing").IsValid(), c.missingAdded) << c.level;
    EXPECT_EQ(file.AddClass("Inner") != nullptr, c.classAdded) << c.level;
    EXPECT_EQ(file.AddArray("list").IsValid(), c.classAdded) << c.level;
    // Numbers ignore the level.
    file.AddInt("count", 7);
    file.AddFloat("ratio", 0.5f);
    EXPECT_EQ(file.FindEntry("count")->GetInt(), 7) << c.level;
    EXPECT_EQ(file.FindEntry("ratio")->GetFloat(), 0.5f) << c.level;
  }
}

TEST(ParamClassMembersTest, AddClassReturnsTheExistingMemberUnlessForcedNew) {
  ParamFile file("classes.cpp");
  ParamClass* const first = file.AddClass("A");
  EXPECT_EQ(file.AddClass("a"), first);
  file.AddInt("value", 1);
  EXPECT_EQ(file.AddClass("value"), nullptr);  // not a class

  // The second argument forces a new class even though the name is taken. The first A stays where
  // it is and the new one goes to the end, so the file holds two members of one name, and which
  // one a lookup finds depends on the index.
  ParamClass* const second = file.AddClass("A", true);
  ASSERT_NE(second, first);
  EXPECT_EQ(MemberNames(file), (Strings{"A", "value", "A"}));
  EXPECT_EQ(file.FindEntry("A").GetPointer(), first);  // linear search: the first wins
  file.OptimizeFind();
  EXPECT_EQ(file.FindEntry("A").GetPointer(), second);  // the index keeps the last position
}

TEST(ParamClassMembersTest, IndexGrowsWithMembersAndShrinksWhenEmptied) {
  ParamFile file("big.cpp");
  for (int i = 0; i < 300; ++i) file.AddInt(("m" + std::to_string(i)).c_str(), i);
  file.OptimizeFind();
  // The pointer is kept through all the deletions below and read again after the last one, so the
  // file has to keep using this same index object even when it holds no items.
  const auto* index = static_cast<const ParamEntryIndex*>(file.GetMemberIndex());
  ASSERT_NE(index, nullptr);
  const int grown = index->NSlots();
  EXPECT_GE(grown, 2 * 300);  // at most half full
  // Names were added with a small m and are asked for with a capital, so the lookup has to fold
  // case after the table has grown too.
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(file.FindEntry(("M" + std::to_string(i)).c_str())->GetInt(), i);

  // Deleting in an order that leaves holes in every probe run.
  for (int i = 0; i < 299; ++i) {
    // 7 and 299 share no factor, so i * 7 % 299 takes each value from 0 to 298 once, in scattered
    // order: 0, 7, 14 and so on, then 2 at i = 43. The member m299 is outside that range and
    // remains as the last one.
    file.DeleteMember(("m" + std::to_string((i * 7) % 299)).c_str());
    // Looks up all survivors after the deletions at i = 0, 50, 100, 150, 200 and 250. Checking
    // after each deletion would prove more but take far longer. The survivors are the numbers that
    // the same formula gives for later values of i.
    if (i % 50 == 0) {
      for (int k = i + 1; k < 299; ++k) {
        const int left = (k * 7) % 299;
        ASSERT_EQ(file.FindEntry(("M" + std::to_string(left)).c_str())->GetInt(), left);
      }
    }
  }
  EXPECT_EQ(file.FindEntry("m299")->GetInt(), 299);
  EXPECT_LT(index->NSlots(), grown);
  file.DeleteMember("m299");
  EXPECT_EQ(index->NItems(), 0);
  EXPECT_FALSE(file.FindEntry("m299"));
}

TEST(ParamClassMembersTest, AccessLevelsResolveFromBaseThenEnclosingClasses) {
  // Root (level r) > Outer (level o, base OuterBase of level ob) > Inner : InnerBase (level ib)
  struct Case {
    int root, outer, outerBase, innerBase;
    int expected;
  };
  // A class without a level of its own has -1, and the first level found wins. In {1, 0, -1, -1,
  // 0} InnerBase has none, so Outer's 0 is taken before the root's 1. In {1, -1, 3, -1, 3} Outer
  // has none either, but its base has 3, which also comes before the root.
  const std::vector<Case> cases = {
      {-1, -1, -1, 2, 2}, {1, 0, -1, -1, 0},    {1, -1, 3, -1, 3},
      {1, -1, -1, -1, 1}, {-1, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    ParamFile file("levels.cpp");
    // Levels are set before the classes below are added, so the root and outer columns must stay
    // under 2. From 2 on AddClass returns null, and the next line would call through it.
    file.SetAccess(c.root);
    ParamClass* const outerBase = file.AddClass("OuterBase");
    outerBase->SetAccess(c.outerBase);
    ParamClass* const outer = file.AddClass("Outer");
    outer->SetAccess(c.outer);
    outer->SetBase(outerBase);
    ParamClass* const innerBase = outer->AddClass("InnerBase");
    innerBase->SetAccess(c.innerBase);
    ParamClass* const inner = outer->AddClass("Inner");
    inner->SetBase(innerBase);
    // Comes last because it reads the levels of the bases and enclosing classes, which have to be
    // linked and set by then.
    inner->ResolveAccess();
    EXPECT_EQ(inner->GetAccess(), c.expected) << c.root << c.outer << c.outerBase << c.innerBase;
  }
}

TEST(ParamClassMembersTest, SetAccessRecursiveReachesNestedClassesAndArrays) {
  VehicleConfig config;
  config.file.SetAccessRecursive(2);
  EXPECT_EQ(config.car->GetAccess(), 2);
  EXPECT_EQ(config.car->FindEntry("wheels")->GetAccess(), -1);  // arrays ignore the recursive form
  // The level that reached Car now blocks new classes in it, so the recursive call has a real
  // effect on nested classes.
  EXPECT_EQ(config.car->AddClass("New"), nullptr);
}

// Locks, sources and the unload list

class FakeSource final : public IParamClassSource {
 public:
  // The source keeps a plain pointer to the file and does not own it. The tests declare the file
  // first, so it outlives their own reference to the source.
  explicit FakeSource(ParamFile* file, bool canUnload = true)
      : file_(file), canUnload_(canUnload) {}
  // Notes the offset even when the answer is no, so a test can tell a refused request from one
  // that was never made.
  bool RequestRegion(int32_t offset, uint32_t) override {
    requested.push_back(offset);
    return ready;
  }
  // Stores the target's source offset as a member. A test can then see that the offset given to a
  // placeholder arrived in the class that replaced it.
  void Load(ParamClass& target) override {
    ++loads;
    target.AddInt("loaded", target.GetSourceOffset());
  }
  bool ReadBaseName(RString& name, const ParamClassPlaceholder&) override {
    name = RString();
    return true;
  }
  ParamFile* GetFile() const override { return file_; }
  RString GetOwnerName() const override { return "owner"; }
  RString GetOwnerDescription() const override { return "owner:source"; }
  RString GetSourceName() const override { return "source"; }
  void SetOwnerName(const char*) override {}
  bool CanUnload() const override { return canUnload_; }

  int loads = 0;
  bool ready = true;
  std::vector<int32_t> requested;

 private:
  ParamFile* file_;
  bool canUnload_;
};

TEST(ParamClassLockTest, PairsMemberClassesAndDerivedClassesHoldLocks) {
  VehicleConfig config;
  // Vehicle: locked by Car (its base); CfgVehicles: by Vehicle and Car (their parent).
  EXPECT_EQ(config.vehicle->GetLockCount(), 1u);
  EXPECT_EQ(config.vehicles->GetLockCount(), 2u);
  {
    // Vehicle's count goes from 1 to 2 with this pair and to 3 with the copy. Assigning the
    // maxSpeed pair to the copy moves that lock to Car, leaving 2, and the end of the block brings
    // Vehicle back to 1 and Car to 0.
    const ParamEntryPtr held = config.vehicles->FindEntry("Vehicle");
    EXPECT_EQ(config.vehicle->GetLockCount(), 2u);
    ParamEntryPtr copy = held;
    EXPECT_EQ(config.vehicle->GetLockCount(), 3u);
    copy = config.car->FindEntry("maxSpeed");  // locks Car, unlocks Vehicle
    EXPECT_EQ(config.vehicle->GetLockCount(), 2u);
    EXPECT_EQ(config.car->GetLockCount(), 1u);
  }
  EXPECT_EQ(config.vehicle->GetLockCount(), 1u);
  EXPECT_EQ(config.car->GetLockCount(), 0u);

  config.vehicles->DeleteMember("Car");  // gives up its locks on base and parent
  EXPECT_EQ(config.vehicle->GetLockCount(), 0u);
  EXPECT_EQ(config.vehicles->GetLockCount(), 1u);
}

TEST(ParamClassLockTest, UnlockedRestorableClassesWaitInTheUnloadList) {
  ParamFile file("streamed.bin");
  Ref<FakeSource> source(new FakeSource(&file));
  ParamClass* const a = file.AddClass("A");
  ParamClass* const b = file.AddClass("B");
  // Nothing locks A or B, so each enters the list as soon as it gets its source. The order of
  // these two calls makes A the oldest.
  a->SetSource(source.Get(), false);
  b->SetSource(source.Get(), false);
  file.SetSource(source.Get(), false);  // the root has no parent: never restorable
  EXPECT_EQ(file.GetUnloadListCount(), 2);
  EXPECT_EQ(file.GetOldestUnloadable(), a);
  EXPECT_EQ(file.GetUnloadableMemory(), 400u);
  {
    // A pair from a lookup locks the class, and a locked class leaves the list. When the pair
    // goes, A comes back behind B, so the list is ordered by last release, not by when the source
    // was set.
    const ParamEntryPtr held = file.FindEntry("A");
    EXPECT_FALSE(a->IsInUnloadList());
    EXPECT_EQ(file.GetUnloadListCount(), 1);
  }
  // Released: A joins at the end.
  EXPECT_EQ(file.GetOldestUnloadable(), b);
  EXPECT_EQ(file.GetUnloadListCount(), 2);

  // Gives up the source and with it the place in the list; the class itself stays a member.
  // Deleting A below empties the list the other way, by destroying the class.
  b->DisableStreaming(false);
  EXPECT_EQ(file.GetUnloadListCount(), 1);
  EXPECT_EQ(b->GetSource(), nullptr);
  file.DeleteMember("A");
  EXPECT_EQ(file.GetUnloadListCount(), 0);
}

TEST(ParamClassLockTest, SourcesWithoutAFileOrUnloadingStayOutOfTheList) {
  ParamFile file("owners.cpp");
  RecordingFrameFunctions recorder;
  Ref<FakeSource> noFile(new FakeSource(nullptr));
  Ref<FakeSource> noUnload(new FakeSource(&file, false));
  ParamClass* const a = file.AddClass("A");
  // Being unloadable, this source would need a file whose list the class can join. It has none, so
  // the error appears during SetSource and not at some later unload.
  a->SetSource(noFile.Get(), false);
  EXPECT_TRUE(recorder.Contains(Slot::ErrF, "We need a file for unloading"));
  ParamClass* const b = file.AddClass("B");
  b->SetSource(noUnload.Get(), false);
  EXPECT_EQ(file.GetUnloadListCount(), 0);
  EXPECT_STREQ(b->GetOwnerName().CStr(), "owner");
  EXPECT_STREQ(b->GetOwnerDescription().CStr(), "owner:source");
  b->OptimizeFind();  // not restorable: allowed
  EXPECT_NE(b->GetMemberIndex(), nullptr);
}

TEST(ParamClassLockTest, RestorableClassesRefuseAMemberIndex) {
  ParamFile file("streamed.bin");
  Ref<FakeSource> source(new FakeSource(&file));
  ParamClass* const a = file.AddClass("A");
  // A has a parent and a source that can unload, which makes it restorable. With the source that
  // cannot unload, in the test before this one, the same OptimizeFind call does build an index.
  a->SetSource(source.Get(), false);
  RecordingFrameFunctions recorder;
  ReportLinesWhileSilenced lines;
  a->OptimizeFind();
  EXPECT_EQ(a->GetMemberIndex(), nullptr);
  EXPECT_EQ(recorder.Texts(Slot::LstF),
            Strings{"streamed.bin/A/: Cannot optimize entry find for restorable classes"});
}

TEST(ParamClassLockTest, ClassesWithoutASourceReportNoOwner) {
  ParamFile file("plain.cpp");
  RecordingFrameFunctions recorder;
  EXPECT_TRUE(file.GetOwnerName().IsNull());
  EXPECT_EQ(recorder.Texts(Slot::ErrF), Strings{"No owner"});
  // With no source there is nothing to wait for, so a request for any name counts as done.
  EXPECT_TRUE(file.RequestLoad("anything", true));
}

TEST(ParamClassLockTest, PlaceholdersAreReadBackInPlaceWhenALookupMeetsThem) {
  ParamFile file("streamed.bin");
  Ref<FakeSource> source(new FakeSource(&file));
  file.AddInt("before", 1);
  // The file takes ownership of the placeholder. The 42 is its source offset, which Load copies
  // into the member 'loaded'.
  file.AddEntry(std::make_unique<ParamClassPlaceholder>("Unloaded", source.Get(), 42, 10));
  file.AddInt("after", 2);
  EXPECT_EQ(source->loads, 0);

  // The lookup itself triggers the load and returns the finished class, never the placeholder. The
  // new class takes over the placeholder's position, name, parent and source, so it still stands
  // between 'before' and 'after'.
  const ParamEntryPtr found = file.FindEntry("unloaded");
  ASSERT_TRUE(found.IsValid());
  EXPECT_EQ(found->GetPlaceholderInterface(), nullptr);
  EXPECT_EQ(source->loads, 1);
  EXPECT_EQ(MemberNames(file), (Strings{"before", "Unloaded", "after"}));
  EXPECT_EQ(found->FindEntry("loaded")->GetInt(), 42);
  EXPECT_EQ(found->GetParent().GetPointer(), &file);
  EXPECT_EQ(found->GetSource(), source.Get());
  file.FindEntry("Unloaded");
  EXPECT_EQ(source->loads, 1);  // loaded once
}

TEST(ParamClassLockTest, RequestLoadReadsAPlaceholderOnlyWhenItsRegionIsReady) {
  ParamFile file("streamed.bin");
  Ref<FakeSource> source(new FakeSource(&file, false));
  file.SetSource(source.Get(), false);
  file.AddEntry(std::make_unique<ParamClassPlaceholder>("Far", source.Get(), 64, 8));

  source->ready = false;
  // The region is requested but not ready, so the call returns false and the placeholder stays. A
  // caller repeats the request until it returns true, as happens below once ready is set.
  EXPECT_FALSE(file.RequestLoad("Far", true));
  EXPECT_EQ(source->loads, 0);
  EXPECT_EQ(source->requested, (std::vector<int32_t>{64}));

  source->ready = true;
  EXPECT_TRUE(file.RequestLoad("Far", true));
  EXPECT_EQ(source->loads, 1);
  EXPECT_EQ(file.GetEntryByIndex(0)->GetPlaceholderInterface(), nullptr);

  RecordingFrameFunctions recorder;
  // An unknown name is reported as an error but still answered with true, so a caller that repeats
  // until true does not wait forever.
  EXPECT_TRUE(file.RequestLoad("Nowhere", true));
  EXPECT_EQ(recorder.Texts(Slot::ErrF), Strings{"Base class requested not found"});
}

TEST(ParamClassLockTest, RecursiveLocksCoverNestedClassesAndBasesAndUndoExactly) {
  VehicleConfig config;
  ParamClass* const nested = config.car->AddClass("Engine");
  // The counts are taken after Engine is added, because a member class locks its parent and has
  // already raised Car's count. Comparing differences keeps the test independent of such standing
  // locks.
  const uint32_t carBefore = config.car->GetLockCount();
  const uint32_t vehicleBefore = config.vehicle->GetLockCount();
  const uint32_t nestedBefore = nested->GetLockCount();
  config.car->LockRecursive();
  EXPECT_EQ(config.car->GetLockCount(), carBefore + 1);
  EXPECT_EQ(nested->GetLockCount(), nestedBefore + 1);
  EXPECT_EQ(config.vehicle->GetLockCount(), vehicleBefore + 1);
  config.car->UnlockRecursive();
  EXPECT_EQ(config.car->GetLockCount(), carBefore);
  EXPECT_EQ(nested->GetLockCount(), nestedBefore);
  EXPECT_EQ(config.vehicle->GetLockCount(), vehicleBefore);
}

TEST(ParamClassLockTest, ClearingAFileReleasesEveryLinkAndTheEvaluator) {
  VehicleConfig config;
  ASSERT_NE(config.file.GetEvaluator(), nullptr);
  // Clear also drops the name, and the file's lock count falls to zero because the member classes
  // that locked it as their parent are gone.
  config.file.Clear();
  EXPECT_EQ(config.file.GetEntryCount(), 0);
  EXPECT_TRUE(config.file.GetName().IsNull());
  EXPECT_EQ(config.file.GetLockCount(), 0u);
  // The file is usable again.
  config.file.AddInt("again", 1);
  EXPECT_EQ(config.file.FindEntry("again")->GetInt(), 1);
}

// Clearing destroys members last to first; a base that comes after the
// class derived from it, or sits in a later class, must still be there when
// the derived class gives up its lock on it (ASan reports the use of a freed
// class otherwise).
TEST(ParamClassLockTest, ClearingAFileWhoseBasesComeLaterTouchesNoDestroyedClass) {
  struct Layout {
    const char* name;
    std::function<void(ParamFile&)> build;
  };
  const std::vector<Layout> layouts = {
      {"base is the next sibling",
       [](ParamFile& file) {
         // Made in a statement of its own so that Derived comes before Base. Destroying last to
         // first then reaches Base while Derived still holds a lock on it.
         ParamClass* const derived = file.AddClass("Derived");
         derived->SetBase(file.AddClass("Base"));
       }},
      {"base is nested in a later class",
       [](ParamFile& file) {
         ParamClass* const derived = file.AddClass("Derived");
         derived->AddClass("Inner")->SetBase(file.AddClass("Later")->AddClass("Base"));
       }},
      {"base is an earlier member's nested class, derived nested deeper",
       [](ParamFile& file) {
         // The opposite order: Second goes before First, so Deeper gives up its lock while Base
         // still exists. The plain value at the end makes the walk start with a member that is not
         // a class.
         ParamClass* const base = file.AddClass("First")->AddClass("Base");
         file.AddClass("Second")->AddClass("Deeper")->SetBase(base);
         file.AddInt("value", 1);
       }},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    ParamFile file("layout.cpp");
    layout.build(file);
    file.Clear();
    EXPECT_EQ(file.GetEntryCount(), 0);
    EXPECT_EQ(file.GetLockCount(), 0u);
  }
}

TEST(ParamClassLockTest, ClearingAFileGivesUpItsLocksOnClassesOfOtherFiles) {
  ParamFile other("other.cpp");
  ParamClass* const outside = other.AddClass("Outside");
  {
    ParamFile file("file.cpp");
    file.AddClass("Derived")->SetBase(outside);
    file.AddClass("Nested")->AddClass("Deeper")->SetBase(outside);
    // One lock comes from a direct member and one from a nested class, so Clear has to reach both
    // depths. The count is read again before the file's scope ends, which shows that Clear
    // released them and not the destructor.
    EXPECT_EQ(outside->GetLockCount(), 2u);
    file.Clear();
    EXPECT_EQ(outside->GetLockCount(), 0u);
  }
  // A class locked from elsewhere stops the single walk at once; the file
  // still lets go of every link.
  ParamFile held("held.cpp");
  held.AddClass("A")->AddClass("B")->SetBase(outside);
  // This lock is never given back. Clearing must destroy C all the same and still release the link
  // that B, in an earlier member, has on the other file.
  held.AddClass("C")->Lock();
  held.Clear();
  EXPECT_EQ(held.GetEntryCount(), 0);
  EXPECT_EQ(outside->GetLockCount(), 0u);
}

// A parsed tree whose members lie in its file's arena, mixed with members
// added after parsing on the heap, goes whole: a class locked from outside
// in the middle stops the single walk with members on both sides of it
// already gone, and the file still lets go of every link. ASan reports any
// member destroyed twice or touched after it went.
TEST(ParamClassLockTest, ClearingAParsedTreeMixedWithAddedMembersGoesWhole) {
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    // Class i derives from class i / 2: C1 from C0, C2 and C3 from C1, C2999 from C1499. The half
    // is always smaller than i, so a base is defined before it is used, and low-numbered classes
    // are bases of several others. Class 7 reads: class C7 : C3 { a = 7; b = 7.5; t = "text 7";
    // l[] = {7, "x"}; class D { e = 1; }; };
    text += "class C" + n + (i > 0 ? " : C" + std::to_string(i / 2) : std::string()) +
            " { a = " + n + "; b = " + n + ".5; t = \"text " + n + "\"; l[] = {" + n +
            ", \"x\"}; class D { e = 1; }; };\n";
  }
  ParamFile other("other.cpp");
  ParamClass* const outside = other.AddClass("Outside");
  for (const bool lockOne : {false, true}) {
    SCOPED_TRACE(lockOne ? "a class locked from outside" : "nothing held");
    ParamFile file("cfg.cpp");
    ASSERT_EQ(vorn::test::ParseConfigText(file, text), LSOK);
    ParamClass* const middle = file.GetEntry("C1500")->GetClassInterface();
    ASSERT_NE(middle, nullptr);
    ParamClass* const added = middle->AddClass("Added");
    added->SetBase(outside);
    added->AddInt("k", 7);
    added->Add("s", "added text");
    middle->AddArray("m")->AddValue("v");
    middle->AddFloat("f", 2.5f);
    // C2999 is the last class of the file and already has C1499 as its base; this call replaces
    // it. Together with Added, in the middle of the file, that makes the two locks counted below.
    file.GetEntry("C2999")->GetClassInterface()->SetBase(outside);
    // Has about two thirds of the classes before it and one third behind, so a walk from the end
    // has destroyed about a thousand classes when it meets the lock.
    if (lockOne) file.GetEntry("C2000")->GetClassInterface()->Lock();
    EXPECT_EQ(outside->GetLockCount(), 2u);
    file.Clear();
    EXPECT_EQ(file.GetEntryCount(), 0);
    EXPECT_EQ(outside->GetLockCount(), 0u);
  }
}

// Parsed classes that hold something their arena does not (a member index,
// a source and with it a place in the unload list) give it up as their tree
// goes, in the middle of the tree and in classes that are bases of others;
// LeakSanitizer reports an index or extras left behind.
TEST(ParamClassLockTest, ParsedClassesHoldingMoreThanTheArenaLetItGoWithTheTree) {
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    const std::string n = std::to_string(i);
    text += "class C" + n + (i > 0 ? " : C" + std::to_string(i / 2) : std::string()) + " { a = " +
            n + "; l[] = {" + n + "}; class D { e = 1; f = 2; }; };\n";
  }
  struct Case {
    const char* name;
    std::function<void(ParamClass&, IParamClassSource&)> hold;
  };
  const std::vector<Case> cases = {
      {"a member index", [](ParamClass& c, IParamClassSource&) { c.OptimizeFind(); }},
      {"a source", [](ParamClass& c, IParamClassSource& s) { c.SetSource(&s, false); }},
      {"a source on the nested class",
       [](ParamClass& c, IParamClassSource& s) {
         c.GetEntry("D")->GetClassInterface()->SetSource(&s, false);
       }},
  };
  for (const Case& held : cases) {
    SCOPED_TRACE(held.name);
    ParamFile file("cfg.cpp");
    ASSERT_EQ(vorn::test::ParseConfigText(file, text), LSOK);
    // Created anew for each case and after the parse, so the final reference count reflects this
    // one file alone.
    Ref<FakeSource> source(new FakeSource(&file));
    // C1 and C2 are bases of later classes; C1500 of none.
    for (const char* name : {"C1", "C2", "C1500"}) {
      ParamClass* const member = file.GetEntry(name)->GetClassInterface();
      ASSERT_NE(member, nullptr);
      held.hold(*member, *source);
    }
    file.Clear();
    EXPECT_EQ(file.GetEntryCount(), 0);
    EXPECT_EQ(file.GetUnloadListCount(), 0);
    // The one reference left is the local variable, so each class that took the source has
    // returned its own reference.
    EXPECT_EQ(source->RefCounter(), 1);
  }
}

// Verified content

class CollectingSink final : public IVerifiedContentSink {
 public:
  // Joins the pieces without separators, so the comparison covers their order and bytes but not
  // how they were split into calls.
  void Add(const void* data, size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
  }
  std::string bytes;
};

TEST(ParamClassVerifiedContentTest, OnlyClassesAboveLevelTwoFeedTheirContent) {
  ParamFile file("verified.cpp");
  ParamClass* const base = file.AddClass("Base");
  ParamClass* const open = file.AddClass("Open");
  open->Add("skipped", "no");
  ParamClass* const checked = open->AddClass("Checked");
  checked->SetBase(base);
  checked->Add("text", "abc");
  checked->AddInt("number", 0x01020304);
  checked->AddInt64("wide", 5);
  const ParamEntryPtr list = checked->AddArray("list");
  list->AddValue("xy");
  list->AddArrayValue()->AddValue("z");
  // Has to follow the adds above: from level 2 on, text and arrays are refused. Level 3 is also
  // what makes the class count as verified.
  checked->SetAccess(3);

  EXPECT_FALSE(base->HasVerifiedContent());
  // Open has no level of its own that counts. It answers true because Checked lies inside it, and
  // the file does so for the same reason, so the walk can find nested verified classes.
  EXPECT_TRUE(open->HasVerifiedContent());
  EXPECT_TRUE(file.HasVerifiedContent());

  CollectingSink sink;
  file.AddVerifiedContentToHash(sink);
  std::string expected = "abc";
  // The integers are copied from memory, so the expected bytes follow the byte order of the
  // machine running the test. The four bytes of this number all differ, which would expose a
  // swapped order.
  const int32_t number = 0x01020304;
  expected.append(reinterpret_cast<const char*>(&number), 4);
  const int64_t wide = 5;
  expected.append(reinterpret_cast<const char*>(&wide), 8);
  // The nested array adds its text with no mark around it, so 'xy' and 'z' run together. The class
  // name and then the base name follow after the members, giving 3 + 4 + 8 + 3 + 11 = 29 bytes.
  // The member names and Open's own text are not among them.
  expected += "xyz";
  expected += "CheckedBase";
  EXPECT_EQ(sink.bytes, expected);
}

}  // namespace
