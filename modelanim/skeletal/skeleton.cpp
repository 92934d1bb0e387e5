/*
 * Builds a skeleton's bone list and pivots from a source, and binds a level's proxies to bones.
 * Init resets the bones, pivots and weapon bone before it reads the source, and loads pivots last
 * because they are looked up by bone name. Parents are expected before their children in the bone
 * list: pivot inheritance and the proxy search both rely on that order.
 */
#include "modelanim/skeletal/skeleton.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "modelanim/skeletal/skeleton_pivots.h"

Skeleton::Skeleton(const InternedString& name) : name_(name) {
  // An empty name asks the bank for nothing and keeps the defaults, discrete and without bones.
  if (!name_.IsEmpty()) Init(GetSkeletonSourceBank().New(nullptr, name_.CStr()));
  initialized_ = true;
}

Skeleton::Skeleton(const InternedString& name, const Ref<SkeletonSource>& source) : name_(name) {
  Init(source);
  initialized_ = true;
}

void Skeleton::Init(const Ref<SkeletonSource>& source) {
  source_ = source;
  bones_.Clear();
  pivots_.Clear();
  weaponBoneIndex_ = -1;
  // A null source leaves the skeleton empty; the constructors mark it initialised all the same.
  if (!source_) return;
  isDiscrete_ = source_->isDiscrete != 0;
  bones_.Realloc(source_->BoneCount());
  for (const SkeletonBone& bone : source_->bones) bones_.Add(bone.name);
  if (!source_->PivotsModel().IsEmpty()) LoadPivots(*source_);
}

void Skeleton::LoadPivots(const SkeletonSource& source) {
  // Set before the pivot model is loaded, so it keeps its value when that load fails.
  weaponBoneIndex_ = source.WeaponBone().IsEmpty() ? -1 : FindBone(source.WeaponBone());
  const char* const modelName = source.PivotsModel().CStr();
  const std::unique_ptr<SkeletonPivotModel> model = GetSkeletonPivotModels().Load(modelName);
  if (!model) return;
  if (!model->HasMemoryLevel()) {
    LstF("Missing Memory level in skeleton pivots file %s.", modelName);
    return;
  }
  // Sized only once the memory level is known to exist, so an empty list still means that there
  // are no pivots.
  pivots_.Resize(bones_.Size());
  for (int32_t bone = 0; bone < bones_.Size(); ++bone) {
    Vector3 at;
    if (!model->FindPoint(bones_[bone].CStr(), at)) {
      // Parents come first, so a parent's pivot is already set.
      const int32_t parent = source.ParentIndex(bone);
      // A bone without a point turns about its parent's pivot, and a chain of such bones shares
      // the nearest ancestor's. A root, or a parent listed later, gives the default vector.
      at = parent >= 0 && parent < bone ? pivots_[parent] : Vector3();
    }
    pivots_[bone] = at;
  }
}

int32_t Skeleton::FindBone(const RString& name) const {
  for (int32_t i = 0; i < bones_.Size(); ++i) {
    // Compares string blocks instead of characters, so the caller has to pass an interned name.
    if (bones_[i].GetRString().SharesBlockWith(name)) return i;
  }
  return -1;
}

int32_t Skeleton::FindBoneNoCase(const char* name) const {
  for (int32_t i = 0; i < bones_.Size(); ++i) {
    if (StrICmp(bones_[i].CStr(), name) == 0) return i;
  }
  return -1;
}

const RString& Skeleton::GetBoneName(int32_t bone) const {
  static const RString kNoName("");
  return bone >= 0 && bone < bones_.Size() ? bones_[bone].GetRString() : kNoName;
}

void Skeleton::ResetProxyBones(SkeletonProxyLevel& level) const {
  for (int32_t proxy = 0; proxy < level.ProxyCount(); ++proxy) level.SetProxyBone(proxy, -1);
}

void Skeleton::AssignProxyBones(SkeletonProxyLevel& level) const {
  ResetProxyBones(level);
  // Each proxy's vertices are fetched once, ahead of the bone loop, which compares them with every
  // bone's selection.
  std::vector<std::vector<int32_t>> proxyVertices;
  proxyVertices.reserve(static_cast<size_t>(std::max(level.ProxyCount(), 0)));
  for (int32_t proxy = 0; proxy < level.ProxyCount(); ++proxy)
    proxyVertices.push_back(level.ProxyVertices(proxy));
  std::vector<int32_t> boneVertices;
  // Runs from the last bone to the first, so the first match is the highest index: if bones 2 and
  // 5 both fit, the proxy gets 5.
  for (int32_t bone = bones_.Size() - 1; bone >= 0; --bone) {
    boneVertices.clear();
    if (!level.BoneVertices(bones_[bone].CStr(), boneVertices)) continue;
    for (int32_t proxy = 0; proxy < level.ProxyCount(); ++proxy) {
      const std::vector<int32_t>& own = proxyVertices[static_cast<size_t>(proxy)];
      // std::includes needs both lists sorted, and it accepts an empty bone selection as lying
      // inside any proxy.
      if (!std::includes(own.begin(), own.end(), boneVertices.begin(), boneVertices.end()))
        continue;
      if (level.ProxyBone(proxy) < 0) {
        level.SetProxyBone(proxy, bone);
      } else if (!isDiscrete_) {
        ErrF("No weigting supported");
      }
    }
  }
}
