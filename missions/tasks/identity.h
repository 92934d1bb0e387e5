#pragma once
// The part of a person that belongs to the mission: skills, the diary, the
// simple tasks with the current one, what the person has said to whom, and
// one custom map mark.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/ai_names.h"
#include "config/serialize_class.h"
#include "core/links/llink.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "missions/tasks/diary.h"
#include "missions/tasks/task.h"

class Object;

// The AI skills, named by GetAISkillName.
inline constexpr int kIdentitySkillCount = kAISkillCount;

// At most this many simple tasks per identity; a further one is refused with a line.
inline constexpr int kMaxIdentityTasks = 65536;
// Said items kept per listener; the oldest is dropped first.
inline constexpr size_t kMaxSaidPerListener = 256;

struct SaidItem {
  RString topic;
  RString sentenceId;
  Time time;
};

class Identity final : public SerializeClass {
 public:
  Identity() { skills_.fill(1.0f); }

  const std::vector<Ref<Task>>& GetTasks() const { return tasks_; }
  int32_t GetNextTaskId() const { return nextTaskId_; }
  // Numbers the task and takes a reference; -1 (with a line) once the
  // identity holds kMaxIdentityTasks.
  int32_t AddTask(Task* task);
  // The current-task link is left to read null once the task dies.
  bool RemoveTask(const Task* task);
  Task* FindTask(int32_t id) const;
  Task* GetCurrentTask() const { return currentTask_.Get(); }
  void SetCurrentTask(Task* task) { currentTask_ = task; }

  Diary& GetDiary() { return diary_; }
  const Diary& GetDiary() const { return diary_; }
  void SetCurrentSubject(RString subject) { diary_.SetCurrentSubject(std::move(subject)); }
  int32_t AddDiaryPage(RString subject, RString displayName, RString picture) {
    return diary_.AddPage(std::move(subject), std::move(displayName), std::move(picture));
  }
  DiaryRecord* AddDiaryRecord(const char* subject, RString title, RString text, Task* task, int32_t state,
                              Object* unit, Object* target, bool readOnly) {
    return diary_.AddRecord(subject, std::move(title), std::move(text), task, state, unit, target, readOnly);
  }

  float GetSkill(int skill) const { return skills_[static_cast<size_t>(skill)]; }
  void SetSkill(int skill, float value) { skills_[static_cast<size_t>(skill)] = value; }
  void SetAllSkills(float value) { skills_.fill(value); }

  // Keeps the said item under the listener's key (its object id cut to 32 bits).
  void AddSaid(const Object* listener, RString topic, RString sentenceId, Time now);
  // Something of that topic and sentence (empty matches any, compared in
  // any case) said to the listener no earlier than maxAge seconds before now.
  bool WasSaid(const Object* listener, const char* topic, const char* sentenceId, float maxAge, Time now) const;
  void ClearSaid() {
    said_.clear();
    saidBuckets_ = kSaidStartBuckets;
  }

  // Archive versions 0x10000 to 0x1FFFF carry the skills only. Each skill's
  // default is the value of the skill before it (1.0 for the first).
  LSError Serialize(ParamArchive& archive) override;

  bool customMarkSet = false;
  Vector3 customMarkPos{0.0f, 0.0f, 0.0f};

 private:
  struct SaidEntry {
    int32_t key;
    std::deque<SaidItem> history;
  };
  static constexpr int32_t kSaidStartBuckets = 15;
  static int32_t ListenerKey(const Object* listener);
  // The bucket count after growing for that many entries.
  static int32_t GrownBuckets(int32_t buckets, int32_t entries);
  LSError SerializeMembers(ParamArchive& archive);
  LSError SerializeSaid(ParamArchive& archive);
  static LSError SerializeSaidEntry(ParamArchive& archive, SaidEntry& entry);

  std::array<float, kIdentitySkillCount> skills_{};
  Diary diary_;
  std::vector<Ref<Task>> tasks_;
  LLink<Task> currentTask_;
  int32_t nextTaskId_ = 0;
  // In insertion order; saved bucket by bucket of the hashed layout.
  std::vector<SaidEntry> said_;
  int32_t saidBuckets_ = kSaidStartBuckets;
};

// A new person's identity, for the persons' identity factory the
// composition root installs.
std::unique_ptr<SerializeClass> MakeMissionIdentity();
