#pragma once
// The frame kinds of the script machine. Commands push them (with the
// running machine's top frame as origin, see CallStackItem::RunningOrigin)
// and return an empty placeholder value that the frame's result replaces.

#include <span>

#include "core/containers/auto_array.h"
#include "exprscript/call_stack_item.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_instruction.h"
#include "exprscript/game_value.h"
#include "exprscript/source_doc.h"

class GameDataNamespace;
struct CallStackItemKind;

#define VORN_FRAME_ALLOCATION             \
  static void* operator new(size_t size); \
  static void operator delete(void* p, size_t size)

// Runs a list of instructions: a copy of a compiled list, or a text
// compiled when the frame is made.
class CallStackItemSimple final : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemSimple(const FrameOrigin& origin, int stackBottom,
                      const GameInstructionList& instructions);
  // Runs the list in place, without a copy: for a synchronous run of code
  // whose owner the caller keeps alive until the frame is gone.
  struct Borrowed {};
  CallStackItemSimple(const FrameOrigin& origin, int stackBottom, const GameInstructionList& instructions,
                      Borrowed);
  // A copy of a list compiled from the content, which is kept so that a
  // saved frame can compile it again.
  CallStackItemSimple(const FrameOrigin& origin, int stackBottom,
                      const GameInstructionList& instructions, const SourceDoc& content,
                      bool multiple);
  // Compiles the text (statements when multiple, else one expression) in
  // the namespace; a compile error is left in the current context.
  CallStackItemSimple(const FrameOrigin& origin, int stackBottom, GameState& state,
                      const SourceDoc& content, bool multiple, GameDataNamespace* space);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  const char* GetTypeName() const override { return "simple"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;

 private:
  GameInstructionList instructions_;
  // What runs: the frame's own list, or the borrowed one.
  const GameInstructionList* running_ = &instructions_;
  int ip_ = 0;
  SourceDoc content_;
  bool multiple_ = false;
};

// Runs one code value once.
class CallStackItemData : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  // Anything other than a code value runs nothing.
  CallStackItemData(const FrameOrigin& origin, int stackBottom, const GameValue& code);
  // As newly made with these arguments.
  void Restart(const FrameOrigin& origin, int stackBottom, const GameValue& code,
               const BoundNames* kept);
  // The same, running the code it ran.
  void RestartSameCode(const FrameOrigin& origin, int stackBottom, const BoundNames* kept) {
    CallStackItem::Restart(origin, stackBottom, kept);
    ip_ = 0;
  }
  // The code datum run, or null.
  const GameData* CodeDatum() const { return code_.Get(); }
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  const char* GetTypeName() const override { return "data"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;

  // The next instruction of the code, or null at its end.
  GameInstruction* NextOfCode() {
    if (ip_ >= instructionCount_) return nullptr;
    return instructions_[ip_++].Get();
  }
  // The instruction NextOfCode hands out after the next `ahead` ones,
  // without taking any; null past the code's end.
  const GameInstruction* PeekOfCode(int ahead = 0) const {
    return ip_ + ahead < instructionCount_ ? instructions_[ip_ + ahead].Get() : nullptr;
  }
  // Takes the next count instructions, run together with the one before.
  void SkipOfCode(int count = 1) { ip_ += count; }

 private:
  // The code and the view of its instructions (a code datum never changes
  // them).
  void SetCode(GameDataCode* code);

  Ref<GameDataCode> code_;
  const Ref<GameInstruction>* instructions_ = nullptr;
  int instructionCount_ = 0;
  int ip_ = 0;
};

// A code value that must leave one Bool (restored from saves only).
class CallStackItemDataBool final : public CallStackItemData {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemDataBool(const FrameOrigin& origin, int stackBottom, const GameValue& code)
      : CallStackItemData(origin, stackBottom, code) {
    SetRunsCodeOnly(false);
  }
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  const char* GetTypeName() const override { return "dataBool"; }
};

