// Run-time error reporting of the machine: the report with its stack trace,
// the error handler's answers, and the check for unlinked functions.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/diagnostics.h"
#include "src/script/debugger/module_lines.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_text_builder.h"
#include "src/system/cparser.h"
#include "src/system/engine_log_outputs.h"

namespace zrn {
namespace {

constexpr uint32_t kTraceBufferSize = 32768;
constexpr size_t kPieceSize = 256;  // 255 characters and the terminator

void AppendPiece(std::string& text, const char* format, ...) VORN_PRINTF(2, 3);
// vsnprintf returns the length the whole piece would have had, not what fitted, so the append is
// clamped: a 300-character piece returns 300 and adds 255. Zero or a negative result adds nothing.
void AppendPiece(std::string& text, const char* format, ...) {
  char piece[kPieceSize];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (written > 0) {
    text.append(piece, std::min<size_t>(static_cast<size_t>(written), kPieceSize - 1));
  }
}

void DefaultFatalReport(const char* caption, const char* text) {
  WriteCrashLog(text);
  ReportError("%s: %s", caption, text);
}

}  // namespace

bool ScriptContext::DescribeInstance(Instance&, std::string&) {
  return false;
}

// Returns the number of characters written, without the terminator. With no thread, no buffer or a
// size of 0 the buffer stays untouched; a thread without frames gives an empty text.
uint32_t ScriptContext::GetStackTrace(char* buffer, uint32_t size) const {
  const ScriptThread* thread = currentThread_;
  if (thread == nullptr || buffer == nullptr || size == 0) return 0;
  if (thread->depth <= 0) {
    buffer[0] = '\0';
    return 0;
  }
  std::string text;
  auto* self = const_cast<ScriptContext*>(this);
  if (auto* instance = static_cast<Instance*>(this_->value.p);
      instance != nullptr && instance->GetClass() != nullptr) {
    AppendPiece(text, "\nClass:      '%s'", instance->GetClass()->Name());
    std::string description;
    if (self->DescribeInstance(*instance, description)) text += description;
  }
  // Frames are numbered from 1 and depth is the number of the top one. An internal handler on top
  // is named in the Function line but left out of the trace: at depth 3 the loop then prints
  // frames 2 and 1.
  int32_t frames = thread->depth;
  if (const FunctionRecord* top = thread->frames[frames].function; top != nullptr) {
    AppendPiece(text, "\nFunction: '%s'", top->name != nullptr ? top->name : "");
    if ((top->flags & kFuncInternal) != 0) --frames;
  }
  if (frames > 0) {
    text += "\nStack trace:";
    for (int32_t n = frames; n >= 1; --n) {
      const CallFrame& frame = thread->frames[n];
      if (frame.function == nullptr) continue;
      const ScriptModule* module = frame.function->module;
      const ScriptDebugInfo* info = module != nullptr ? module->DebugInfo() : nullptr;
      const char* file = nullptr;
      int32_t line = 0;
      // The interpreter stores pc in position before it makes a call, so a calling frame shows the
      // line of its call. Without debug info or a file name the frame still gets a line with its
      // function's name.
      if (info != nullptr && info->Position(frame.position, file, line) && file != nullptr) {
        AppendPiece(text, "\n%s:%d", file, line);
      } else {
        AppendPiece(text, "\nFunction %s, No debug info",
                    frame.function->name != nullptr ? frame.function->name : "");
      }
    }
  }
  // One byte is kept for the terminator: 25 characters into a size of 10 leave 9, and 9 is
  // returned.
  const size_t length = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<uint32_t>(length);
}

void ScriptContext::VMError(const char* message) {
  // Set ahead of the early return, because the interpreter tests this flag after calls to leave
  // its loop: a silenced error still stops the run.
  errorFlag_ = 1;
  lastError_ = message != nullptr ? message : "";
  if (errorHandler_ == nullptr || errorsSilenced_ != 0) return;

  ScriptTextBuilder report;
  report.Append(lastError_.c_str());
  if (!lastError_.empty()) {
    std::string trace(kTraceBufferSize, '\0');
    const uint32_t length = GetStackTrace(trace.data(), kTraceBufferSize);
    trace.resize(length);
    // A trace too long for the counted text is left out rather than cut.
    report.Append(trace.c_str());
  }

  int32_t answer = errorHandler_->OnScriptError(report.Text(), 0);
  if (answer == 0) {
    // One break at most: the answer after it means go on, so an error can
    // never hold the server in a loop of questions. Without a switched-on
    // debugger nothing connects anywhere.
    const ScriptThread* thread = currentThread_;
    if (debuggerSwitchedOn_ && thread != nullptr && thread->depth > 0 &&
        thread->frames[thread->depth].function != nullptr) {
      const CallFrame& top = thread->frames[thread->depth];
      // Stays -1 when the function has no module or the module has no line entries.
      int32_t lineIndex = -1;
      if (top.function->module != nullptr) {
        const ModuleLines lines(*top.function->module);
        if (!lines.Empty())
          lineIndex = lines.FindLineEntry(static_cast<uint32_t>(top.position - lines.CodeStart()));
      }
      OnDebugBreak(top.function, this_->value.p, lineIndex);
      answer = errorHandler_->OnScriptError(report.Text(), 0);
    }
  }
  if (answer == 1) {
    (fatalReporter_ != nullptr ? fatalReporter_ : &DefaultFatalReport)("VM Error", report.Text());
    return;
  }
  // The error answered with 2 is still counted, unlike a fatal one. Later errors stop at the early
  // return above: flagged, but neither reported nor counted.
  if (answer == 2) errorsSilenced_ = 1;
  ++errorCount_;
}

// Call sites name a function by this index plus one, with 0 for none. A null function still takes
// a position. When a name comes twice the map keeps the later index, and the earlier function
// stays reachable by number only.
int32_t ScriptModule::AddGlobalFunction(FunctionRecord* function) {
  const auto index = static_cast<int32_t>(functions_.size());
  functions_.push_back(function);
  if (function != nullptr && function->name != nullptr) functionMap_[function->name] = index;
  return index;
}

// The nearest module wins: a name found here hides the same name in a parent. A stored index
// outside functions_ counts as not found, and the search goes on upwards.
FunctionRecord* ScriptModule::FindFunction(std::string_view name) const {
  for (const ScriptModule* module = this; module != nullptr; module = module->parent_) {
    const auto found = module->functionMap_.find(name);
    if (found != module->functionMap_.end() && found->second >= 0 &&
        static_cast<size_t>(found->second) < module->functions_.size()) {
      return module->functions_[static_cast<size_t>(found->second)];
    }
  }
  return nullptr;
}

bool ScriptModule::CheckLinks(CParser* reporter) const {
  // Null entries pass, since AddGlobalFunction can store them; a function that nothing references
  // may lack code.
  auto unlinked = [](const FunctionRecord* function) {
    return function != nullptr && (function->flags & kFuncReferenced) != 0 &&
           (function->flags & kFuncCodeFinished) == 0;
  };
  for (const ScriptModule* module = this; module != nullptr; module = module->parent_) {
    bool clean = true;
    for (const FunctionRecord* function : module->functions_) {
      if (!unlinked(function)) continue;
      clean = false;
      if (reporter != nullptr) {
        ParserError(*reporter, "Linker error: Function '%s' is not linked", function->name);
      }
    }
    for (const VarType* type : module->types_) {
      if (type == nullptr || type->Kind() != kKindClass) continue;
      for (const FunctionRecord* function : type->Functions()) {
        // Inherited methods are reported with the module that owns them.
        if (!unlinked(function) || (function->module != nullptr && function->module != module)) {
          continue;
        }
        clean = false;
        if (reporter != nullptr) {
          ParserError(*reporter, "Linker error: Function '%s::%s' is not linked", type->Name(),
                      function->name);
        }
      }
    }
    // Parents are looked at only when this module has nothing unlinked, so a failed check reports
    // one module's functions and methods at a time.
    if (!clean) return false;
  }
  return true;
}

}  // namespace zrn
