/*
 * Serves strings held in memory as engine files and builds the process-wide state that loads
 * through them. The first call of TheWorld installs the log sink and the file system, then makes
 * the resource manager and the core and registers the node type. From then on an open by name
 * gives a cursor over the stored string, not a copy. Targets share that one World across inputs,
 * so they drop the previous input's cursors with Forget before replacing any contents.
 */
#pragma once
// What the authored animation fuzz targets share: the fuzzer's pieces and
// a few fixed files served as an in-memory file system, a resource
// manager and an animation core over it, and a node type that reads one
// field of every holder kind.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "animation/anim_core.h"
#include "animation/authored/anim_field_holders.h"
#include "animation/authored/anim_graph.h"
#include "resources/resource_manager.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"

namespace zrn::authored_fuzz {

// Refers to a string owned elsewhere, which must outlive it and stay unchanged while it is read:
// position_ then never passes the size, and the subtraction in Read can't wrap.
class MemoryFile final : public VFile {
 public:
  explicit MemoryFile(const std::string& bytes) : bytes_(bytes) {}
  uint32_t Read(void* destination, uint32_t count) override {
    const uint32_t left = static_cast<uint32_t>(bytes_.size()) - position_;
    // A read near the end is cut short: with 10 bytes and the position at 8, asking for 4 gives 2,
    // and the next read gives 0.
    const uint32_t n = count < left ? count : left;
    bytes_.copy(static_cast<char*>(destination), n, position_);
    position_ += n;
    return n;
  }
  uint32_t Write(const void*, uint32_t) override { return 0; }
  uint32_t GetPos() const override { return position_; }
  uint32_t GetSize() const override { return static_cast<uint32_t>(bytes_.size()); }
  bool Seek(int64_t offset, int) override {
    // Clamped to the file, so in 10 bytes an offset of -5 lands on 0 and 50 lands on 10.
    position_ = offset < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(offset, bytes_.size()));
    return true;
  }
  // Nothing to release here; the object lives in open_ until Forget.
  void Close() override {}

 private:
  const std::string& bytes_;
  uint32_t position_ = 0;
};

// Files by name; the fuzzer's pieces replace some of them per input.
class MemoryFiles final : public FileOpener {
 public:
  VFile* OpenFile(const char* path, int mode) override {
    if (path == nullptr || mode != kFileOpenRead) return nullptr;
    const auto found = files_.find(path);
    if (found == files_.end()) return nullptr;
    // A deque keeps earlier elements in place when it grows, so pointers already handed out stay
    // valid. Each open has its own position, even for the same name.
    return &open_.emplace_back(found->second);
  }
  VFile* OpenFileByHandle(int32_t, int) override { return nullptr; }
  // Replacing a known name changes the string that its open files refer to.
  void Set(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }
  // Between inputs: every file of the last one is closed by then.
  void Forget() { open_.clear(); }

 private:
  std::map<std::string, std::string> files_;
  std::deque<MemoryFile> open_;
};

inline void DropLine(uint32_t, uint32_t, const char*) {}

