#pragma once
// Turns transparent huge pages off for the whole test process while it
// lives, and back to what they were after. For tests that count the
// resident pages of a range asking for huge pages: with them on, a fault
// may or may not get one (it depends on how fragmented the machine's memory
// is), and the kernel's background collapsing may fill a range's missing
// pages at any moment, so the count would depend on the machine, not on the
// code under test.

#include <sys/prctl.h>

namespace vorn::test {

class HugePagesOff {
 public:
  HugePagesOff() : wasOff_(prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1) {
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  }
  ~HugePagesOff() {
    if (!wasOff_) prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
  }
  HugePagesOff(const HugePagesOff&) = delete;
  HugePagesOff& operator=(const HugePagesOff&) = delete;

 private:
  const bool wasOff_;
};

}  // namespace vorn::test
