// Reads arbitrary bytes as a layout, creates its widgets, writes the tree
// back and reads the written text again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_entry.h"
#include "fuzz/widgets/null_back_end.h"
#include "src/system/engine_log.h"
#include "widgets/widget_manager.h"

namespace layout_fuzz {

namespace {

void Quiet(uint32_t, uint32_t, const char*) {}

class Listener : public zrn::LayoutListener {};

// Embedded layouts of the input are the input again, so a layout that embeds
// itself is read as deep as the manager lets it.
zrn::IWidgetManager* gManager = nullptr;
std::string_view gText;
zrn::WidgetSourcePtr ServeInput(const char*, zrn::LayoutListener* listener) {
  return gManager->ReadLayout(gText, listener);
}

using widgets_fuzz::NullBackEnd;

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(layout_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::SetEngineLogSink(&Quiet);
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  Listener listener;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  NullBackEnd backEnd;
  zrn::IWidgetRenderInterface renderInterface(backEnd);
  manager.SetRenderInterface(&renderInterface);
  gManager = &manager;
  gText = text;
  manager.SetLayoutLoader(&ServeInput);
  const zrn::WidgetSourcePtr source = manager.ReadLayout(text, &listener);
  if (source == nullptr) return 0;
  zrn::Widget* const root = manager.CreateWidgets(*source, &listener);
  if (root != nullptr) {
    manager.AddRoot(root);
    root->FindWidget("a.b");
    root->FindAnyWidget("a");
    manager.SetScreenSize(640, 480);
    manager.Draw(nullptr, -1000000, 1000000);
    manager.OnMouseInput(10, 10, {-1, 0, 0}, 1, nullptr);
    manager.OnMouseInput(40, 40, {-1, 0, 0}, 0, nullptr);
    manager.Draw(nullptr, 0, 1000);
    manager.OnMouseInput(40, 40, {0, 0, 0}, 0, nullptr);
    manager.OnControllerInput(1u << 4, -1);
  }
  std::string written;
  if (manager.SaveLayout(written, *source, {"set"})) manager.ReadLayout(written, &listener);
  return 0;
}

}  // namespace layout_fuzz
