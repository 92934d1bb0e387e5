/*
 * Holds the one program-wide animation link behind an atomic pointer and answers with a link that
 * does nothing while none is installed, so callers need no null test. The installed link is
 * borrowed, so it must outlive its use through any reference handed out here.
 */
#include "resources/animation_link.h"

#include <algorithm>
#include <atomic>

namespace zrn {
namespace animation_link {

class NoAnimationLink final : public AnimationLink {
 public:
  bool FindBoneEntry(std::string_view, AnimationLinkBone&) const override { return false; }
  int32_t FindBoneSlot(std::string_view) const override { return -1; }
  void ResolveEvents(void*, std::span<const std::string_view>, std::span<int32_t> ids) const override {
    // Writes each id, so none keeps an old value from the caller's array.
    std::fill(ids.begin(), ids.end(), -1);
  }
  void FireEvent(void*, int32_t, const void*) const override {}
  void DispatchAnimEvent(void*, int32_t, const void*) const override {}
  void NotifyAnimationSet(void*) const override {}
  const AnimationClipView* ClipView(const ResourceObject*) const override { return nullptr; }
};

const NoAnimationLink gNone;
std::atomic<const AnimationLink*> gInstalled{nullptr};

}  // namespace animation_link

void InstallAnimationLink(const AnimationLink* link) {
  animation_link::gInstalled.store(link);
}

const AnimationLink& GetAnimationLink() {
  const AnimationLink* const link = animation_link::gInstalled.load();
  return link != nullptr ? *link : animation_link::gNone;
}

}  // namespace zrn
