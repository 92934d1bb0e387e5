#pragma once
// The widget toolkit's hardware cursor over the renderer module, which lies
// above the toolkit.

namespace zrn {
class WidgetHardwareCursor;
}  // namespace zrn

// The current renderer's cursor; each operation answers 0 while no
// renderer is current.
zrn::WidgetHardwareCursor& ServerWidgetCursor();
