// Identities in saved games: the tasks with their tree and links, the
// diary with its pages and records, the said history, and the skills with
// their chained defaults.

#include <gtest/gtest.h>

#include <string>

#include "app/ai_names.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "missions/tasks/identity.h"
#include "tests/missions/records/archive_text_support.h"
#include "tests/missions/tasks/tasks_fixture.h"

namespace identity_archive_test {

// Round-trips an Identity through the text form of a parameter archive and checks both the text
// and the restored members. Save turns an identity into a string, and Load parses such a string
// and runs the same Serialize over it in two passes, so a test can save, load and save again. The
// fixture's registered persons resolve object ids and identities during a load, which lets a fresh
// identity link to tasks that a registered person holds. SetUp puts the config with the fixed
// Diary page in place before a test builds its identities.
constexpr int kVersion = 22;

// The identity is not const because one Serialize function serves both directions. The string is
// built from pointer and length, so it does not rely on a terminator in the stream's buffer.
std::string Save(Identity& identity, int version = kVersion) {
  ParamArchiveSave save(version);
  EXPECT_EQ(identity.Serialize(save), LSOK);
  QOStrStream out;
  EXPECT_TRUE(save.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

// Both passes run over the same archive and the same identity. The first error ends the load at
// once, so the identity keeps whatever was read until then; the stopped-load check at the end of
// this file depends on that.
LSError Load(Identity& identity, const std::string& text) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  EXPECT_TRUE(load.LoadStream(in));
  for (int pass = 1; pass <= 2; ++pass) {
    load.SetPass(pass);
    if (const LSError error = identity.Serialize(load); error != LSOK) return error;
  }
  return LSOK;
}

class IdentityArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class name "Diary" is what the tests address the page by, while "Notes" is only its
    // display name.
    vorn::test::UseConfig(R"(
class CfgDiary {
  class FixedPages {
    class Diary { type = "DiaryPageDiary"; displayName = "Notes"; };
  };
};
)");
    person = persons.Add(11, "Adam");
  }
  // The config is process-wide, so the fixed page would otherwise still be there for whatever test
  // runs next.
  void TearDown() override { GlobalConfig().Clear(); }

  tasks_test::TestPersons persons;
  Object* person = nullptr;
};

TEST_F(IdentityArchiveTest, ATreeOfTasksAndADiaryComeBackAsTheSameText) {
  Identity& identity = persons.Of(person);
  Object* const listener = persons.Add(12, "Bert");
  // Takes id 0, so root gets 1, child gets 2 and the next id is 3. The Ref keeps the task alive
  // after RemoveTask, until Free.
  Ref<Task> removed(new SimpleTask(person, nullptr, RString("removed")));
  identity.AddTask(removed.Get());
  auto* const root = new SimpleTask(person, nullptr, RString("root"));
  identity.AddTask(root);
  auto* const child = new SimpleTask(person, root, RString("child"));
  identity.AddTask(child);
  child->SetDescription(RString("Long"), RString("Short"), RString("Hud"));
  child->SetDestination(Vector3(1, 2, 3));
  child->SetState(TSFailed);
  root->SetTarget(listener, true);
  identity.SetCurrentTask(child);
  identity.AddDiaryPage(RString("Intel"), RString("Intel"), RString("i.paa"));
  identity.AddDiaryRecord("Diary", RString("t"), RString("fixed"), nullptr, TSNone, nullptr, nullptr, false);
  identity.AddDiaryRecord("Diary", RString(""), RString("second"), child, TSNone, listener, person, true);
  identity.AddDiaryRecord("Intel", RString(""), RString("intel"), root, TSAssigned, nullptr, nullptr, true);
  identity.AddSaid(listener, RString("Greeting"), RString("hello"), GlobalGameTime);
  identity.customMarkSet = true;
  identity.customMarkPos = Vector3(5, 0, 6);
  identity.SetSkill(3, 0.25f);
  // Removing the task only now leaves a gap at the start of the numbering, so a load that simply
  // renumbered from 0 would fail the id checks.
  identity.RemoveTask(removed.Get());
  removed.Free();
  const std::string text = Save(identity);

  Identity loaded;
  ASSERT_EQ(Load(loaded, text), LSOK);
  // Equal text shows that nothing saved was lost or altered by the load. It cannot show a member
  // that was never written, hence the direct checks below.
  EXPECT_EQ(Save(loaded), text);
  ASSERT_EQ(loaded.GetTasks().size(), 2u);
  const Task* const loadedRoot = loaded.GetTasks()[0].Get();
  const Task* const loadedChild = loaded.GetTasks()[1].Get();
  // Links between loaded tasks go through the person's own identity.
  EXPECT_EQ(loadedChild->GetParent(), root);
  EXPECT_EQ(loadedRoot->GetId(), 1);
  EXPECT_EQ(loaded.GetNextTaskId(), 3);
  EXPECT_EQ(loaded.GetCurrentTask(), child);
  // The topic matches in another case, and the empty sentence matches whatever was said.
  EXPECT_TRUE(loaded.WasSaid(listener, "greeting", "", 10.0f, GlobalGameTime));
  const DiaryPage& fixed = *loaded.GetDiary().GetPage("Diary");
  ASSERT_EQ(fixed.GetRecords().size(), 2u);
  EXPECT_EQ(fixed.GetRecords()[1]->id, 1);
  EXPECT_EQ(fixed.GetRecords()[1]->unit.Get(), listener);
  EXPECT_EQ(loaded.GetSkill(3), 0.25f);
  // Skill 4 was never changed, but it follows skill 3 at 0.25. It has to be saved as 1.0 in its
  // own right, or the chained default would turn it into 0.25.
  EXPECT_EQ(loaded.GetSkill(4), 1.0f);
}

