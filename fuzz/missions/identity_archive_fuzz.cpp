// Any saved identity, text or binarized, through the identity's load in
// both passes: the load ends, the caps on tasks and said items hold, links
// point at tasks held or at nothing, and what loaded writes back and reads
// again with the same task count.
//
// Input: one flag byte (bit 0: binarized), then the archive's bytes. The
// configuration has one fixed diary page; the owner of saved task links
// is the one person, object id 11.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "objects/object.h"

namespace identity_archive_fuzz {

constexpr const char* kConfig =
    "class CfgDiary { class FixedPages { class Diary { type = \"DiaryPageDiary\"; displayName = \"Notes\"; }; "
    "class Tasks { type = \"DiaryPageTasks\"; }; }; };\n";

// One person whose identity saved links resolve against.
class OnePerson final : public MissionPersons {
 public:
  OnePerson() : person_(new Object(nullptr, CreationRecord{-1, 11}, true)) {}
  Identity* IdentityOf(const Object* object) const override {
    return object == person_.Get() ? const_cast<Identity*>(&identity_) : nullptr;
  }
  Object* FindObject(int64_t id) const override { return id == 11 ? person_.Get() : nullptr; }
  Identity& Held() { return identity_; }

 private:
  Ref<Object> person_;
  Identity identity_;
};

OnePerson& Person() {
  static OnePerson* const person = [] {
    SetLogsSilenced(true);
    const std::string text = kConfig;
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    GlobalConfig().ParseStream(in);
    auto* made = new OnePerson();
    InstallMissionPersons(made);
    Ref<Task> kept(new SimpleTask(nullptr, nullptr, RString("kept")));
    made->Held().AddTask(kept.Get());
    return made;
  }();
  return *person;
}

bool LinkHeld(const Task* task, const Identity& loaded) {
  if (task == nullptr) return true;
  for (const Ref<Task>& each : loaded.GetTasks())
    if (each.Get() == task) return true;
  for (const Ref<Task>& each : Person().Held().GetTasks())
    if (each.Get() == task) return true;
  return false;
}

void Check(const Identity& identity) {
  if (identity.GetTasks().size() > static_cast<size_t>(kMaxIdentityTasks)) std::abort();
  if (!LinkHeld(identity.GetCurrentTask(), identity)) std::abort();
  for (const Ref<Task>& task : identity.GetTasks()) {
    if (task.IsNull()) std::abort();
    if (!LinkHeld(task->GetParent(), identity)) std::abort();
    for (const LLink<Task>& child : task->GetSubtasks())
      if (!LinkHeld(child.Get(), identity)) std::abort();
  }
}

bool LoadAll(const std::string& bytes, bool binarized, Identity& identity) {
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, binarized)) return false;
  bool loaded = true;
  for (int pass = 1; pass <= 2 && loaded; ++pass) {
    load.SetPass(pass);
    loaded = identity.Serialize(load) == LSOK;
  }
  ParamArchive::ClearErrorContext();
  return loaded;
}

extern "C" int VORN_FUZZ_ENTRY(identity_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Person();
  const bool binarized = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  Identity identity;
  const bool loaded = LoadAll(bytes, binarized, identity);
  Check(identity);
  for (const Ref<DiaryPage>& page : identity.GetDiary().GetPages()) page->Refresh(nullptr);
  if (!loaded) return 0;
  ParamArchiveSave save(22);
  if (identity.Serialize(save) == LSOK) {
    QOStrStream out;
    if (save.SaveStream(out)) {
      Identity again;
      LoadAll(std::string(out.GetData(), out.GetTotal()), false, again);
      Check(again);
      if (again.GetTasks().size() != identity.GetTasks().size()) std::abort();
    }
  }
  ParamArchive::ClearErrorContext();
  return 0;
}

}  // namespace identity_archive_fuzz
