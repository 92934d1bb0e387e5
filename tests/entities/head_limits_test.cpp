// Head limits from a character type's class, and entity-type references
// saved and loaded by class name.

#include <gtest/gtest.h>

#include <string>

#include "config/param_archive.h"
#include "config/param_file.h"
#include "entities/entity_type.h"
#include "entities/head_limits.h"
#include "entities/type_reference_archive.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace head_limits_test {

using entities_test::SavedRoot;

// Checks two loaders through the fixture's type bank and small configuration texts. Head limits
// are read from a parsed class into plain fields, with a unit change on part of them and a logged
// report for absent keys. Type references make a round trip: a save archive writes the class name,
// a load archive built over the saved class looks that name up in the bank again.
class HeadLimitsTest : public entities_test::BankTest {};

TEST_F(HeadLimitsTest, TheZAnglesBecomeRadiansAndTheOthersKeepDegrees) {
  ParamFile file;
  entities_test::ParseConfig(file, R"(class HeadLimits { initAngleY = 5; minAngleY = -60; maxAngleY = 60;
    initAngleX = 2; minAngleX = -45; maxAngleX = 30; minAngleZ = -90; maxAngleZ = 90; rotZRadius = 0.3; };)");
  HeadLimits limits;
  limits.Load(file.FindEntry("HeadLimits"));
  EXPECT_FLOAT_EQ(limits.initAngleY, 5.0f);
  EXPECT_FLOAT_EQ(limits.minAngleY, -60.0f);
  EXPECT_FLOAT_EQ(limits.maxAngleY, 60.0f);
  EXPECT_FLOAT_EQ(limits.initAngleX, 2.0f);
  EXPECT_FLOAT_EQ(limits.minAngleX, -45.0f);
  EXPECT_FLOAT_EQ(limits.maxAngleX, 30.0f);
  // Only the Z limits are converted: -90 * pi / 180 = -1.5707963, while minAngleY stays -60. Code
  // that uses these fields has to keep the two units apart.
  EXPECT_NEAR(limits.minAngleZ, -1.5707963f, 1e-6f);
  EXPECT_NEAR(limits.maxAngleZ, 1.5707963f, 1e-6f);
  EXPECT_FLOAT_EQ(limits.rotZRadius, 0.3f);
}

TEST_F(HeadLimitsTest, AMissingKeyIsReportedAndReadsAsZero) {
  ParamFile file;
  entities_test::ParseConfig(file, "class HeadLimits { initAngleY = 5; maxAngleZ = 45; };");
  HeadLimits limits;
  // A value set beforehand shows that Load writes a zero over it when the key is absent, rather
  // than leaving the old field alone.
  limits.minAngleX = 12.0f;
  limits.Load(file.FindEntry("HeadLimits"));
  EXPECT_FLOAT_EQ(limits.minAngleX, 0.0f);
  EXPECT_NEAR(limits.maxAngleZ, 0.7853982f, 1e-6f);
  EXPECT_TRUE(Logged("minAngleX"));
}

TEST_F(HeadLimitsTest, ATypeReferenceGoesByClassNameAndAnEmptyNameIsNull) {
  UseConfig(R"(class CfgVehicles { class Known { scope = 2; model = ""; }; };)");
  Ref<EntityType> known = bank_.New("Known");
  ASSERT_NE(known, nullptr);

  struct Case {
    const char* what;
    Ref<EntityType> saved;
    const char* storedName;
  };
  // The null row pins the stored form of no type: the entry is still written, holding an empty
  // name, so a load can tell it from a type.
  const Case cases[] = {{"a type", known, "Known"}, {"null", Ref<EntityType>(), ""}};
  for (const Case& c : cases) {
    Ref<EntityType> reference = c.saved;
    ParamArchiveSave archive(1);
    ASSERT_EQ(SerializeTypeRef(archive, "type", reference, 1, &bank_), LSOK) << c.what;
    ParamClass& root = SavedRoot(archive);
    ASSERT_TRUE(root.FindEntry("type")) << c.what;
    EXPECT_STREQ(root.FindEntry("type")->GetValueString().CStr(), c.storedName) << c.what;

    ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
    Ref<EntityType> loaded = known;  // a load replaces what was there
    ASSERT_EQ(SerializeTypeRef(load, "type", loaded, 1, &bank_), LSOK) << c.what;
    EXPECT_EQ(loaded, c.saved) << c.what;
    // Only the null row can prove this step: its stored name is empty, so a read in pass 2 would
    // turn the reference null, whereas the other row would give Known either way.
    load.SetPass(2);
    Ref<EntityType> untouched = known;
    ASSERT_EQ(SerializeTypeRef(load, "type", untouched, 1, &bank_), LSOK);
    EXPECT_EQ(untouched, known) << "the second pass reads nothing";
  }
}

TEST_F(HeadLimitsTest, AnUnknownClassStillAsksTheBankAndBelowTheVersionNothingIsStored) {
  UseConfig(R"(class CfgVehicles { class Known { scope = 2; model = ""; }; };)");
  ParamFile file;
  entities_test::ParseConfig(file, R"(type = "NoSuchClass"; version = 1;)");
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&file, &file)));
  // Starting from a valid type makes the null result meaningful: an unknown name clears the
  // reference, and the call still reports LSOK.
  Ref<EntityType> loaded = bank_.New("Known");
  EXPECT_EQ(SerializeTypeRef(load, "type", loaded, 1, &bank_), LSOK);
  EXPECT_EQ(loaded, nullptr) << "the bank has no such type";

  Ref<EntityType> reference = bank_.New("Known");
  // The archive is at version 1 and the reference asks for version 2, so the save succeeds without
  // writing the entry.
  ParamArchiveSave old(1);
  ASSERT_EQ(SerializeTypeRef(old, "type", reference, 2, &bank_), LSOK);
  EXPECT_FALSE(SavedRoot(old).FindEntry("type"));
}

}  // namespace head_limits_test
