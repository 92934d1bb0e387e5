#include "core/strings/shortened_text.h"

#include <algorithm>

std::string CutWithEllipsis(std::string_view text, size_t kept) {
  kept = std::min(kept, text.size());
  // Made at its final size and filled in place, so that no append can outgrow
  // what the string holds.
  std::string cut(kept + 3, '.');
  std::copy_n(text.begin(), kept, cut.begin());
  return cut;
}
