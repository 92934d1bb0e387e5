// Feeds the AI task commands (createTask, sendTask, sendTaskResult and a
// task's setVariable and getVariable) operands decoded from arbitrary
// bytes: nested arrays of texts, numbers, truth values, nil, team members
// and tasks. An operand the checks pass must reach the unit AI as an order
// whose kind, priority and name/value pairs are the operand's own; any
// other is refused with the interpreter's error and reaches nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bindings/commands/handlers/task_commands.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/script_team_members.h"
#include "bindings/commands/values/task_values.h"
#include "exprscript/game_state.h"
#include "fuzz/support/fuzz_entry.h"
#include "missions/tasks/task.h"

namespace task_order_operands_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class Member final : public ScriptTeamMember {
 public:
  RString GetDebugText() const override { return "member"; }
  LSError Serialize(ParamArchive&) override { return LSOK; }
};

// Every member is an AI member with an agent; each order is checked
// against the operand it came from.
class Orders final : public ScriptTeamMembers, public ScriptAITasks {
 public:
  ScriptTeamMember* AsAITeamMember(ScriptTeamMember& member) override { return &member; }
  bool HasAgent(const ScriptTeamMember&) const override { return true; }
  Task* CreateTask(ScriptTeamMember&, const ScriptTaskOrder& order) override {
    CheckOrder(order, 0);
    return nullptr;
  }
  Task* SendTask(ScriptTeamMember&, ScriptTeamMember&, const ScriptTaskOrder& order) override {
    CheckOrder(order, 1);
    return nullptr;
  }
  bool SendTaskResult(Task&, int32_t state, const GameValue&, const RString&) override {
    Check(state >= 0);
    ++reached;
    return true;
  }
  bool SetTaskVariable(Task&, const char* name, const GameValue&) override {
    Check(name != nullptr);
    ++reached;
    return true;
  }

  const GameArrayType* operand = nullptr;
  int reached = 0;

 private:
  void CheckOrder(const ScriptTaskOrder& order, int first) {
    Check(operand != nullptr);
    const GameArrayType& items = *operand;
    Check(items.Size() >= first + 2 && (items.Size() - first) % 2 == 0);
    Check(order.type == items[first].GetArray()[0].GetString());
    Check(order.priority == items[first + 1].GetScalar() || order.priority != order.priority);
    Check(static_cast<int>(order.variables.size()) * 2 == items.Size() - first - 2);
    Check(order.params.GetType() == GameArray && order.params.GetArray().Size() == static_cast<int>(order.variables.size()));
    for (size_t i = 0; i < order.variables.size(); ++i) {
      Check(order.variables[i].first == items[first + 2 + 2 * static_cast<int>(i)].GetString());
    }
    ++reached;
  }
};

// A value read from the bytes: the first byte chooses its kind; arrays are
// at most 8 long and 4 deep.
class Decoder {
 public:
  Decoder(const uint8_t* data, size_t size, Member& member, Task& task)
      : data_(data), size_(size), member_(member), task_(task) {}
  bool Done() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  GameValue Value(int depth) {
    switch (Byte() % 8) {
      case 0: return GameValue(Text());
      case 1: {
        float number = 0.0f;
        for (size_t i = 0; i < sizeof number; ++i) reinterpret_cast<uint8_t*>(&number)[i] = Byte();
        return GameValue(number);
      }
      case 2: return GameValue((Byte() & 1) != 0);
      case 3: return GameValue(new GameDataTeamMember(&member_));
      case 4: return CreateTaskValue((Byte() & 1) != 0 ? &task_ : nullptr);
      case 5:
      case 6: {
        GameArrayType items;
        const int count = depth < 4 ? Byte() % 9 : 0;
        for (int i = 0; i < count; ++i) items.Add(Value(depth + 1));
        return GameValue(std::move(items));
      }
      default: return GameValue();
    }
  }

 private:
  RString Text() {
    static const char* const kWords[] = {"Move", "move", "", "_where", "Succeeded", "Failed", "Created", "x"};
    return RString(kWords[Byte() % 8]);
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  Member& member_;
  Task& task_;
};

GameState& Interpreter() {
  static GameState& state = []() -> GameState& {
    RegisterTaskScriptCommands();
    return GlobalGameState();
  }();
  return state;
}

}  // namespace

}  // namespace task_order_operands_fuzz

extern "C" int VORN_FUZZ_ENTRY(task_order_operands_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace task_order_operands_fuzz;
  GameState& state = Interpreter();
  Orders orders;
  ScriptTeamMembers* const previousMembers = InstallScriptTeamMembers(&orders);
  ScriptAITasks* const previousTasks = InstallScriptAITasks(&orders);
  Member member;
  const Ref<Task> task(new SimpleTask(nullptr, nullptr, RString("held")));
  Decoder decoder(data, size, member, *task);
  const GameValue memberValue(new GameDataTeamMember(&member));
  const GameValue taskValue = CreateTaskValue(task.Get());
  for (int round = 0; round < 8 && !decoder.Done(); ++round) {
    const uint8_t command = decoder.Byte();
    GameValue operand = decoder.Value(0);
    if (operand.GetType() != GameArray) continue;
    orders.operand = &operand.GetArray();
    const int before = orders.reached;
    state.SetError(EvalOK, SourceDocPos());
    switch (command % 5) {
      case 0: CreateTask(&state, memberValue, operand); break;
      case 1: SendTask(&state, memberValue, operand); break;
      case 2: SendTaskResult(&state, taskValue, operand); break;
      case 3: TaskSetVariable(&state, taskValue, operand); break;
      default: TaskGetVariable(&state, taskValue, GameValue(RString("_where"))); break;
    }
    // A refused operand reaches nothing.
    if (state.GetLastErrorCode() != EvalOK) Check(orders.reached == before);
    orders.operand = nullptr;
  }
  state.SetError(EvalOK, SourceDocPos());
  InstallScriptAITasks(previousTasks);
  InstallScriptTeamMembers(previousMembers);
  return 0;
}
