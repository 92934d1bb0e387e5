#pragma once
// A list link that also remembers what an idle list recorded when the object
// joined it: the byte size counted into the list's totals and the frame
// stamp of the addition. The list takes the size off its totals again when
// the object leaves, choosing the totals by the stamp. While the object is in
// no list the size is 0 and the stamp is kUnlistedStamp.

#include <cstdint>

#include "core/links/tlink_bidir.h"

// The stamp and size words of the idle lists of models, levels and materials.
struct FrameStoreTraits {
  using Size = uint64_t;
  using Stamp = uint32_t;
  static constexpr Stamp kUnlistedStamp = 0x80000000u;
};

template <class Traits>
class LinkBidirWithFrameStoreT : public TLinkBidir {
 public:
  using Size = typename Traits::Size;
  using Stamp = typename Traits::Stamp;
  static constexpr Stamp kUnlistedStamp = Traits::kUnlistedStamp;

  LinkBidirWithFrameStoreT() = default;
  // A copy starts unlisted, as the link it is built on.
  LinkBidirWithFrameStoreT(const LinkBidirWithFrameStoreT&) : TLinkBidir() {}
  LinkBidirWithFrameStoreT& operator=(const LinkBidirWithFrameStoreT&) { return *this; }
  // The base unlinks; the list's totals are its owner's to keep.
  ~LinkBidirWithFrameStoreT() = default;

  bool IsListed() const { return stamp_ != kUnlistedStamp; }
  Size StoredSize() const { return storedSize_; }
  Stamp StoredStamp() const { return stamp_; }

  // Called by the list as the object joins it.
  void RecordListing(Size size, Stamp stamp) {
    storedSize_ = size;
    stamp_ = stamp;
  }
  // Called by the list as the object leaves it.
  void ForgetListing() {
    storedSize_ = 0;
    stamp_ = kUnlistedStamp;
  }

 private:
  Size storedSize_ = 0;
  Stamp stamp_ = kUnlistedStamp;
};
