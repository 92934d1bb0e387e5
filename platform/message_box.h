#pragma once
// Message boxes on a server without a display: the text is written to
// standard error with its title, and the call returns at once.

#include <string_view>

namespace platform {

enum class MessageBoxIcon { None, Warning, Error };

void ShowMessageBox(std::string_view title, std::string_view text, MessageBoxIcon icon);

}  // namespace platform
