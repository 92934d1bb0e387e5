/*
 * Reads the events of compiled node templates and decides when they fire. Create makes an event of
 * a kind, and Load reads the base fields before the kind's own and refuses slot numbers out of
 * range. At run time Check tests one time step while TryFire skips the timing, and both end in the
 * kind's Fire. A table of random draws and a pair of creation counters are shared by the whole
 * program.
 */
#include "animation/compiled/anim_event.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "core/random/random_generator.h"

namespace zrn {
namespace anim_event {

std::atomic<uint64_t> gCreated[2];

// trunc(a / b) without an out-of-range conversion.
int64_t Cycles(float a, float b) {
  // Dividing by zero gives an infinity or NaN here, so the result is sorted before the cast: NaN
  // becomes 0 and huge values saturate. The 9.0e18 limits lie just inside the int64 range.
  // Cycles(7.5, 2) is trunc(3.75) = 3.
  const double cycles = std::trunc(static_cast<double>(a) / static_cast<double>(b));
  if (!(cycles == cycles)) return 0;
  if (cycles > 9.0e18) return INT64_MAX;
  if (cycles < -9.0e18) return INT64_MIN;
  return static_cast<int64_t>(cycles);
}

bool SlotInRange(int32_t slot, size_t count) {
  return slot >= 0 && static_cast<size_t>(slot) < count;
}

}  // namespace anim_event

// The static is filled on the first call and then stays fixed, so a given index yields the same
// draw for the rest of the run.
const std::array<float, 32>& AnimEventRandomTable() {
  static const std::array<float, 32> table = [] {
    std::array<float, 32> draws{};
    for (float& draw : draws) draw = RandomFloat();
    return draws;
  }();
  return table;
}

uint64_t AnimEventCreatedCount(uint32_t kind) {
  return kind < 2 ? anim_event::gCreated[kind].load() : 0;
}

std::unique_ptr<AnimEvent> AnimEvent::Create(uint32_t kind) {
  std::unique_ptr<AnimEvent> event;
  if (kind == kAnimSetVariableEvent) event = std::make_unique<AnimSetVariableEvent>();
  if (kind == kAnimFuncEvent) event = std::make_unique<AnimFuncEvent>();
  // An event exists only for kinds 0 and 1, which keeps this index inside the two counters.
  if (event != nullptr) anim_event::gCreated[kind].fetch_add(1);
  return event;
}

bool AnimEvent::Load(AnimBlockReader& reader, const AnimLoadContext& context) {
  // Once a read fails, the short circuit skips the later ones. Fields an older version lacks keep
  // their defaults: no random moment, probability 1 and no condition.
  bool read = reader.ReadValue(time) && reader.ReadValue(timing);
  if (context.version >= 23) {
    uint8_t flag = 0;
    read = read && reader.ReadValue(flag) && reader.ReadValue(timeMaximum);
    random = flag != 0;
  }
  if (context.version >= 26) read = read && reader.ReadValue(probability);
  if (context.version >= 28) read = read && reader.ReadValue(condition);
  // -1 means no condition; other negative numbers are refused. The slot may name a variable or an
  // expression, as the whole definition list is allowed.
  return read && (condition == -1 || anim_event::SlotInRange(condition, context.definitions.size()));
}

// The generator is drawn from only for a probability between 0 and 1, so certain and impossible
// events leave its sequence alone.
bool AnimEvent::Passes(AnimGraphContext& graph) const {
  if (condition >= 0 && !AnimReadBool(graph, condition)) return false;
  if (probability >= 1.0f) return true;
  if (!(probability > 0.0f)) return false;
  return graph.Random() <= probability;
}

void AnimEvent::Check(float previousTime, float currentTime, float length, float previousTotal,
                      float currentTotal, uint32_t seed, AnimGraphContext& graph) const {
  if (condition >= 0 && !AnimReadBool(graph, condition)) return;
  float moment = time;
  if (random) {
    // The draw changes once per completed cycle and differs by instance.
    const int64_t cycle = length > 0.0f ? anim_event::Cycles(currentTotal, length) : 0;
    // The mask wraps the sum into the 32 entries: seed 30 in cycle 3 gives 33, hence entry 1.
    const uint64_t index = static_cast<uint64_t>(seed) + static_cast<uint64_t>(cycle);
    moment = time + (timeMaximum - time) * AnimEventRandomTable()[index & 31];
  }
  // Turns the moment into seconds of local time, except for mode 3, where it stays a period. With
  // a length of 2, a fraction of 0.25 becomes 0.5, and 0.5 before the end becomes 1.5.
  switch (timing) {
    case 0:
      moment *= length;
      break;
    case 1:
    case 3:
      break;
    case 2:
      moment = length - moment;
      break;
    default:
      moment = 0.0f;
  }
  bool due = false;
  if (timing == 3) {
    // Compares completed periods of the running totals. With a period of 0.5, a step from 0.9 to
    // 1.1 goes from 1 to 2 and fires; a step over several periods still fires once. A zero period
    // never fires.
    due = moment != 0.0f && anim_event::Cycles(currentTotal, moment) != anim_event::Cycles(previousTotal, moment);
  } else {
    // The interval is half open: a moment equal to currentTime waits for the step that starts
    // there, so adjoining steps do not fire it twice.
    due = previousTime <= moment && moment < currentTime;
  }
  if (!due) return;
  if (probability < 1.0f && !(probability > 0.0f && graph.Random() <= probability)) return;
  Fire(graph);
}

void AnimEvent::TryFire(AnimGraphContext& graph) const {
  if (Passes(graph)) Fire(graph);
}

bool AnimFuncEvent::Load(AnimBlockReader& reader, const AnimLoadContext& context) {
  if (!AnimEvent::Load(reader, context)) return false;
  uint32_t nameHash = 0;
  uint32_t count = 0;
  if (!reader.ReadValue(nameHash) || !reader.ReadValue(count)) return false;
  // Bounds the count by the bytes left before resize, so a damaged count cannot ask for a huge
  // allocation.
  if (count > reader.Remaining() / sizeof(int32_t)) return false;
  arguments.resize(count);
  std::vector<AnimValueType> types;
  types.reserve(count);
  for (int32_t& argument : arguments) {
    if (!reader.ReadValue(argument) || !anim_event::SlotInRange(argument, context.definitions.size())) return false;
    types.push_back(context.definitions[static_cast<size_t>(argument)].type);
  }
  // The key depends on argument types in order, so the game must register its handler with the
  // same types to be found.
  key = AnimFunctionKey(nameHash, types);
  return true;
}

void AnimFuncEvent::Fire(AnimGraphContext& graph) const {
  // Without a registered handler the event does nothing. The handler receives slot numbers, not
  // values, and reads them through the graph.
  if (AnimFunctionHandler* const handler = graph.Functions().Find(key)) handler->Call(graph, arguments);
}

bool AnimSetVariableEvent::Load(AnimBlockReader& reader, const AnimLoadContext& context) {
  // The target must be a variable, whereas the source may be any definition, including an
  // expression.
  return AnimEvent::Load(reader, context) && reader.ReadValue(variable) && reader.ReadValue(source) &&
         anim_event::SlotInRange(variable, context.variableCount) &&
         anim_event::SlotInRange(source, context.definitions.size());
}

void AnimSetVariableEvent::Fire(AnimGraphContext& graph) const {
  const AnimGraphValue* const value = AnimReadValue(graph, source);
  AnimGraphVars& values = graph.Values();
  if (value != nullptr && variable >= 0 && static_cast<size_t>(variable) < graph.VariableCount() &&
      static_cast<size_t>(variable) < values.Count()) {
    AnimGraphValue& target = values[static_cast<size_t>(variable)];
    if (!target.pinned) {
      // Copies the bits with no conversion, so source and target need the same type to keep the
      // meaning.
      std::memcpy(target.raw, value->raw, sizeof target.raw);
      // Age 2 lets an auto-reset variable survive the next Update, which halves it to 1; the one
      // after clears it.
      target.age = 2;
    }
  }
  graph.RaiseStamp();
}

}  // namespace zrn
