#pragma once
// The clipboard. A server without a display has no system clipboard, so the
// text is kept for this process alone.

#include <string>
#include <string_view>

namespace platform {

void SetClipboardText(std::string_view text);
// Empty when nothing was put on the clipboard.
std::string ClipboardText();

}  // namespace platform
