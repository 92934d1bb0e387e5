#pragma once
// Start-up of the widget toolkit: the engine's standard widget module, made
// while the device is set up, also on the dedicated server (nothing drawn).

namespace zrn {

class IWidgetRenderInterface;
class WidgetHardwareCursor;

// The engine creates an IWidgetManager in its widget-manager slot over its
// string table and publishes it for the script natives; the managers it
// makes draw through the render interface given and drive the hardware
// cursor given (none: nothing drawn, no cursor).
void InstallWidgetManager(WidgetHardwareCursor* cursor = nullptr,
                          IWidgetRenderInterface* renderInterface = nullptr);
// What was installed with the module.
WidgetHardwareCursor* InstalledHardwareCursor();
IWidgetRenderInterface* InstalledRenderInterface();

}  // namespace zrn
