#pragma once
// The widget toolkit's hardware cursor over the renderer module, which lies
// above the toolkit, and the render interface the server's widgets draw
// through: over the null back end, since nothing is drawn here.

namespace zrn {
class IWidgetRenderInterface;
class WidgetHardwareCursor;
}  // namespace zrn

zrn::IWidgetRenderInterface& ServerWidgetRenderInterface();

// The current renderer's cursor; each operation answers 0 while no
// renderer is current.
zrn::WidgetHardwareCursor& ServerWidgetCursor();