TEST_F(IdentityArchiveTest, ALinkToARemovedTaskLoadsNull) {
  Identity& identity = persons.Of(person);
  auto* const task = new SimpleTask(person, nullptr, RString("t"));
  identity.AddTask(task);
  identity.SetCurrentTask(task);
  // The holder only points at the task; the person's identity is the one that has it in its list.
  Identity holder;
  holder.SetCurrentTask(task);
  const std::string text = Save(holder);
  // Without a written link the null at the end would prove nothing.
  ASSERT_NE(text.find("taskId"), std::string::npos);
  // The text still names the task's id, but the person's identity no longer has a task with it
  // when the load looks it up.
  identity.RemoveTask(task);
  Identity loaded;
  ASSERT_EQ(Load(loaded, text), LSOK);
  EXPECT_EQ(loaded.GetCurrentTask(), nullptr);
}

TEST_F(IdentityArchiveTest, SkillsSaveOnlyWhereTheyDifferFromTheSkillBefore) {
  const struct {
    float first;
    float rest;
    const char* onlyKey;
  } cases[] = {{0.5f, 0.5f, "skillAimingSpeed"}, {1.0f, 0.8f, "skillAimingAccuracy"}};
  for (const auto& c : cases) {
    Identity identity;
    identity.SetAllSkills(c.rest);
    identity.SetSkill(0, c.first);
    const std::string text = Save(identity);
    size_t keys = 0;
    // Counts every occurrence, so a second saved skill fails the test whatever its name.
    for (size_t at = text.find("skill"); at != std::string::npos; at = text.find("skill", at + 1)) ++keys;
    EXPECT_EQ(keys, 1u) << text;
    EXPECT_NE(text.find(c.onlyKey), std::string::npos) << text;
    Identity loaded;
    ASSERT_EQ(Load(loaded, text), LSOK);
    EXPECT_EQ(loaded.GetSkill(0), c.first);
    for (int skill = 1; skill < kIdentitySkillCount; ++skill) EXPECT_EQ(loaded.GetSkill(skill), c.rest) << skill;
  }
}

