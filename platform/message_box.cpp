/*
 * Writes one line to standard error, such as "[Title warning] text"; the icon picks only the word
 * after the title.
 */
#include "platform/message_box.h"

#include <cstdio>

namespace platform {

void ShowMessageBox(std::string_view title, std::string_view text, MessageBoxIcon icon) {
  const char* kind = icon == MessageBoxIcon::Error     ? "error"
                     : icon == MessageBoxIcon::Warning ? "warning"
                                                       : "message";
  // The views may lack a terminating zero, so lengths bound the output.
  std::fprintf(stderr, "[%.*s %s] %.*s\n", static_cast<int>(title.size()), title.data(), kind,
               static_cast<int>(text.size()), text.data());
}

}  // namespace platform
