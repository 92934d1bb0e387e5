// The script context's side of the debugger link: switching it on from the
// "debugger" parameter, breaking into it, starting and stopping it, and
// forwarding script log lines to it.

#include <algorithm>
#include <mutex>

#include "src/script/debugger/script_debugger_link.h"
#include "src/script/vm/script_context.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"
#include "src/system/log_print.h"
#include "src/system/sockets.h"

namespace zrn {

namespace {

// Held while a context's link is made or dropped, and while a log line from
// any thread is forwarded, so that a line never reaches a dying link.
std::recursive_mutex& LinkLifeLock() {
  // Recursive because ForwardScriptLine holds it while it calls Print, which takes it again on the
  // same thread.
  static std::recursive_mutex lock;
  return lock;
}

void ForwardScriptLine(const char* text, size_t length) {
  std::lock_guard<std::recursive_mutex> guard(LinkLifeLock());
  if (ScriptContext* const context = ScriptContext::Current()) context->Print(text, length);
}

void Broadcast(const Event& event) {
  if (!HasEngine()) return;
  if (Engine* const engine = GetEngine()) engine->BroadcastEvent(event);
}

// The host's loopback address; false (with the reason logged) otherwise.
bool ResolveLoopback(const std::string& host, uint32_t& address) {
  if (!ResolveHostIPv4(host.c_str(), address)) {
    EngineLog(kLogError, kLogChannelEngine,
              "The script debugger host \"%s\" of the parameter \"-debugger\" cannot be "
              "resolved; the script debugger stays off",
              host.c_str());
    return false;
  }
  if (!IsLoopbackIPv4(address)) {
    EngineLog(kLogError, kLogChannelEngine,
              "The script debugger host \"%s\" of the parameter \"-debugger\" is not a loopback "
              "address; the script debugger stays off",
              host.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool ScriptContext::SetDebuggerHost(const std::string& host) {
  // The link is switched off before the host is resolved, so a host that fails leaves it off with
  // address 0, though debuggerHost_ keeps the given text. An empty host stands for localhost.
  debuggerHost_ = host;
  debuggerSwitchedOn_ = false;
  debuggerAddress_ = 0;
  uint32_t address = 0;
  if (!ResolveLoopback(host.empty() ? "localhost" : host, address)) return false;
  debuggerAddress_ = address;
  debuggerSwitchedOn_ = true;
  return true;
}

bool ScriptContext::StartDebuggerAt(uint32_t address, uint32_t port, bool nonBlocking) {
  std::lock_guard<std::recursive_mutex> guard(LinkLifeLock());
  // A second start opens no new connection and ignores its arguments; the existing link answers,
  // which may also complete a pending connection.
  if (debuggerLink_ != nullptr) return debuggerLink_->IsConnected();
  debuggerLink_ = std::make_unique<ScriptDebuggerLink>(*this);
  // The link stays in place even when the connect below fails. OnDebugBreak then finds it
  // unconnected and drops it through StopDebugger, so a later break starts over with a new link.
  SetScriptDebuggerSink(&ForwardScriptLine);
  return debuggerLink_->Connect(address, port, nonBlocking);
}

bool ScriptContext::StartDebugger(const char* host, uint32_t port, bool nonBlocking) {
  uint32_t address = 0;
  if (!ResolveLoopback(host != nullptr && host[0] != '\0' ? host : "localhost", address)) {
    return false;
  }
  return StartDebuggerAt(address, port, nonBlocking);
}

// Runs one break from start to end: connects on the first break, hands control to the link until
// the debugger lets the script go on, and drops the link when the session ended. The link's result
// goes back to the caller.
int32_t ScriptContext::OnDebugBreak(FunctionRecord* function, void* thisValue, int32_t lineIndex) {
  if (!debuggerSwitchedOn_) return ScriptDebuggerLink::kEnded;
  if (debuggerLink_ == nullptr) {
    // Listeners hear of the start before the blocking connect, which may take several tries.
    Broadcast(StartScriptDebuggerEvent{});
    StartDebuggerAt(debuggerAddress_, ScriptDebuggerPort(), false);
  }
  int32_t result = ScriptDebuggerLink::kEnded;
  if (debuggerLink_ != nullptr && debuggerLink_->IsConnected()) {
    // LinkLifeLock is not held during the break, so log lines from other threads can still be
    // forwarded while the debugger waits.
    result = debuggerLink_->OnBreak(function, thisValue, lineIndex);
    if (result == ScriptDebuggerLink::kContinueToFront && HasEngine()) {
      if (Engine* const engine = GetEngine()) engine->ActivateWindow();
    }
  }
  // result starts as kEnded, so a link that could not connect is dropped here as well.
  if (result == ScriptDebuggerLink::kEnded) StopDebugger();
  return result;
}

void ScriptContext::StopDebugger() {
  std::lock_guard<std::recursive_mutex> guard(LinkLifeLock());
  if (debuggerLink_ != nullptr && debuggerLink_->Connected()) debuggerLink_->SendBye();
  // Without the reset, a step requested by the debugger would stay armed after its link is gone.
  TheScriptStepState().mode = ScriptStepState::kRun;
  debuggerLink_.reset();
}

void ScriptContext::Print(const char* text, size_t length) {
  std::lock_guard<std::recursive_mutex> guard(LinkLifeLock());
  if (debuggerLink_ != nullptr && debuggerLink_->Connected()) {
    debuggerLink_->SendPrint(text, length);
  }
}

// Keeps the addresses sorted and free of duplicates, which the bisection here and in
// IsValueWatched relies on. Switching on twice, or off what is not watched, changes nothing.
void ScriptContext::WatchValue(const void* address, bool on) {
  const auto place = std::lower_bound(watchedValues_.begin(), watchedValues_.end(), address,
                                      std::less<const void*>());
  const bool present = place != watchedValues_.end() && *place == address;
  if (on && !present) watchedValues_.insert(place, address);
  if (!on && present) watchedValues_.erase(place);
}

bool ScriptContext::IsValueWatched(const void* address) const {
  if (address == nullptr) return false;
  // Two sources count as watched: the addresses the debugger expanded, tried first, and the
  // records kept by the Watch native.
  if (std::binary_search(watchedValues_.begin(), watchedValues_.end(), address,
                         std::less<const void*>())) {
    return true;
  }
  // The Watch native keeps variable records, whose value word comes first.
  return IsWatched(static_cast<const Variable*>(address));
}

}  // namespace zrn