TEST_F(IdentityArchiveTest, EachSkillIsSavedUnderTheAISkillName) {
  Identity identity;
  // The values run 0, 0.05, 0.1 and so on: the first differs from 1.0 and each later one from its
  // neighbour, so no key is left out as a default.
  for (int skill = 0; skill < kIdentitySkillCount; ++skill) identity.SetSkill(skill, 0.05f * static_cast<float>(skill));
  const std::string text = Save(identity);
  for (int skill = 0; skill < kIdentitySkillCount; ++skill) {
    const std::string key = std::string("skill") + GetAISkillName(skill);
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  EXPECT_EQ(std::string(GetAISkillName(GetAISkillValue("reloadspeed"))), "ReloadSpeed");
}

TEST_F(IdentityArchiveTest, TheSkillsOnlyVersionLeavesEverythingElse) {
  Identity identity;
  identity.SetAllSkills(0.3f);
  identity.customMarkSet = true;
  auto* const task = new SimpleTask(person, nullptr, RString("kept"));
  identity.AddTask(task);
  // The full save is the control: the same identity does write its tasks, so their absence from
  // the other text comes from the version alone.
  const std::string full = Save(identity, kVersion);
  const std::string skillsOnly = Save(identity, 0x10005);
  EXPECT_EQ(skillsOnly.find("Tasks"), std::string::npos);
  EXPECT_EQ(skillsOnly.find("Diary"), std::string::npos);

  Identity target;
  // This task must survive the load, which shows that the list is left alone and not emptied when
  // the text has no tasks.
  target.AddTask(new SimpleTask(person, nullptr, RString("own")));
  ASSERT_EQ(Load(target, skillsOnly), LSOK);
  EXPECT_EQ(target.GetSkill(9), 0.3f);
  ASSERT_EQ(target.GetTasks().size(), 1u);
  EXPECT_STREQ(target.GetTasks()[0]->GetName().CStr(), "own");
  // The source had the mark set, so a true here would mean it was carried over.
  EXPECT_FALSE(target.customMarkSet);
  EXPECT_NE(full.find("Tasks"), std::string::npos);
}

TEST_F(IdentityArchiveTest, ALoadedRecordRecomputesWeekdayAndDayOfYear) {
  Identity identity;
  DiaryRecord* const record =
      identity.AddDiaryRecord("Diary", RString(""), RString("x"), nullptr, TSNone, nullptr, nullptr, false);
  ASSERT_NE(record, nullptr);
  record->date = std::tm{};
  record->date.tm_year = 126;
  record->date.tm_mon = 11;
  record->date.tm_mday = 29;
  record->date.tm_hour = 19;
  // Both this weekday and the day of the year below are wrong for the date, so a load that kept
  // them would fail.
  record->date.tm_wday = 6;
  record->date.tm_yday = 0;
  Identity loaded;
  ASSERT_EQ(Load(loaded, Save(identity)), LSOK);
  const std::tm& date = loaded.GetDiary().GetPage("Diary")->GetRecords()[0]->date;
  EXPECT_EQ(date.tm_wday, 2);  // 29 December 2026 is a Tuesday.
  // Days count from 0: the eleven months before December 2026 have 334 days, and 334 + 29 - 1 =
  // 362.
  EXPECT_EQ(date.tm_yday, 362);
  EXPECT_EQ(date.tm_hour, 19);
  EXPECT_STREQ(loaded.GetDiary().GetPage("Diary")->GetDisplayName().CStr(), "Notes");
}

TEST_F(IdentityArchiveTest, UnknownClassesAndShortSaidListsAreHandled) {
  // In each list an unknown class comes first and a known one second, so the known one has to move
  // up into the first slot. Two of the shortcuts are far outside the range of an int and are
  // expected back as 0.
  const char* const unknownTask = R"(version = 22;
class Tasks { items = 2; class Item0 { typeInfoName = "NoSuchTask"; id = 0; name = "x"; state = "Created"; };
  class Item1 { typeInfoName = "SimpleTask"; id = 1; name = "kept"; state = "Created"; }; };
nextTaskId = 2;
class Diary { class Pages { items = 2; class Item0 { typeInfoName = "NoSuchPage"; };
  class Item1 { typeInfoName = "DiaryPage"; name = "Keys"; shortcuts[] = {1e32, -1e32, 4}; nextRecordId = 0; }; };
  fixedSubjects = 0; currentSubject = ""; };
class Said { items = 0; };
)";
  Identity identity;
  ASSERT_EQ(Load(identity, unknownTask), LSOK);
  ASSERT_EQ(identity.GetTasks().size(), 1u);
  EXPECT_STREQ(identity.GetTasks()[0]->GetName().CStr(), "kept");
  ASSERT_EQ(identity.GetDiary().GetPages().size(), 1u);
  EXPECT_NE(Save(identity).find("shortcuts[]={0,0,4}"), std::string::npos) << Save(identity);

  // The list announces two items but holds only Item0 with nothing but an oid, and the load has to
  // return an error.
  const char* const missingEntry = R"(version = 22;
nextTaskId = 0;
class Diary { fixedSubjects = 0; currentSubject = ""; };
class Said { items = 2; class Item0 { oid = 3; }; };
)";
  Identity broken;
  EXPECT_NE(Load(broken, missingEntry), LSOK);

  // A load that stops after a task was skipped leaves no empty slot.
  std::string stopped = unknownTask;
  // The 26 is the length of the text being replaced. If that text changes above, find returns npos
  // and replace throws.
  stopped.replace(stopped.find("class Said { items = 0; };"), 26, "class Said { items = 1; };");
  Identity partial;
  EXPECT_NE(Load(partial, stopped), LSOK);
  for (const Ref<Task>& task : partial.GetTasks()) EXPECT_FALSE(task.IsNull());
  for (const Ref<DiaryPage>& page : partial.GetDiary().GetPages()) EXPECT_FALSE(page.IsNull());
  // Id 0 belonged to the skipped task, so the search must pass over the remaining tasks and find
  // nothing.
  EXPECT_EQ(partial.FindTask(0), nullptr);
}

}  // namespace identity_archive_test
