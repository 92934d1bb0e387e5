#include "missions/tasks/identity.h"

#include <strings.h>

#include <algorithm>

#include "core/diagnostics.h"
#include "objects/object.h"

namespace identity {

constexpr const char* kSkillNames[kIdentitySkillCount] = {"AimingSpeed", "AimingAccuracy", "AimingShake",
                                                          "Endurance",   "SpotDistance",   "SpotTime",
                                                          "Courage",     "ReloadSpeed",    "Commanding",
                                                          "General"};

bool Matches(const RString& kept, const char* asked) {
  return asked == nullptr || asked[0] == '\0' || strcasecmp(kept.CStr(), asked) == 0;
}

}  // namespace identity

const char* IdentitySkillName(int skill) {
  return skill >= 0 && skill < kIdentitySkillCount ? identity::kSkillNames[skill] : "";
}

int32_t Identity::AddTask(Task* task) {
  if (tasks_.size() >= static_cast<size_t>(kMaxIdentityTasks)) {
    LstF("Identity: already %d tasks; task \"%s\" is not added", kMaxIdentityTasks, task->GetName().CStr());
    return -1;
  }
  task->SetId(nextTaskId_++);
  tasks_.emplace_back(task);
  return static_cast<int32_t>(tasks_.size()) - 1;
}

bool Identity::RemoveTask(const Task* task) {
  const auto found = std::find_if(tasks_.begin(), tasks_.end(), [&](const Ref<Task>& held) { return held.Get() == task; });
  if (found == tasks_.end()) return false;
  tasks_.erase(found);
  return true;
}

Task* Identity::FindTask(int32_t id) const {
  for (const Ref<Task>& task : tasks_) {
    if (task->GetId() == id) return task.Get();
  }
  return nullptr;
}

int32_t Identity::ListenerKey(const Object* listener) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(listener->GetObjectIdValue())));
}

void Identity::AddSaid(const Object* listener, RString topic, RString sentenceId, Time now) {
  if (listener == nullptr) return;
  const int32_t key = ListenerKey(listener);
  auto entry = std::find_if(said_.begin(), said_.end(), [&](const SaidEntry& each) { return each.key == key; });
  if (entry == said_.end()) entry = said_.insert(said_.end(), SaidEntry{key, {}});
  // A long-lived person would otherwise keep every sentence it ever said.
  if (entry->history.size() >= kMaxSaidPerListener) entry->history.pop_front();
  entry->history.push_back(SaidItem{std::move(topic), std::move(sentenceId), now});
}

bool Identity::WasSaid(const Object* listener, const char* topic, const char* sentenceId, float maxAge,
                       Time now) const {
  if (listener == nullptr) return false;
  const int32_t key = ListenerKey(listener);
  const auto entry = std::find_if(said_.begin(), said_.end(), [&](const SaidEntry& each) { return each.key == key; });
  if (entry == said_.end()) return false;
  const Time oldest = now.SubSeconds(maxAge);
  return std::any_of(entry->history.begin(), entry->history.end(), [&](const SaidItem& item) {
    return item.time >= oldest && identity::Matches(item.topic, topic) && identity::Matches(item.sentenceId, sentenceId);
  });
}
