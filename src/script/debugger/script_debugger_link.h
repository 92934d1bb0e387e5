#pragma once
// The script debugger link: one TCP connection from the script context to an
// external debugger. At every break it sends the line tables of modules the
// debugger has not seen, the call stack and the visible variables, and then
// performs the debugger's commands until one of them lets the script go on.
//
// Everything the debugger sends is untrusted, also over loopback: module
// identities are only keys looked up in the context's module list, indexes
// are checked against their tables, and counts are bounded by the length the
// command announces before anything is read.
//
// The link records breakpoints (marks in `debug` instructions and the
// context's break-address list) and the step state and reports them back;
// the interpreter does not act on them.

#include <cstdint>
#include <memory>
#include <vector>

#include "src/script/debugger/debugger_connection.h"

namespace zrn {

class Class;
class Instance;
class ScriptContext;
class ScriptModule;
struct CallFrame;
struct FunctionRecord;
struct ScriptThread;
struct Variable;

// Process-wide: survives the link; StopDebugger resets the mode.
struct ScriptStepState {
  enum Mode : int32_t { kRun = 0, kStepInto = 1, kStepOver = 2, kStepOut = 3, kRunToLine = 4 };
  int32_t mode = kRun;
  int32_t targetDepth = 0;
  const ScriptThread* targetThread = nullptr;
};
ScriptStepState& TheScriptStepState();

// The port the link connects to: 1000 unless set (a dedicated server sets
// 1001 at start).
inline constexpr uint32_t kDefaultScriptDebuggerPort = 1000;
inline constexpr uint32_t kDedicatedServerScriptDebuggerPort = 1001;
void SetScriptDebuggerPort(uint32_t port);
uint32_t ScriptDebuggerPort();

// Whether an IPv4 address (network byte order) lies in 127.0.0.0/8.
bool IsLoopbackIPv4(uint32_t address);

class ScriptDebuggerLink {
 public:
  // Results of OnBreak and of the command loop.
  static constexpr int32_t kEnded = 0;
  static constexpr int32_t kContinue = 1;
  static constexpr int32_t kContinueToFront = 3;
  static constexpr int32_t kLeave = -1;

  // Message types of the program and command codes of the debugger.
  enum Message : int32_t {
    kHello = 1,
    kBye = 2,
    kModule = 4,
    kBreak = 6,
    kVariables = 7,
    kPrint = 18
  };
  enum Command : int32_t {
    kDetach = 0,
    kClearAndDetach = 2,
    kGo = 8,
    kSetBreakpoints = 9,
    kStepInto = 10,
    kStepOver = 11,
    kStepOut = 12,
    kGoToFront = 13,
    kRunToLine = 14,
    kStop = 15,
    kLeaveBreak = 16,
    kExpand = 19,
  };

  static constexpr size_t kFrameRecordBytes = 72;
  static constexpr size_t kClassNameBytes = 24;
  static constexpr size_t kFunctionNameBytes = 36;
  static constexpr size_t kVariableTextLimit = 128;
  static constexpr size_t kVariableTextBuffer = 8192;
  static constexpr uint16_t kBreakpointMark = 0x4000;
  static constexpr uint16_t kRunToLineMark = 0x8000;
  static constexpr int32_t kMaxExpandDepth = 2;

  struct VariableEntry {
    ScriptModule* scope = nullptr;
    const Variable* variable = nullptr;
    void* valueAddress = nullptr;
    const Variable* parentVariable = nullptr;
    void* parentHolder = nullptr;
    int32_t parentIndex = -1;
    int32_t frameIndex = 0;
    uint8_t scratch = 0;
    uint8_t expanded = 0;
  };

  struct Breakpoint {
    int32_t lineIndex = 0;
    const ScriptModule* module = nullptr;
  };

  explicit ScriptDebuggerLink(ScriptContext& context);
  ~ScriptDebuggerLink();
  ScriptDebuggerLink(const ScriptDebuggerLink&) = delete;
  ScriptDebuggerLink& operator=(const ScriptDebuggerLink&) = delete;

  // Connects to the debugger at address (network byte order) and, once
  // connected, sends the hello message with the process id. The non-blocking
  // form may leave the link connect-pending.
  bool Connect(uint32_t address, uint32_t port, bool nonBlocking);
  // Connected, finishing a pending connection when the socket allows.
  bool IsConnected();
  // Connected, without touching a pending connection.
  bool Connected() const { return connected_; }
  void Disconnect() { connected_ = false; }

  int32_t OnBreak(FunctionRecord* function, void* thisValue, int32_t lineIndex);
  int32_t CommandLoop();

  void SendBye();
  void SendPrint(const char* text, size_t length);
  void SendModule(const ScriptModule& module);
  void SendVariables();

  void AddVariable(int32_t depth, int32_t parentIndex, const VariableEntry& entry);
  void ApplyBreakpoints();
  void ClearBreakpoints();
  // Marks the instruction of a line entry for run-to-line; false when the
  // module or the index is unknown.
  bool MarkRunToLine(const ScriptModule* module, int32_t lineIndex);

  const std::vector<VariableEntry>& Variables() const { return variables_; }
  const std::vector<Breakpoint>& Breakpoints() const { return breakpoints_; }
  DebuggerConnection& Connection() { return connection_; }

 private:
  // The module of that identity when the context still has it, else null.
  const ScriptModule* KnownModule(uint64_t identity) const;
  std::vector<uint8_t> BreakMessage(const ScriptThread* thread, const ScriptModule* module,
                                    int32_t lineIndex, bool changed) const;
  void RebuildVariables(const ScriptThread* thread);
  bool ReadInt32(int32_t& value);
  bool ReadInt64(uint64_t& value);
  int32_t ReadBreakpoints(int32_t length);
  void ReadExpansions(int32_t length);
  // kContinue when marked, kIgnored for an unknown target, kEnded when
  // the connection closed.
  int32_t ReadRunToLine();
  static constexpr int32_t kIgnored = 2;
  void SetStep(int32_t mode, int32_t depthBelow);

  ScriptContext& context_;
  DebuggerConnection connection_;
  bool connected_ = false;
  uint32_t address_ = 0;
  uint32_t port_ = 0;
  std::vector<VariableEntry> variables_;
  std::vector<Breakpoint> breakpoints_;
  std::vector<const ScriptModule*> sentModules_;
  const FunctionRecord* lastFunction_ = nullptr;
  const ScriptThread* lastThread_ = nullptr;
  void* lastThis_ = nullptr;
};

}  // namespace zrn
