/*
 * Expands an action's menu text by walking the format by hand and replacing each "%s" with the
 * next parameter. Parameters left over are ignored.
 */
#include "entities/action_text.h"

#include <string>

namespace {

constexpr size_t kMaxTextParams = 3;

// False for a conversion other than "%s" and "%%", or a "%s" past the
// parameters.
bool Expand(const char* format, std::span<const RString> params, std::string& out) {
  size_t next = 0;
  for (const char* at = format; *at != 0; ++at) {
    if (*at != '%') {
      out.push_back(*at);
    } else if (at[1] == '%') {
      out.push_back('%');
      ++at;
    } else if (at[1] == 's' && next < params.size()) {
      out.append(params[next++].CStr());
      ++at;
    } else {
      // A lone '%' at the end also lands here, as at[1] is then the terminator.
      return false;
    }
    // Tested after each piece, leaving room for the terminator.
    if (out.size() >= kActionTextBuffer) return false;
  }
  return true;
}

}  // namespace

RString FormatActionText(const char* format, std::span<const RString> params) {
  if (params.size() > kMaxTextParams) return RString(kActionTextTooManyParams);
  std::string out;
  if (!Expand(format != nullptr ? format : "", params, out)) return RString(kActionTextError);
  return RString(out.c_str());
}
