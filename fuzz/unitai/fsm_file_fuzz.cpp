// Reads arbitrary text as a state-machine file. A description is either
// refused whole (no states, no initial state) or holds only what its
// machines can run: states and links within the bounds, every link leading
// to a state or, for a final state's one link, to the end, links ordered
// by descending priority, an initial state among the states. Nothing the
// text holds may reach the fatal funnel.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "unitai/fsm/fsm_scripted_type.h"

namespace fsm_file_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Levels up to 3 are warnings (a misused configuration member is one);
// anything above ends the server.
class NoFatalErrors final : public AppFrameFunctions {
 public:
  void ErrorMessage(const char*, va_list) override { std::abort(); }
  void ErrorMessageLevel(int level, const char*, va_list) override {
    if (level > 3) std::abort();
  }
};

void CheckDescription(const FSMScriptedType& type) {
  const auto& states = type.States();
  const auto count = static_cast<int32_t>(states.size());
  if (type.LoadFailed()) {
    Check(states.empty());
    Check(type.InitialState() == FSMScriptedType::kNoState);
    return;
  }
  Check(count <= FSMScriptedType::kMaxStates);
  Check(count == 0 ? type.InitialState() == FSMScriptedType::kNoState
                   : type.InitialState() >= 0 && type.InitialState() < count);
  for (const FSMScriptedState& state : states) {
    Check(state.className.GetLength() <= FSMScriptedType::kMaxStateNameBytes);
    Check(state.links.size() <= static_cast<size_t>(FSMScriptedType::kMaxLinksPerState));
    if (state.final) Check(state.links.size() == 1 && state.links[0].target == FSMScriptedType::kNoState);
    Check(state.plan.size() == state.links.size());
    for (size_t i = 0; i < state.links.size(); ++i) {
      const FSMScriptedLink& link = state.links[i];
      const FSMScriptedLinkStep& step = state.plan[i];
      Check(step.target == link.target);
      Check(step.runsPrecondition == link.precondition.runs && step.runsAction == link.action.runs);
      Check((step.condition == FSMScriptedLinkStep::Condition::kHolds) == link.condition.emptyText);
      if (!state.final) Check(link.target >= 0 && link.target < count);
      if (i > 0) Check(!(state.links[i - 1].priority < link.priority));
    }
  }
}

}  // namespace

}  // namespace fsm_file_fuzz

extern "C" int VORN_FUZZ_ENTRY(fsm_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace fsm_file_fuzz;
  NoFatalErrors funnels;
  AppFrameFunctions* const previous = InstallFrameFunctions(&funnels);
  {
    const Ref<FSMScriptedType> type = FSMScriptedType::FromText(
        RString("fuzz.fsm"), std::string_view(reinterpret_cast<const char*>(data), size));
    Check(type->Loaded());
    CheckDescription(*type);
  }
  InstallFrameFunctions(previous);
  return 0;
}
