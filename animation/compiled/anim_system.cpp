/*
 * Turns the bytes of a compiled animation system into definitions, bone ids, IK chains and a node
 * tree. LoadFromStream and Replace both end in Load, which empties the object, checks the header
 * and hands the rest to ReadParts, where the parts are read strictly in file order. Load's result
 * speaks only for the header; hasRoot_ tells whether the parts behind it loaded. Replace loads
 * into a second system first, so a bad edit never touches the live one.
 */
#include "animation/compiled/anim_system.h"

#include <memory>
#include <string>
#include <utility>

#include "animation/animation_log.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_expr_eval.h"
#include "animation/compiled/anim_source_node.h"
#include "core/zrn/input_stream.h"
#include "resources/resource_manager.h"

namespace zrn {

const TypeInfo AnimSystem::kTypeInfo{"AnimSystem"};

uint64_t AnimSystem::GetMemorySize() const {
  // Code is counted by its used bytes, not by the vectors' capacity.
  uint64_t size = sizeof(AnimSystem) + boneIds_.size() * sizeof(int32_t);
  for (const AnimGraphValueDef& definition : definitions_) size += sizeof definition + definition.code.size();
  return size;
}

const char* AnimSystem::DisplayName() const {
  // The name goes to a %s in the log, which needs a real string, so a null name becomes an empty
  // one.
  return Name().Name() != nullptr ? Name().Name() : "";
}

// Load calls this first, so every field ReadParts fills must be reset here, or values of the
// previous load would show through when a later one stops early.
void AnimSystem::Unload() {
  replaced_.clear();
  root_ = AnimChildRef();
  definitions_.clear();
  boneIds_.clear();
  ikChains_.clear();
  variableCount_ = 0;
  hasRoot_ = false;
  version_ = 0;
  graphId_ = 0;
}

bool AnimSystem::LoadFromStream(CInputStream& stream) {
  const uint64_t size = stream.Remaining();
  if (size > UINT32_MAX) return false;
  const auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
  // A short read fails before Load is called, so what the system held until then stays as it was.
  if (stream.Read(bytes.get(), size) != size) return false;
  // The clips come from the manager that loads the system.
  const AnimManagerClipSource clips(Manager() != nullptr ? Manager() : CurrentResourceManager());
  return Load(bytes.get(), static_cast<size_t>(size), CurrentAnimationSystem(), &clips);
}

bool AnimSystem::Replace(const uint8_t* data, size_t size) {
  // The candidate must be on the heap and counted: the destructor is private, and the object lives
  // on in replaced_ after this call.
  CountedRef<AnimSystem> candidate = CountedRef<AnimSystem>::Adopt(new AnimSystem());
  const AnimManagerClipSource clips(Manager() != nullptr ? Manager() : CurrentResourceManager());
  // Load alone is not enough, since it returns true for a good header with damaged parts.
  if (!candidate->Load(data, size, CurrentAnimationSystem(), &clips) || !candidate->HasRoot()) return false;
  AnimSystem& next = *candidate.Get();
  std::swap(definitions_, next.definitions_);
  std::swap(variableCount_, next.variableCount_);
  std::swap(boneIds_, next.boneIds_);
  std::swap(ikChains_, next.ikChains_);
  std::swap(root_, next.root_);
  std::swap(hasRoot_, next.hasRoot_);
  std::swap(version_, next.version_);
  std::swap(graphId_, next.graphId_);
  // After the swaps the candidate holds the old definitions and tree. Keeping it here keeps them
  // alive for instances that still point into them.
  replaced_.push_back(std::move(candidate));
  return true;
}

bool AnimSystem::Load(const uint8_t* data, size_t size, const AnimationSystem* bones, const AnimClipSource* clips) {
  Unload();
  AnimBlockReader reader(data, size);
  uint32_t magic = 0;
  if (!reader.ReadValue(magic) || magic != kAnimSystemMagic) return false;
  if (!reader.ReadValue(version_) || version_ < kAnimSystemOldestVersion) {
    // A refused version is not kept: a file of version 18 leaves 0 here.
    version_ = 0;
    return false;
  }
  hasRoot_ = ReadParts(reader, bones, clips);
  // A tree may have loaded although a definition was damaged; it is dropped so that Root and
  // HasRoot agree.
  if (!hasRoot_) root_ = AnimChildRef();
  return true;
}

bool AnimSystem::ReadParts(AnimBlockReader& reader, const AnimationSystem* bones, const AnimClipSource* clips) {
  uint32_t variables = 0;
  uint32_t expressions = 0;
  if (!reader.ReadValue(variables) || !reader.ReadValue(expressions)) return false;
  // Added in 64 bits, so two large counts cannot wrap to a small sum. With 100 bytes left at
  // version 33, a definition takes at least 19, so a count of 6 is refused before the resize
  // allocates for it.
  const uint64_t count = uint64_t{variables} + expressions;
  // A definition takes at least its id, hash, type, flags and code length.
  const size_t smallest = 8 + 4 + 2 + (version_ >= 33 ? 1 : 0) + 4;
  if (count > reader.Remaining() / smallest) return false;
  definitions_.resize(static_cast<size_t>(count));
  variableCount_ = variables;
  bool valid = true;
  for (size_t i = 0; i < definitions_.size(); ++i) {
    AnimGraphValueDef& definition = definitions_[i];
    uint8_t type = 0;
    uint8_t autoReset = 0;
    uint8_t cacheable = 1;
    uint32_t length = 0;
    if (!reader.ReadValue(definition.id) || !reader.ReadValue(definition.nameHash) || !reader.ReadValue(type) ||
        !reader.ReadValue(autoReset) || (version_ >= 33 && !reader.ReadValue(cacheable)) ||
        !reader.ReadValue(length) || length > reader.Remaining())
      return false;
    // An unknown type, say 7, is stored as 0 to keep the enum in range; the raw value still fails
    // the check below.
    definition.type = static_cast<AnimValueType>(type <= 3 ? type : 0);
    definition.autoReset = autoReset != 0;
    definition.cacheable = cacheable != 0;
    definition.code.resize(length);
    if (length > 0 && !reader.Read(definition.code.data(), length)) return false;
    // The bytecode's compiler is not trusted: a file is outside input.
    if (type > 3 || !AnimExprCheck(definition.code.data(), length, definitions_.size())) {
      AnimLog(kAnimLogError, "Animation system '%s' has a damaged definition %llu", DisplayName(),
              static_cast<unsigned long long>(definition.id));
      // Reading goes on so that one load logs each damaged definition; the final return then
      // denies the system its root.
      valid = false;
    }
  }
  uint32_t boneCount = 0;
  if (!reader.ReadValue(boneCount) || boneCount > reader.Remaining() / sizeof(uint32_t)) return false;
  boneIds_.reserve(boneCount);
  for (uint32_t i = 0; i < boneCount; ++i) {
    std::string_view name;
    if (!reader.ReadString(name)) return false;
    // Each name takes a slot even without a skeleton to look it up in, so positions in boneIds_
    // match the file's.
    boneIds_.push_back(bones != nullptr ? bones->FindBoneIndex(name) : -1);
  }
  if (version_ >= 42) {
    uint32_t chains = 0;
    // A chain takes at least its mode and entry count.
    if (!reader.ReadValue(chains) || chains > reader.Remaining() / (2 * sizeof(uint32_t))) return false;
    ikChains_.resize(chains);
    for (AnimIKChain& chain : ikChains_)
      if (!chain.Load(reader, version_, bones)) return false;
  }
  // The tree comes after the tables because its nodes load against the definitions, bone ids and
  // chains gathered above.
  AnimLoadContext context{definitions_, variableCount_, version_, 0};
  context.boneIds = boneIds_;
  context.ikChains = &ikChains_;
  context.clips = clips;
  context.systemName = DisplayName();
  context.entityPositionBone = bones != nullptr ? bones->FindBoneIndex("EntityPosition") : -1;
  if (!root_.Load(reader, context)) return false;
  if (version_ >= 24 && !reader.ReadValue(graphId_)) return false;
  return valid;
}

ResourceObject* AnimSysResourceLoader::CreateResource() {
  return new AnimSystem();
}

CountedRef<ResourceLoader> MakeAnimSysResourceLoader() {
  return CountedRef<ResourceLoader>::Adopt(new AnimSysResourceLoader());
}

}  // namespace zrn
