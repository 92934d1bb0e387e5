#pragma once
// Where one seam of the game's values is installed: the stand-in (the
// seam's own base class, which answers "not present") until a layer
// installs the real one.

#include <utility>

template <typename Seam>
class SeamSlot {
 public:
  Seam& Get() { return installed_ != nullptr ? *installed_ : standIn_; }
  // Null puts the stand-in back; returns the seam installed before.
  Seam* Install(Seam* seam) { return std::exchange(installed_, seam); }

 private:
  Seam* installed_ = nullptr;
  Seam standIn_;
};
