#pragma once
// A person's diary: subject pages holding dated records. Each page class
// orders its records for display by a sort kind of its own; the tasks page
// rebuilds its records from the person's tasks on every refresh.

#include <cstdint>
#include <ctime>
#include <vector>

#include "config/serialize_class.h"
#include "core/links/llink.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "missions/tasks/task.h"
#include "missions/tasks/tasks_archive.h"
#include "objects/object_link.h"

class Object;
class ParamEntry;

class DiaryRecord final : public RemoveLLinks, public SerializeClass {
 public:
  int32_t id = -1;
  std::tm date{};
  RString title;
  RString text;
  LLink<Task> task;
  int32_t state = TSNone;
  ObjectLink unit;
  RString personName;
  ObjectLink target;
  RString targetName;
  bool readOnly = false;

  // The unit's current name while it lives and has one, else the name kept
  // when the record was made.
  RString GetPersonName() const;

  // The date as year, month and day, then hour, minute and second; a load
  // recomputes the weekday and the day of the year.
  LSError Serialize(ParamArchive& archive) override;
};

// At most this many records in one diary; a further one is refused with a line.
inline constexpr int kMaxDiaryRecords = 65536;

class DiaryPage : public RefCount, public SerializeClass {
 public:
  DiaryPage() = default;
  DiaryPage(RString name, RString displayName, RString picture);

  enum SortKind : int32_t { kInsertion = 0, kByDateNewestFirst = 1, kTaskTree = 2, kByUnit = 3 };

  const RString& GetName() const { return name_; }
  const RString& GetDisplayName() const { return displayName_; }
  const RString& GetPicture() const { return picture_; }
  const std::vector<Ref<DiaryRecord>>& GetRecords() const { return records_; }
  // Record positions in display order, as of the last refresh.
  const std::vector<int32_t>& GetIndex() const { return index_; }
  bool IsChanged() const { return changed_; }

  virtual void LoadConfig(const ParamEntry& entry);
  virtual bool NeedsRefresh() const { return changed_; }
  virtual bool IsGenerated() const { return false; }
  virtual int32_t GetSortKind() const { return kByDateNewestFirst; }
  virtual const char* GetClassName() const { return "DiaryPage"; }
  virtual void Refresh(const Object* person);

  // Dated by the game clock and numbered by the page; a state other than
  // None is written to the task.
  DiaryRecord* AddRecord(RString title, RString text, Task* task, int32_t state, Object* unit, Object* target,
                         bool readOnly);
  DiaryRecord* FindRecord(int32_t id) const;

  // A fixed page (a class of CfgDiary >> FixedPages by its name) saves none
  // of its display settings and takes them from the configuration on load.
  LSError Serialize(ParamArchive& archive) override;

 protected:
  // Records, index and numbering emptied, for pages that rebuild theirs.
  void ClearRecords();
  // The base refresh: index and sort.
  void RebuildIndex();

  RString name_;
  RString displayName_;
  RString picture_;
  std::vector<int32_t> shortcuts_;
  RString indexTitle_{"%TITLE"};
  RString indexIcon_;
  RString recordTitle_{"%DATE, %TIME"};
  RString recordText_{"%TEXT"};
  bool showEmpty_ = true;
  std::vector<Ref<DiaryRecord>> records_;
  int32_t nextRecordId_ = 0;
  bool changed_ = false;
  std::vector<int32_t> index_;
};

class DiaryPageDiary final : public DiaryPage {
 public:
  const char* GetClassName() const override { return "DiaryPageDiary"; }
};

class DiaryPageConversation final : public DiaryPage {
 public:
  DiaryPageConversation() = default;
  // A page made when the configuration names none of the subject.
  explicit DiaryPageConversation(RString subject) : DiaryPage(subject, subject, RString()) {}
  bool IsGenerated() const override { return true; }
  int32_t GetSortKind() const override { return kByUnit; }
  const char* GetClassName() const override { return "DiaryPageConversation"; }
};

class DiaryPageTasks final : public DiaryPage {
 public:
  bool NeedsRefresh() const override { return true; }
  bool IsGenerated() const override { return true; }
  int32_t GetSortKind() const override { return kTaskTree; }
  const char* GetClassName() const override { return "DiaryPageTasks"; }
  // One record per task of the person and each of its ancestors.
  void Refresh(const Object* person) override;
};

class DiaryPagePlayers final : public DiaryPage {
 public:
  void LoadConfig(const ParamEntry& entry) override;
  bool NeedsRefresh() const override { return true; }
  bool IsGenerated() const override { return true; }
  int32_t GetSortKind() const override { return kInsertion; }
  const char* GetClassName() const override { return "DiaryPagePlayers"; }
  // No network player list reaches this layer: the page stays empty.
  void Refresh(const Object* person) override;

 private:
  RString squad_;
};

// A new empty page of the named class (any case); null when unknown.
Ref<DiaryPage> CreateDiaryPage(const char* className);

// Orders the record positions of a page by its sort kind; every kind is a
// strict total order ending with the record position.
void SortDiaryIndex(const std::vector<Ref<DiaryRecord>>& records, int32_t sortKind, std::vector<int32_t>& index);

class Diary final : public SerializeClass {
 public:
  // Builds the fixed pages.
  Diary();

  // The pages of CfgDiary >> FixedPages, in order, replace all pages.
  void InitFixedPages();
  int32_t FindPage(const char* subject) const;
  DiaryPage* GetPage(const char* subject) const;
  // The position of the page of that name (any case), or of a new plain page.
  int32_t AddPage(RString subject, RString displayName, RString picture);
  // Null when no page has the subject, or (with a line) when the diary
  // holds kMaxDiaryRecords already.
  DiaryRecord* AddRecord(const char* subject, RString title, RString text, Task* task, int32_t state, Object* unit,
                         Object* target, bool readOnly);
  // A said text under "Conversation" (a page of that class made when the
  // diary has none), by the speaker to the listener; null when the diary
  // is full.
  DiaryRecord* AddConversation(RString text, Object* speaker, Object* listener);

  const std::vector<Ref<DiaryPage>>& GetPages() const { return pages_; }
  int32_t GetFixedSubjects() const { return fixedSubjects_; }
  const RString& GetCurrentSubject() const { return currentSubject_; }
  void SetCurrentSubject(RString subject) { currentSubject_ = std::move(subject); }

  LSError Serialize(ParamArchive& archive) override;
  // Drops the slots of pages a first loading pass could not make; for an
  // owner whose load stops before the second pass.
  void DropUnmadePages() { tasks_archive::DropNulls(pages_); }

 private:
  LSError SerializeMembers(ParamArchive& archive);

  std::vector<Ref<DiaryPage>> pages_;
  int32_t fixedSubjects_ = 0;
  RString currentSubject_;
  bool changed_ = false;
};
