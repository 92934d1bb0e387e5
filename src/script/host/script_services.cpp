/*
 * Gives native handlers a way to raise VM errors, log the script stack, set the frame time global
 * and draw keyed debug text. Errors and stack dumps go through one choice of context: the global
 * one if set, else the thread's current one. The checking helpers report a problem but still hand
 * back their argument, so the caller goes on with it. Debug text needs a widget set installed
 * beforehand and a windowed engine; without either, the request is dropped silently.
 */
#include "src/script/host/script_services.h"

#include <atomic>
#include <cstring>
#include <string>

#include "src/script/host/entity_events.h"
#include "src/script/host/quillon_script_context.h"
#include "src/system/engine.h"
#include "src/system/engine_start_up.h"
#include "src/system/engine_log.h"
#include "src/system/screen_text.h"

namespace zrn {

namespace {

// Held without ownership: the installed widget set has to outlive its use here, or be replaced
// with null first.
std::atomic<ScreenTextWidgets*> gScreenTextWidgets{nullptr};

ScriptContext* ErrorContext() {
  if (QuillonScriptContext* const global = QuillonScriptContext::Global()) return global;
  return ScriptContext::Current();
}

}  // namespace

void ScriptError(const char* text) {
  // With neither a global nor a current context the error is dropped.
  if (ScriptContext* const context = ErrorContext()) context->VMError(text);
}

Instance* CheckEntityNotDeleted(Instance* entity) {
  const ScriptEntityAccess* const access = GetScriptEntityAccess();
  // A null entity passes without a report, as does any entity while no entity access is installed.
  if (entity != nullptr && access != nullptr && access->IsDeleted(*entity))
    ScriptError("Entity is already deleted");
  return entity;
}

void* CheckWidget(void* widget) {
  if (widget == nullptr) ScriptError("NULL pointer to Widget");
  return widget;
}

void DumpStack() {
  EngineLog(kLogError, kLogChannelScript, "%s", "   -- Stack trace --");
  const ScriptContext* const context = ErrorContext();
  // The thread is null when no script runs; the loop then starts at depth 0 and just the header
  // and footer are logged.
  const ScriptThread* const thread = context != nullptr ? context->CurrentThread() : nullptr;
  // Frame 0 is never used and the bottom frame (1) is the entry itself.
  for (int32_t depth = thread != nullptr ? thread->depth : 0; depth > 1; --depth) {
    const CallFrame& frame = thread->frames[depth];
    if (frame.function == nullptr || frame.function->module == nullptr) continue;
    const ScriptDebugInfo* const lines = frame.function->module->DebugInfo();
    const char* file = nullptr;
    int32_t line = 0;
    // Frames without a function, module or source position are skipped, so the dump can show fewer
    // lines than the stack has frames. With depth 3, frames 3 and 2 are candidates, innermost
    // first.
    if (lines == nullptr || !lines->Position(frame.position, file, line)) continue;
    EngineLog(kLogError, kLogChannelScript, "   %s() %s : %d",
             frame.function->name != nullptr ? frame.function->name : "", file, line);
  }
  EngineLog(kLogError, kLogChannelScript, "%s", "   -----------------");
}

void StoreScriptFrameTime(ScriptModule& module, double seconds) {
  Variable* const global = module.FindGlobal("ftime");
  // A module without the global, or with one of another type, is left untouched; writing the float
  // member of another kind would corrupt its value.
  if (global == nullptr || global->Kind() != kKindFloat) return;
  const auto value = static_cast<float>(seconds);
  // Zero, negative and NaN values all fail the comparison and become 1, so a script that divides
  // by the frame time does not divide by zero.
  global->value.f = value > 0.0f ? value : 1.0f;
}

void SetScriptFrameTime(ScriptModule& module, const ScriptFrameClock* world) {
  // Stays 0 when there is neither a world nor an engine, which the store step turns into 1. An
  // engine frame of 16 ms becomes 0.016.
  double seconds = 0.0;
  if (world != nullptr) {
    seconds = world->FrameTimeSeconds();
  } else if (const Engine* const engine = GetEngine()) {
    // The engine keeps its frame time in milliseconds.
    seconds = engine->FrameTime() / 1000.0;
  }
  StoreScriptFrameTime(module, seconds);
}

void SetScreenTextWidgets(ScreenTextWidgets* widgets) {
  // The release store pairs with the acquire load in ShowScreenText, so a thread that sees the
  // pointer also sees the widget set fully built.
  gScreenTextWidgets.store(widgets, std::memory_order_release);
}

void ShowScreenText(const char* name, const char* font, const char* text, bool label) {
  ScreenTextWidgets* const widgets = gScreenTextWidgets.load(std::memory_order_acquire);
  // The cast gives null both for no engine and for an engine of another type, so one test covers
  // the two.
  auto* const engine = dynamic_cast<WinEngine*>(GetEngine());
  if (widgets == nullptr || engine == nullptr) return;
  ShowScreenTextOn(engine->DebugText(), *widgets, name, font, text, label);
}

void ShowScreenTextOn(ScreenText& screen, ScreenTextWidgets& widgetSet, const char* name,
                      const char* font, const char* text, bool label) {
  if (name == nullptr) return;
  ScreenTextWidgets* const widgets = &widgetSet;
  const uint32_t hash = StrHash37(name);
  ScreenText::Entry* entry = &screen.Find(hash);
  // An entry with no hash means the name has no line yet. Widgets, font and label text are set up
  // here once; later calls with that name reuse them, so a different font or label flag then has
  // no effect.
  if (entry->nameHash == ScreenText::kNoHash) {
    ScreenTextWidget* const textWidget = widgets->CreateTextWidget();
    if (textWidget == nullptr) return;
    // The label is optional even when asked for: if its widget cannot be made, the text is shown
    // alone.
    ScreenTextWidget* const labelWidget = label ? widgets->CreateTextWidget() : nullptr;
    if (font != nullptr && font[0] != '\0') widgets->SetFont(textWidget, font);
    entry = &screen.Add(hash, textWidget, labelWidget);
    if (labelWidget != nullptr) {
      widgets->SetText(labelWidget, name);
      // The label's width is kept as a whole number, so 40.7 is stored as 40, and later layouts
      // reuse it without measuring again.
      entry->secondWidth = static_cast<int32_t>(widgets->TextWidth(labelWidget));
    }
  }
  std::string shown(text != nullptr ? text : "");
  // Text is limited to 511 bytes.
  if (shown.size() > 511) shown.resize(511);
  widgets->SetText(entry->text, shown.c_str());
  const float width = widgets->TextWidth(entry->text);
  // A line already placed gets its new text but keeps its position and does not take another line
  // from the list.
  if (entry->placed) return;
  const float height = widgets->LineHeight(entry->text);
  const float labelWidth = entry->second != nullptr ? static_cast<float>(entry->secondWidth) : 0;
  // A gap of 5 separates label and text: a label of 40 and a text of 100 take 145, and the text
  // starts at x + 45.
  const float lineWidth = entry->second != nullptr ? labelWidth + 5.0f + width : width;
  const ScreenTextRect rect = screen.Layout(screen.CurrentList(), lineWidth, height);
  if (entry->second != nullptr) {
    widgets->Place(entry->second, rect.x, rect.y);
    widgets->Place(entry->text, rect.x + labelWidth + 5.0f,
                   rect.y + (height - widgets->LineHeight(entry->text)) / 2.0f);
  } else {
    widgets->Place(entry->text, rect.x, rect.y);
  }
  // Marked before the list advances by this line's width, so a repeated call for the name stops at
  // the test above.
  entry->placed = true;
  screen.NextLine(lineWidth);
}

}  // namespace zrn
