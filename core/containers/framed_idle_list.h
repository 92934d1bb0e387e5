#pragma once
// A list of idle objects aged by frames: objects that joined in the current
// frame (age 0), in the previous one (age 1) or earlier (age 2). The list
// keeps cumulative counts and byte totals per age, count(k) and bytes(k)
// covering ages 0..k, so count(2) and bytes(2) are the whole list; memory
// caches ask for them without walking. Objects keep their joining order, so
// the first is always the oldest; aging a frame moves no object.
//
// An object joins through its LinkBidirWithFrameStoreT base, which records
// the size counted and the frame it joined in. The list has no lock: its
// owner serialises access.

#include <array>
#include <cstdint>

#include "core/links/link_bidir_frame_store.h"

template <class T>
class FramedIdleList {
 public:
  using Link = LinkBidirWithFrameStoreT<FrameStoreTraits>;
  using Size = Link::Size;
  using Stamp = Link::Stamp;

  explicit FramedIdleList(Stamp frame) : frame_(frame) {}
  FramedIdleList(const FramedIdleList&) = delete;
  FramedIdleList& operator=(const FramedIdleList&) = delete;
  // Objects still listed are let go unlisted, not destroyed.
  ~FramedIdleList() { Forget(); }

  static bool Contains(const T& object) { return AsLink(object).IsListed(); }

  void Enter(T& object, Size size) {
    Link& link = AsLink(object);
    if (link.IsListed()) Leave(object);
    objects_.Append(link);
    link.RecordListing(size, frame_);
    for (int k = 0; k < 3; ++k) {
      counts_[k] += 1;
      bytes_[k] += size;
    }
  }

  // A listed object is used again: one that entered in the current frame
  // moves to the newest end with the size it has; an older one leaves and
  // enters anew with the size `currentSize` gives now (so its bytes move
  // from the older totals to the current one). An unlisted object enters.
  template <class CurrentSize>
  void Use(T& object, CurrentSize&& currentSize) {
    Link& link = AsLink(object);
    if (link.IsListed() && link.StoredStamp() == frame_) {
      objects_.Append(link);
      return;
    }
    Leave(object);
    Enter(object, static_cast<Size>(currentSize()));
  }

  // Takes the object out; returns the size it was counted with (0 when it
  // was not listed).
  Size Leave(T& object) {
    Link& link = AsLink(object);
    if (!link.IsListed()) return 0;
    const Size size = link.StoredSize();
    const Stamp age = frame_ - link.StoredStamp();
    for (int k = age < 2 ? static_cast<int>(age) : 2; k < 3; ++k) {
      counts_[k] -= 1;
      bytes_[k] -= size;
    }
    link.Unlink();
    link.ForgetListing();
    return size;
  }

  void NextFrame() {
    counts_[1] = counts_[0];
    bytes_[1] = bytes_[0];
    counts_[0] = 0;
    bytes_[0] = 0;
    ++frame_;
  }

  // The least recently entered object, null when the list is empty.
  T* Oldest() const { return FromLink(objects_.First()); }
  // Walks from the oldest: the object after `object`, null at the end.
  T* After(const T& object) const { return FromLink(objects_.After(&AsLink(object))); }
  // The most recently entered object, and the walk towards the oldest.
  T* Newest() const { return FromLink(objects_.Last()); }
  T* Before(const T& object) const { return FromLink(objects_.Before(&AsLink(object))); }

  int32_t Count(int age) const { return counts_[age]; }
  Size Bytes(int age) const { return bytes_[age]; }
  Stamp Frame() const { return frame_; }
  bool Empty() const { return objects_.Empty(); }

  // Unlists every object without touching its owner.
  void Forget() {
    while (T* const object = Oldest()) Leave(*object);
  }

 private:
  static Link& AsLink(T& object) { return static_cast<Link&>(object); }
  static const Link& AsLink(const T& object) { return static_cast<const Link&>(object); }
  static T* FromLink(TLinkBidir* node) {
    return node != nullptr ? static_cast<T*>(static_cast<Link*>(node)) : nullptr;
  }

  TListBidirHead objects_;
  std::array<int32_t, 3> counts_{};
  std::array<Size, 3> bytes_{};
  Stamp frame_;
};
