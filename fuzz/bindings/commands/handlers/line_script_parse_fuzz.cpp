// Reads arbitrary bytes as a line script's file and runs it for a few steps
// on a clock the target advances. Reading must keep every line within its
// length, put every label within the lines, and leave no context open, no
// machine running and no line script marked as running. Texts that loop
// (while, for, apply and the like) are left out: their running time is the
// expression language's, not the line reader's.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/diagnostics.h"
#include "bindings/commands/handlers/line_script.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "fuzz/support/fuzz_entry.h"

namespace line_script_parse_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Loops(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* word : {"while", "for", "apply", "count", "select", "call", "exec", "spawn",
                           "sleep", "waituntil", "find", "format", "resize", "toarray", "string", "+"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(line_script_parse_fuzz, TestOneInput)(const uint8_t* data,
                                                                     size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (Loops(text)) return 0;
  SetLogsSilenced(true);
  GameState& state = GlobalGameState();
  const int contexts = state.ContextDepth();
  const Ref<LineScript> script = new LineScript("", GameValue(), &DefaultNamespace(), 0);
  script->LoadText(text);
  for (int i = 0; i < script->LineCount(); ++i) {
    const ScriptLine& line = script->Line(i);
    for (const RString* part : {&line.waitUntil, &line.suspendUntil, &line.condition, &line.statement})
      Check(part->GetLength() <= static_cast<size_t>(LineScript::kMaxLineLength) + 32);
  }
  for (int i = 0; i < script->LabelCount(); ++i) {
    Check(script->Label(i).line >= 0 && script->Label(i).line <= script->LineCount());
  }
  for (int step = 0; step < 4; ++step) {
    if (script->SimulateStep(1.0f)) break;
    Check(state.ContextDepth() == contexts);
    Check(LineScript::Running() == nullptr);
    Check(state.CurrentVM() == nullptr);
  }
  script->Terminate();
  Check(script->IsFinished());
  Check(state.ContextDepth() == contexts);
  Check(LineScript::Running() == nullptr);
  state.SetError(EvalOK, SourceDocPos());
  DefaultNamespace().Reset();
  return 0;
}

}  // namespace line_script_parse_fuzz
