// Reads arbitrary bytes as a configuration text holding moves classes: each
// root class with a States member (two at most) loads as a moves type, its
// animations answered by the identity fall-back and its skeleton fixed.
// Then the path between every pair of its first 32 moves is searched, and a
// move queue playing towards a move is saved and loaded again. Nothing may
// crash, leak or recurse without end; a path found ends at the wanted move
// and names moves of the type only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/class_db.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "modelanim/moves/move_animations.h"
#include "modelanim/moves/move_queue.h"
#include "modelanim/moves/moves_type.h"
#include "modelanim/skeleton_link.h"

namespace moves_config_fuzz {

constexpr size_t kMaxInput = 4096;
constexpr int kMaxTypes = 2;
constexpr int32_t kPathMoves = 32;

// Every file is the identity animation.
class FallBackAnimations final : public MoveAnimations {
 public:
  Ref<AnimationRT> New(const RString& name, const Ref<Skeleton>& skeleton, bool reversed, bool) override {
    Ref<AnimationRT> animation = new AnimationRT(skeleton, name, reversed);
    QIStrStream empty;
    animation->LoadOrFallBack(empty);
    return animation;
  }
  bool PreloadFile(int32_t, const RString&, bool) override { return true; }
};

class FixedSkeletons final : public SkeletonBankLink {
 public:
  Ref<Skeleton> New(const char*) override { return skeleton_; }

 private:
  Ref<Skeleton> skeleton_ = new Skeleton();
};

void Parse(ParamFile& into, const std::string& text) {
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  into.ParseStream(in);
}

void SearchPaths(const MovesTypeBase& type) {
  const int32_t moves = type.MoveCount() < kPathMoves ? type.MoveCount() : kPathMoves;
  MovePath path;
  for (int32_t from = 0; from < moves; ++from) {
    for (int32_t to = 0; to < moves; ++to) {
      if (!type.FindPath(path, from, MoveRequest(to))) {
        if (!path.Empty()) __builtin_trap();
        continue;
      }
      if (from != to && (path.Empty() || path[path.Size() - 1].move != to)) __builtin_trap();
      for (const MoveRequest& step : path) {
        if (step.move < 0 || step.move >= type.MoveCount()) __builtin_trap();
      }
    }
  }
}

void PlayAndSave(MovesTypeBase& type) {
  if (type.MoveCount() == 0) return;
  MoveQueue queue(0);
  MoveState state;
  queue.SwitchMove(state, 0, Ref<ActionContextBase>());
  bool changed = false;
  queue.SetTarget(state, type, changed, MoveRequest(type.MoveCount() - 1));
  for (int step = 0; step < 8; ++step) {
    MoveStepResult result;
    bool passedEnd = false;
    queue.Advance(state, type, 0.1f, 1.0f, result, passedEnd, step % 2 == 0, nullptr);
  }
  ParamArchiveSave save(1);
  if (queue.Serialize(state, "move", &type, save) != LSOK) return;
  ParamClass& root = *static_cast<const ParamClassEntry*>(save.GetCurrentClass())->GetEntry()->GetClassInterface();
  MoveQueue loadedQueue(0);
  MoveState loaded;
  for (int32_t pass = 1; pass <= 2; ++pass) {
    ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
    load.SetPass(pass);
    loadedQueue.Serialize(loaded, "move", &type, load);
  }
  if (loaded.primary.move != state.primary.move) __builtin_trap();
}

extern "C" int VORN_FUZZ_ENTRY(moves_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  SetLogsSilenced(true);
  FixedSkeletons skeletons;
  SkeletonBankLink* const previous = InstallSkeletonBank(&skeletons);
  FallBackAnimations animations;
  Parse(GlobalConfig(), text);
  int loaded = 0;
  const int count = GlobalConfig().GetEntryCount();
  for (int i = 0; i < count && loaded < kMaxTypes; ++i) {
    const ParamEntryPtr entry = GlobalConfig().GetEntryByIndex(i);
    if (!entry || !entry->IsClass() || !entry->FindEntry("States")) continue;
    ++loaded;
    const Ref<MovesTypeBase> type = new MovesTypeBase(&animations);
    type->Load(entry->GetName().CStr());
    SearchPaths(*type);
    PlayAndSave(*type);
  }
  GlobalConfig().Clear();
  InstallSkeletonBank(previous);
  return 0;
}

}  // namespace moves_config_fuzz