// A code value run with a namespace made current for as long as the frame
// lives.
class CallStackItemWith final : public CallStackItemData {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemWith(const FrameOrigin& origin, int stackBottom, const GameValue& code,
                    GameState* state, GameDataNamespace* space);
  ~CallStackItemWith() override;
  const char* GetTypeName() const override { return "with"; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  GameState* state_;
  Ref<GameDataNamespace> namespace_;
  Ref<GameDataNamespace> previous_;
};

// while {condition} do {statement}.
class CallStackItemRepeat final : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemRepeat(const FrameOrigin& origin, int stackBottom, GameValue condition,
                      GameValue statement, int maxIters);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  bool OnBreak(GameState& state, VMContext& vm) override;
  const char* GetTypeName() const override { return "repeat"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;

 private:
  GameValue condition_;
  GameValue statement_;
  int phase_ = 0;
  int iter_ = 0;
  int maxIters_;
};

// {condition} count array.
class CallStackItemArrayCount final : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemArrayCount(const FrameOrigin& origin, int stackBottom, GameValue code,
                          GameValue array);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  bool OnBreak(GameState& state, VMContext& vm) override;
  const char* GetTypeName() const override { return "arrayCount"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;

 private:
  GameValue code_;
  GameValue array_;
  BoundNames bound_;
  int i_ = 0;
  int result_ = 0;
  bool breaked_ = false;
};

// {code} forEach array.
class CallStackItemArrayForEach final : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemArrayForEach(const FrameOrigin& origin, int stackBottom, GameValue code,
                            GameValue array);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  bool ContinueInPlace(GameState& state, VMContext& vm, CallStackItemData& child) override;
  bool OnBreak(GameState& state, VMContext& vm) override;
  const char* GetTypeName() const override { return "arrayForEach"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;

 private:
  GameValue code_;
  GameValue array_;
  BoundNames bound_;
  int i_ = 0;
  bool breaked_ = false;
};

// for "_v" from a to b step s do {code}; `to` holds b + s/2, which makes the
// end value inclusive and absorbs rounding.
class CallStackItemForBASIC final : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemForBASIC(const FrameOrigin& origin, int stackBottom, const char* varName,
                        float from, float to, float step, GameValue code);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  bool ContinueInPlace(GameState& state, VMContext& vm, CallStackItemData& child) override;
  bool OnBreak(GameState& state, VMContext& vm) override;
  const char* GetTypeName() const override { return "forBASIC"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;

 private:
  RString varName_;
  float varValue_;
  float to_;
  float step_;
  GameValue code_;
  VariableLookupCache counterLookup_;
  OwnVariableCache counter_;
  bool passed_ = false;
  bool breaked_ = false;
};

// for [{init}, {condition}, {update}] do {code}; init runs in this frame,
// so what it declares is seen by every part.
class CallStackItemForC final : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemForC(const FrameOrigin& origin, int stackBottom, GameValue init,
                    GameValue condition, GameValue update, GameValue code);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  bool OnBreak(GameState& state, VMContext& vm) override;
  const char* GetTypeName() const override { return "forC"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;

 private:
  GameValue init_;
  GameValue condition_;
  GameValue update_;
  GameValue code_;
  int phase_ = 0;
  int ip_ = 0;
};

// switch (v) do {block}: runs the block (whose cases choose), then the
// chosen case block or the default.
class CallStackItemSwitch final : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemSwitch(const FrameOrigin& origin, int stackBottom, GameValue switchValue,
                      GameValue code);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  const char* GetTypeName() const override { return "switch"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;

 private:
  GameValue switch_;
  GameValue code_;
  int phase_ = 0;
};

// try {tryCode} catch {catchCode}.
class CallStackItemTry final : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemTry(const FrameOrigin& origin, int stackBottom, GameValue tryCode,
                   GameValue catchCode);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  bool OnException(GameState& state, VMContext& vm) override;
  const char* GetTypeName() const override { return "try"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;

 private:
  GameValue tryCode_;
  GameValue catchCode_;
  int phase_ = 0;
};

// exitWith {code}: runs the code, then breaks out of the frame that held
// the exitWith with the code's value.
class CallStackItemExitWith final : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemExitWith(const FrameOrigin& origin, int stackBottom, GameValue code);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  const char* GetTypeName() const override { return "exitWith"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;

 private:
  GameValue code_;
  int phase_ = 0;
};

// waitUntil {condition}: suspends until the condition gives true.
class CallStackItemWaitUntil final : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemWaitUntil(const FrameOrigin& origin, int stackBottom, GameValue condition);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  const char* GetTypeName() const override { return "waitUntil"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;

 private:
  GameValue condition_;
  int phase_ = 0;
};

// Waits for one of the world's native flags (restored from saves only).
class CallStackItemWaitUntilNative final : public CallStackItem {
 public:
  VORN_FRAME_ALLOCATION;
  CallStackItemWaitUntilNative(const FrameOrigin& origin, int stackBottom, int condition);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  const char* GetTypeName() const override { return "waitUntilNative"; }
  LSError Serialize(ParamArchive& archive) override;
  bool FitsLoadedMachine(const VMContext& vm) const override;
  int Condition() const { return condition_; }

 private:
  int condition_;
};

#undef VORN_FRAME_ALLOCATION

// The native wait conditions by saved name, ended by (-1, "").
struct NativeWaitConditionName {
  int value;
  const char* name;
};
extern const NativeWaitConditionName kNativeWaitConditionNames[];

// The fourteen core kinds with factories that make an empty frame for
// loading, in registration order.
std::span<const CallStackItemKind> CoreCallStackItemKindList();