// A node that reads a field of each holder kind after its name and tag.
class FuzzNode final : public AnimNode {
 public:
  FuzzNode(AnimAllocator& allocator, IAnimGraph* graph) : AnimNode(allocator, graph) {}
  class Accessor final : public AnimNodeEditorAcc {
   public:
    using AnimNodeEditorAcc::AnimNodeEditorAcc;
    const char* GetLabel() const override { return "FuzzNode"; }
  };
  const char* GetTypeName() const override { return "FuzzNode"; }
  AnimNodeEditorAcc* GetEditorAcc() override { return EditorAccOf<Accessor>(); }
  void Evaluate(AnimEvalContext& context) override {
    Enter(context);
    weight.Evaluate(context);
    Leave(context);
  }
  // Stops at the first field that fails. The fields must be read in the order Save writes them.
  bool Load(SAnimLoadInfo& info) override {
    return AnimNode::Load(info) && weight.Load(info) && input.Load(info) && variable.Load(info) &&
           source.Load(info, GetAnimSetTemplate()) && sync.Load(info, graph_->GetSyncTable()) &&
           ReadBlendFunction(info, blend) && ReadLoopType(info, loop) && ReadTimeStorage(info, time);
  }
  bool PostLoad(SAnimPostLoadInfo& info) override {
    info.node = this;
    // Each call stands before "&& good", so a failure doesn't keep the later fields from being
    // resolved.
    bool good = weight.Compile(info, graph_->GetControls());
    good = input.Resolve(info, *graph_) && good;
    good = variable.Resolve(info, graph_->GetControls()) && good;
    good = source.Resolve(info, GetAnimSetTemplate()) && good;
    good = sync.Resolve(info, graph_->GetSyncTable()) && good;
    return valid_ = good;
  }
  bool Save(SAnimSaveInfo& info) override {
    AnimNode::Save(info);
    weight.Save(info);
    input.Save(info);
    variable.Save(info);
    source.Save(info, GetAnimSetTemplate());
    sync.Save(info);
    WriteBlendFunction(info, blend);
    WriteLoopType(info, loop);
    WriteTimeStorage(info, time);
    return true;
  }

  AnimExprHolder weight{AnimExprType::kFloat};
  AnimNodeLink input;
  AnimVarRef variable;
  AnimSourceRef source{&IAnimAllocatorGlobal::Instance()};
  AnimSyncLineRef sync;
  AnimBlendFunction blend = AnimBlendFunction::kLin;
  AnimLoopType loop = AnimLoopType::kNoLoop;
  AnimTimeStorage time = AnimTimeStorage::kNoTime;
};

inline constexpr const char* kTemplate =
    "$animsettemplate {\n #ngrouptypes 2\n $groupType {\n  #ngroupnames 0\n  #nanims 2\n"
    "  $anims { idle walk }\n }\n $groupType arms {\n  #ngroupnames 2\n  #nanims 1\n"
    "  $groupnames { pistol rifle }\n  $anims { aim }\n }\n}\n";
inline constexpr const char* kSyncTable = "$synctable {\n $syncline walk {\n  left 0.0\n  right 0.5\n }\n}\n";
// Names the template by the key World stores it under, and has no parents, so the parent chain
// ends here.
inline constexpr const char* kParent =
    "$animsetinstance {\n #template set.ast\n #nparents 0\n #nsources 1\n $animations {\n  idle idle.anm\n }\n}\n";

// The process's files, manager and core, made once.
struct World {
  World() {
    SetEngineLogSink(&DropLine);
    files.Set("set.ast", kTemplate);
    files.Set("set.asy", kSyncTable);
    files.Set("p.asi", kParent);
    SetFileSystem(&files);
    manager = std::make_unique<IResourceManager>();
    manager->MakeCurrent();
    core = std::make_unique<AnimCore>(nullptr, 0);
    AnimNodeFactoryTable::Instance().Register("FuzzNode", &CreateAnimNodeIn<FuzzNode>);
  }
  // Declared first, so it is destroyed last, after the core and the manager.
  MemoryFiles files;
  std::unique_ptr<IResourceManager> manager;
  std::unique_ptr<AnimCore> core;
};

inline World& TheWorld() {
  static World world;
  return world;
}

// The input cut at 0x01 bytes into at most count pieces.
inline std::vector<std::string> Pieces(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    // Once count pieces exist, further 0x01 bytes stay as data: a 01 b 01 c with count 2 gives "a"
    // and "b 01 c".
    if (data[i] == 0x01 && pieces.size() < count) {
      pieces.emplace_back();
      continue;
    }
    pieces.back() += static_cast<char>(data[i]);
  }
  // Pads with empty pieces, so callers can index up to count even for empty input.
  pieces.resize(count);
  return pieces;
}

}  // namespace zrn::authored_fuzz
