#include "src/script/vm/script_path_rule.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace zrn {

bool IsScriptPathAllowed(const char* path, uint32_t mode) {
  std::string normalised = path != nullptr ? path : "";
  std::replace(normalised.begin(), normalised.end(), '\\', '/');
  const std::string_view text = normalised;

  // Whatever the file system would take as a physical path: a root after a
  // drive, a scheme or a "$name:" prefix.
  if (text.find(":/") != std::string_view::npos) return false;
  if (!text.empty()) {
    if (text.front() != '$') {
      if (text.front() == '.' || text.front() == '/') return false;
      const size_t colon = text.find(':');
      if (text.size() >= 3 && colon != std::string_view::npos && colon + 1 < text.size() &&
          text[colon + 1] == '/') {
        return false;
      }
    }
    if (text.find("..") != std::string_view::npos) return false;
  }
  if (mode == kScriptFileRead) return true;
  return text.starts_with("$profile:") || text.starts_with("$saves:");
}

}  // namespace zrn
