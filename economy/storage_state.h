#pragma once
// The economy's storage of world objects: which storage file is current and
// whether what the world holds changed since it was saved. The files
// themselves are not written yet; each save says once that nothing is
// behind it.

#include <cstdint>

class EconomyBaseFileToken {};

class WRStorage {
 public:
  void MarkChanged() { changed_ = true; }
  bool IsChanged() const { return changed_; }

  // The storage categories of the flags' category bits.
  bool SaveCategories(int32_t flags);

 private:
  bool changed_ = false;
};
