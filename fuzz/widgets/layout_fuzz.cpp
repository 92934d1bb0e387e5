// Reads arbitrary bytes as a layout, creates its widgets, writes the tree
// back and reads the written text again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"
#include "widgets/widget_manager.h"

namespace layout_fuzz {

namespace {

void Quiet(uint32_t, uint32_t, const char*) {}

class Listener : public zrn::LayoutListener {};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(layout_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::SetEngineLogSink(&Quiet);
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  Listener listener;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zrn::WidgetSourcePtr source = manager.ReadLayout(text, &listener);
  if (source == nullptr) return 0;
  zrn::Widget* const root = manager.CreateWidgets(*source, &listener);
  if (root != nullptr) {
    manager.AddRoot(root);
    root->FindWidget("a.b");
    root->FindAnyWidget("a");
    manager.SetScreenSize(640, 480);
  }
  std::string written;
  if (manager.SaveLayout(written, *source, {"set"})) manager.ReadLayout(written, &listener);
  return 0;
}

}  // namespace layout_fuzz
