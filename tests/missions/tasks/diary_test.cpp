// The diary: pages by name in any case, records that date themselves and
// set their task's state, the display order of each page kind, and the
// fixed pages of the configuration.

#include <gtest/gtest.h>

#include "config/global_config.h"
#include "missions/tasks/diary.h"
#include "missions/tasks/identity.h"
#include "tests/missions/records/archive_text_support.h"
#include "tests/missions/tasks/tasks_fixture.h"

namespace diary_test {

// The index holds positions in the record list: records keep their storage order and only the
// index is sorted. Following it gives the texts as they are displayed.
std::vector<RString> TextsInOrder(const DiaryPage& page) {
  std::vector<RString> texts;
  for (int32_t position : page.GetIndex()) texts.push_back(page.GetRecords()[static_cast<size_t>(position)]->text);
  return texts;
}

// Yields plain pointers, which are valid only while something else keeps the tasks alive; a record
// does not.
std::vector<const Task*> TasksInOrder(const DiaryPage& page) {
  std::vector<const Task*> tasks;
  for (int32_t position : page.GetIndex()) tasks.push_back(page.GetRecords()[static_cast<size_t>(position)]->task.Get());
  return tasks;
}

TEST(DiaryPages, ANameInAnotherCaseFindsTheFirstPage) {
  Diary diary;
  const int32_t first = diary.AddPage(RString("Notes"), RString("My notes"), RString(""));
  // The second call returns the existing page and drops its own display name and picture.
  EXPECT_EQ(diary.AddPage(RString("NOTES"), RString("Other"), RString("pic")), first);
  // Compared with first + 1 rather than 1, because a new diary may already hold pages from the
  // configuration.
  ASSERT_EQ(diary.GetPages().size(), static_cast<size_t>(first) + 1);
  EXPECT_STREQ(diary.GetPage("notes")->GetDisplayName().CStr(), "My notes");
  EXPECT_EQ(diary.AddRecord("missing", RString(""), RString("x"), nullptr, TSNone, nullptr, nullptr, true), nullptr);
}

TEST(DiaryRecords, RecordsOfOneSecondShowTheLaterFirstAndOlderDatesLast) {
  tasks_test::TestPersons persons;
  Diary diary;
  diary.AddPage(RString("Notes"), RString(""), RString(""));
  diary.AddRecord("Notes", RString(""), RString("early"), nullptr, TSNone, nullptr, nullptr, false);
  // Moves the clock that dates new records. mktime then normalizes the fields, so hour 24 would
  // become hour 0 of the next day.
  persons.date.tm_hour += 1;
  std::mktime(&persons.date);
  diary.AddRecord("Notes", RString(""), RString("first"), nullptr, TSNone, nullptr, nullptr, false);
  diary.AddRecord("Notes", RString(""), RString("second"), nullptr, TSNone, nullptr, nullptr, false);
  DiaryPage& page = *diary.GetPage("Notes");
  // Ids count from 0 within the page. "first" and "second" share a date, so the higher id decides
  // and "second" is shown before it.
  EXPECT_EQ(page.GetRecords()[2]->id, 2);
  // Refresh builds the display order and also clears the changed flag checked at the end.
  page.Refresh(nullptr);
  const std::vector<RString> order = TextsInOrder(page);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_STREQ(order[0].CStr(), "second");
  EXPECT_STREQ(order[1].CStr(), "first");
  EXPECT_STREQ(order[2].CStr(), "early");
  EXPECT_FALSE(page.IsChanged());
}

TEST(DiaryRecords, AStateOtherThanNoneIsWrittenToTheTask) {
  Diary diary;
  diary.AddPage(RString("Notes"), RString(""), RString(""));
  Ref<Task> task(new SimpleTask(nullptr, nullptr, RString("t")));
  // TSNone means that the record leaves the task's state alone, so the task keeps TSCreated, the
  // state it was made with.
  diary.AddRecord("Notes", RString(""), RString("a"), task.Get(), TSNone, nullptr, nullptr, true);
  EXPECT_EQ(task->GetState(), TSCreated);
  DiaryRecord* const record =
      diary.AddRecord("Notes", RString(""), RString("b"), task.Get(), TSSucceeded, nullptr, nullptr, true);
  EXPECT_EQ(task->GetState(), TSSucceeded);
  ASSERT_NE(record, nullptr);
  // Drops the last owning reference. The record's link turns null instead of keeping the task
  // alive, so code reading a record must expect a missing task.
  task.Free();
  EXPECT_TRUE(record->task.IsNull());
}

TEST(DiaryTasksPage, ParentsComeBeforeChildrenAndNewerTopLevelTasksFirst) {
  tasks_test::TestPersons persons;
  Object* const person = persons.Add(5, "Adam");
  Identity& identity = persons.Of(person);
  // The parent belongs to nobody; only its subtask is the person's.
  Ref<Task> foreignParent(new SimpleTask(nullptr, nullptr, RString("foreign")));
  // Set by hand because AddTask is not called for this task. The value equals the id that child
  // receives, so the two can be told apart only by their place in the tree.
  foreignParent->SetId(1);
  Task* const older = new SimpleTask(person, nullptr, RString("older"));
  identity.AddTask(older);
  Task* const child = new SimpleTask(person, foreignParent.Get(), RString("child"));
  identity.AddTask(child);
  Task* const newer = new SimpleTask(person, nullptr, RString("newer"));
  identity.AddTask(newer);
  Task* const olderChild = new SimpleTask(person, older, RString("olderChild"));
  identity.AddTask(olderChild);

  DiaryPageTasks page;
  page.Refresh(person);
  const std::vector<const Task*> order = TasksInOrder(page);
  // Ids: older 0, child 1 below the foreign parent 1, newer 2, olderChild 3.
  const std::vector<const Task*> expected = {newer, foreignParent.Get(), child, older, olderChild};
  EXPECT_EQ(order, expected);

  // Without an identity or AI unit the page is empty.
  page.Refresh(nullptr);
  EXPECT_TRUE(page.GetRecords().empty());
}

TEST(DiarySort, TasksWithEqualIdChainsStillSortTotally) {
  // Tasks numbered by different owners share ids; the page order must stay
  // a strict order so that the sort is well defined.
  std::vector<Ref<Task>> tasks;
  std::vector<Ref<DiaryRecord>> records;
  for (int i = 0; i < 64; ++i) {
    Ref<Task> task(new SimpleTask(nullptr, nullptr, RString("t")));
    // Only the ids 0 and 1 occur, so 32 tasks share each of them and the id alone cannot order the
    // page.
    task->SetId(i % 2);
    tasks.push_back(task);
    for (int j = 0; j < 3; ++j) {
      Ref<DiaryRecord> record(new DiaryRecord());
      record->task = task.Get();
      // Spreads the three records of a task over different seconds and out of order; task 0 gets
      // 0, 3 and 1.
      record->date.tm_sec = (i * 7 + j * 13) % 5;
      records.push_back(record);
    }
  }
  std::vector<int32_t> index;
  // Starts with the positions reversed, 191 down to 0, so the result cannot be right merely
  // because the input was already ordered.
  for (size_t i = 0; i < records.size(); ++i) index.push_back(static_cast<int32_t>(records.size() - 1 - i));
  SortDiaryIndex(records, DiaryPage::kTaskTree, index);
  ASSERT_EQ(index.size(), records.size());
  for (size_t i = 1; i < index.size(); ++i) {
    const DiaryRecord& a = *records[static_cast<size_t>(index[i - 1])];
    const DiaryRecord& b = *records[static_cast<size_t>(index[i])];
    const Task& ta = *a.task.Get();
    const Task& tb = *b.task.Get();
    if (&ta == &tb) {
      EXPECT_LE(a.date.tm_sec, b.date.tm_sec);
    } else {
      EXPECT_GE(ta.GetId(), tb.GetId());
      if (ta.GetId() == tb.GetId()) {
        // Among equal ids the task created earlier comes first. Being strict, this also proves
        // that a task's records stand together: a task that came up again later would break the
        // rising sequence.
        EXPECT_LT(ta.GetCreationSequence(), tb.GetCreationSequence());
      }
    }
  }
}

TEST(DiaryConversationSort, RecordsGroupByUnitNameThenDate) {
  tasks_test::TestPersons persons;
  Object* const bert = persons.Add(2, "bert");
  Object* const anna = persons.Add(1, "Anna");
  DiaryPageConversation page;
  // The records are added with the units mixed, so grouping has to come from the sort. Within a
  // unit the earlier record stays first, b1 before b2, the reverse of the notes page.
  page.AddRecord(RString(""), RString("b1"), nullptr, TSNone, bert, nullptr, true);
  page.AddRecord(RString(""), RString("a1"), nullptr, TSNone, anna, nullptr, true);
  page.AddRecord(RString(""), RString("b2"), nullptr, TSNone, bert, nullptr, true);
  page.Refresh(nullptr);
  const std::vector<RString> order = TextsInOrder(page);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_STREQ(order[0].CStr(), "a1");
  EXPECT_STREQ(order[1].CStr(), "b1");
  EXPECT_STREQ(order[2].CStr(), "b2");
}

TEST(DiaryFixedPages, ConfiguredPagesComeFirstWithTheirSettings) {
  // Has to be in place before the Diary is constructed, since the constructor creates the fixed
  // pages from it.
  vorn::test::UseConfig(R"(
class CfgDiary {
  class FixedPages {
    class Diary { type = "DiaryPageDiary"; displayName = "Notes"; picture = "p.paa"; shortcuts[] = {3, 4}; };
    class Tasks { type = "diarypagetasks"; displayName = "Tasks"; };
    class Bogus { type = "NoSuchPage"; };
    notAClass = 1;
  };
};
)");
  Diary diary;
  // Two of the four entries become pages: the unknown type and the entry that is not a class are
  // skipped without leaving a gap.
  ASSERT_EQ(diary.GetPages().size(), 2u);
  EXPECT_EQ(diary.GetFixedSubjects(), 2);
  EXPECT_STREQ(diary.GetPages()[0]->GetClassName(), "DiaryPageDiary");
  EXPECT_STREQ(diary.GetPages()[0]->GetName().CStr(), "Diary");
  EXPECT_STREQ(diary.GetPages()[0]->GetDisplayName().CStr(), "Notes");
  // The type is matched in any case, while GetClassName gives the class's own spelling. The page's
  // name comes from the config class and the display name from its setting.
  EXPECT_STREQ(diary.GetPages()[1]->GetClassName(), "DiaryPageTasks");
  EXPECT_EQ(diary.FindPage("TASKS"), 1);
  // The configuration is global; left in place, it would add these pages to diaries made by later
  // tests.
  GlobalConfig().Clear();
}

}  // namespace diary_test
