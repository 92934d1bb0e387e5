#include "config/class_db.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/config/config_fixture.h"

namespace {

using vorn::test::RecordingFrameFunctions;

TEST(ClassDbTest, BaseObjectsAnswerNeutrallyAndIgnoreChanges) {
  RecordingFrameFunctions recorder;
  const ClassDbFunctions functions;
  EXPECT_EQ(functions.GetNoEntryError(), 0);
  EXPECT_EQ(functions.GetBadValueError(), 0);
  const Ref<ClassDb> db = functions.CreateClassDb();
  ASSERT_TRUE(db);
  EXPECT_EQ(db->GetRoot(), nullptr);
  db->Clear();

  ClassEntry entry;
  entry.AddInt("x", 1);
  entry.AddValue(2.0f);
  EXPECT_EQ(entry.GetEntryCount(), 0);
  EXPECT_EQ(entry.FindEntry("x"), nullptr);
  EXPECT_EQ(entry.AddClass("C"), nullptr);
  EXPECT_EQ(entry.GetItem(0), nullptr);
  EXPECT_EQ(entry.GetInt64(), 0);
  EXPECT_TRUE(entry.GetContext("x").IsNull());
  EXPECT_FALSE(ClassArrayItem().GetBool());
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST(ClassDbTest, TreeDatabaseWritesAndReadsThroughEntries) {
  const ParamClassDbFunctions& functions = ParamClassDbFunctions::Instance();
  EXPECT_EQ(functions.GetNoEntryError(), 10);
  EXPECT_EQ(functions.GetBadValueError(), 3);
  const Ref<ClassDb> db = functions.CreateClassDb();
  std::unique_ptr<ClassEntry> root = db->GetRoot();
  ASSERT_NE(root, nullptr);

  std::unique_ptr<ClassEntry> player = root->AddClass("Player");
  ASSERT_NE(player, nullptr);
  player->AddInt("version", 3);
  player->AddInt64("id", int64_t{1} << 40);
  player->Add("name", "Survivor");
  player->AddFloat("health", 0.75f);
  std::unique_ptr<ClassEntry> items = player->AddArray("items");
  ASSERT_NE(items, nullptr);
  items->AddValue("apple");
  items->AddValue(2);

  std::unique_ptr<ClassEntry> found = root->FindEntry("player");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetEntryCount(), 5);
  EXPECT_EQ(found->FindEntry("version")->GetInt(), 3);
  EXPECT_EQ(found->FindEntry("id")->GetInt64(), int64_t{1} << 40);
  EXPECT_STREQ(found->FindEntry("name")->GetValueText().CStr(), "Survivor");
  EXPECT_EQ(found->FindEntry("health")->GetFloat(), 0.75f);
  std::unique_ptr<ClassEntry> list = found->GetEntryByIndex(4);
  EXPECT_EQ(list->GetSize(), 2);
  EXPECT_STREQ(list->GetItem(0)->GetValueText().CStr(), "apple");
  EXPECT_TRUE(list->GetItem(1)->GetBool());
  EXPECT_STREQ(found->GetContext("x").CStr(), "/Player.x");  // the root has no name

  found->DeleteMember("health");
  EXPECT_EQ(player->FindEntry("health"), nullptr);
  // Entries inside the tree must be released before it is cleared.
  list.reset();
  items.reset();
  found.reset();
  player.reset();
  db->Clear();
  EXPECT_EQ(root->GetEntryCount(), 0);
}

TEST(ClassDbTest, MissingEntriesAreNullWithoutAWarning) {
  const Ref<ClassDb> db = ParamClassDbFunctions::Instance().CreateClassDb();
  const std::unique_ptr<ClassEntry> root = db->GetRoot();
  RecordingFrameFunctions recorder;
  EXPECT_EQ(root->FindEntry("missing"), nullptr);
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST(ClassDbTest, AnEntryKeepsItsClassLockedUntilReleased) {
  const Ref<ClassDb> db = ParamClassDbFunctions::Instance().CreateClassDb();
  ParamFile& file = static_cast<ParamClassDb*>(db.Get())->GetFile();
  ParamClass* const inner = file.AddClass("Inner");
  inner->AddInt("value", 1);
  const uint32_t before = inner->GetLockCount();
  {
    const std::unique_ptr<ClassEntry> root = db->GetRoot();
    const std::unique_ptr<ClassEntry> value = root->FindEntry("Inner")->FindEntry("value");
    EXPECT_EQ(inner->GetLockCount(), before + 1);
    EXPECT_EQ(value->GetInt(), 1);
  }
  EXPECT_EQ(inner->GetLockCount(), before);
}

}  // namespace
