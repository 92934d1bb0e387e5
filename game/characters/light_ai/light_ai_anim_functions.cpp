/*
 * Routes the calls an animation graph makes by key to the character's virtual methods. The row
 * number ties the parts together: the constructor makes one handler per row, RegisterInto enters
 * it in the graph's table under the key built from that row's name and argument count, and the
 * handler's Call switches on the same number. Arguments arrive as slot numbers, whose values are
 * read from the graph during the call.
 */
#include "game/characters/light_ai/light_ai_anim_functions.h"

#include <span>

#include "animation/compiled/anim_expr_eval.h"
#include "core/name_hash_crc.h"

namespace light_ai_anim_functions {
namespace {

struct FunctionRow {
  const char* name;
  int32_t argumentCount;
};

// The order is shared with the switch in LightAIFunctionHandler::Call: moving a row without its
// case would send one function's arguments to another method.
constexpr FunctionRow kLightAIFunctionRows[LightAIAnimFunctions::kFunctionCount] = {
    {"OnDeath", 0},          {"AddDamageSphere", 3}, {"AddDamageSphereWithAmmo", 4}, {"AddNoise", 2},
    {"AIAnimationEvent", 1}, {"PlaySound", 1},       {"Step", 2},                    {"OnMoveAnimChange", 1},
};

// A call's arguments by position; a slot the call lacks reads 0.
class CallArguments {
 public:
  CallArguments(zrn::AnimGraphContext& graph, std::span<const int32_t> slots) : graph_(graph), slots_(slots) {}
  float Float(size_t i) const { return i < slots_.size() ? zrn::AnimReadFloat(graph_, slots_[i]) : 0.0f; }
  uint32_t Name(size_t i) const {
    // A hash with its top bit set reads as a negative int; the cast gives back the same 32 bits.
    return i < slots_.size() ? static_cast<uint32_t>(zrn::AnimReadInt(graph_, slots_[i])) : 0u;
  }

 private:
  zrn::AnimGraphContext& graph_;
  std::span<const int32_t> slots_;
};

class LightAIFunctionHandler final : public zrn::AnimFunctionHandler {
 public:
  LightAIFunctionHandler(LightAIAnimFunctionTarget& target, size_t row) : target_(target), row_(row) {}

  void Call(zrn::AnimGraphContext& graph, std::span<const int32_t> slots) override {
    const CallArguments a(graph, slots);
    switch (row_) {
      case 0: target_.OnDeath(); break;
      case 1: target_.AddDamageSphere(a.Float(0), a.Float(1), a.Name(2)); break;
      case 2: target_.AddDamageSphereWithAmmo(a.Float(0), a.Float(1), a.Name(2), a.Name(3)); break;
      case 3: target_.AddNoise(a.Name(0), a.Name(1)); break;
      case 4: target_.AIAnimationEvent(a.Name(0)); break;
      case 5: target_.PlaySound(a.Name(0)); break;
      case 6: target_.Step(a.Name(0), a.Name(1)); break;
      // Takes row 7; a row added without a case of its own would land here too.
      default: target_.OnMoveAnimChange(a.Name(0)); break;
    }
  }

 private:
  LightAIAnimFunctionTarget& target_;
  size_t row_;
};

}  // namespace
}  // namespace light_ai_anim_functions

uint32_t LightAIAnimFunctionKey(const char* name, int32_t argumentCount) {
  static constexpr uint32_t kOffsets[] = {0u, 3u, 15u, 58u, 250u};
  // AddDamageSphere with 3 arguments gets its hash plus 58; a count outside 0 to 4 gets offset 0,
  // the same as no arguments.
  const uint32_t offset = argumentCount >= 0 && argumentCount <= 4 ? kOffsets[argumentCount] : 0u;
  // Wrapping addition, as the graph's keys.
  return CalcNameHash(name) + offset;
}

LightAIAnimFunctions::LightAIAnimFunctions(LightAIAnimFunctionTarget& target) {
  for (size_t row = 0; row < kFunctionCount; ++row) {
    handlers_[row] = std::make_unique<light_ai_anim_functions::LightAIFunctionHandler>(target, row);
  }
}

LightAIAnimFunctions::~LightAIAnimFunctions() = default;

int32_t LightAIAnimFunctions::RegisterInto(zrn::AnimFunctionTable& table) {
  int32_t registered = 0;
  for (size_t row = 0; row < kFunctionCount; ++row) {
    const light_ai_anim_functions::FunctionRow& function = light_ai_anim_functions::kLightAIFunctionRows[row];
    if (table.Register(LightAIAnimFunctionKey(function.name, function.argumentCount), handlers_[row].get())) {
      ++registered;
    }
  }
  return registered;
}
