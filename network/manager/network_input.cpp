#include "network/manager/network_input.h"

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"

namespace {

template <class Map>
const typename Map::mapped_type* Find(const Map& map, const typename Map::key_type& key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

// The change list of `current` against `previous`: keys that went away
// come back as 0, entries that kept their value go.
template <class Map>
Map ChangesOf(const Map& current, const Map& previous) {
  Map changes = current;
  for (const auto& [key, value] : previous) {
    const auto found = current.find(key);
    if (found == current.end()) {
      changes[key] = typename Map::mapped_type{};
    } else if (found->second == value) {
      changes.erase(key);
    }
  }
  return changes;
}

// The step the entity's clock has reached `nowMs` since it stood at
// `originStep` at `originMs`, plus `extraSteps`.
int32_t StepOfClock(int32_t originStep, uint64_t originMs, uint64_t nowMs, float stepSeconds,
                    double extraSteps) {
  const double seconds = std::max(stepSeconds, 0.001f);
  const double elapsedSteps = static_cast<double>(nowMs - originMs) / 1000.0 / seconds;
  const double step = static_cast<double>(originStep) + elapsedSteps + extraSteps;
  return step >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(step);
}

uint32_t KeyedId(const InputRecord::Key& key) {
  return (static_cast<uint32_t>(key.first) << 8) | key.second;
}

InputRecord::Key KeyOf(uint32_t id) {
  return {static_cast<int32_t>(id >> 8), static_cast<uint8_t>(id & 0xFF)};
}

}  // namespace

// ---- records ----

int32_t InputRecord::Flags() const {
  int32_t flags = 0;
  if (!analog.empty()) flags |= kAnalogFlag;
  if (!keyed.empty()) flags |= kKeyedFlag;
  if (!digital.empty()) flags |= kDigitalFlag;
  if (!quantized.empty()) flags |= kQuantizedFlag;
  if (actionPresent) flags |= kActionFlag;
  return flags;
}

bool InputRecord::SameInput(const InputRecord& other) const {
  return analog == other.analog && keyed == other.keyed && digital == other.digital &&
         quantized == other.quantized && actionPresent == other.actionPresent;
}

void InputRecord::Clear() {
  analog.clear();
  keyed.clear();
  digital.clear();
  quantized.clear();
  actionPresent = false;
  action = InputAction{};
}

NetworkInputMessageData EncodeInputBatch(const InputBatch& batch) {
  NetworkInputMessageData data;
  data.header = batch.step;
  for (const InputRecord& record : batch.records) {
    NetworkInputEntry entry;
    entry.id = static_cast<uint32_t>(record.time);
    entry.flags = static_cast<uint32_t>(record.Flags());
    for (const auto& [action, value] : record.analog)
      entry.axes.Add({static_cast<uint32_t>(action), value});
    for (const auto& [key, value] : record.keyed)
      entry.buttonPairs.Add({KeyedId(key), value != 0, false});
    for (const auto& [action, value] : record.digital)
      entry.buttons.Add({static_cast<uint32_t>(action), value != 0});
    for (const auto& [action, value] : record.quantized)
      entry.secondAxes.Add({static_cast<uint32_t>(action), value});
    if (record.actionPresent) {
      entry.hasTarget = true;
      entry.target.value = static_cast<uint32_t>(record.action.type);
      entry.target.ref = record.action.target.ToRef();
      for (const uint8_t byte : record.action.params) entry.target.data.Add(byte);
    }
    data.entries.Add(std::move(entry));
  }
  return data;
}

InputBatch DecodeInputBatch(const NetworkInputMessageData& data, size_t limit, size_t& cut) {
  InputBatch batch;
  batch.step = data.header;
  const size_t count = static_cast<size_t>(data.entries.Size());
  cut = count > limit ? count - limit : 0;
  batch.records.reserve(std::min(count, limit));
  for (size_t i = 0; i < count && i < limit; ++i) {
    const NetworkInputEntry& entry = data.entries[static_cast<int>(i)];
    InputRecord record;
    record.time = static_cast<int32_t>(entry.id);
    if ((entry.flags & NetworkInputEntry::kAxes) != 0) {
      std::vector<std::pair<int32_t, float>> values;
      for (const NetworkInputAxis& axis : entry.axes)
        values.emplace_back(static_cast<int32_t>(axis.id), axis.value);
      record.analog.AssignUnsorted(std::move(values));
    }
    if ((entry.flags & NetworkInputEntry::kButtonPairs) != 0) {
      std::vector<std::pair<InputRecord::Key, uint8_t>> values;
      for (const NetworkInputButtonPair& pair : entry.buttonPairs)
        values.emplace_back(KeyOf(pair.id), pair.first ? 1 : 0);
      record.keyed.AssignUnsorted(std::move(values));
    }
    if ((entry.flags & NetworkInputEntry::kButtons) != 0) {
      std::vector<std::pair<int32_t, uint8_t>> values;
      for (const NetworkInputButton& button : entry.buttons)
        values.emplace_back(static_cast<int32_t>(button.id), button.pressed ? 1 : 0);
      record.digital.AssignUnsorted(std::move(values));
    }
    if ((entry.flags & NetworkInputEntry::kSecondAxes) != 0) {
      std::vector<std::pair<int32_t, float>> values;
      for (const NetworkInputAxis& axis : entry.secondAxes)
        values.emplace_back(static_cast<int32_t>(axis.id), axis.value);
      record.quantized.AssignUnsorted(std::move(values));
    }
    if ((entry.flags & NetworkInputEntry::kTarget) != 0 && entry.hasTarget) {
      record.actionPresent = true;
      record.action.type = static_cast<int32_t>(entry.target.value);
      record.action.target = NetworkId(entry.target.ref);
      record.action.params.assign(entry.target.data.begin(), entry.target.data.end());
    }
    batch.records.push_back(std::move(record));
  }
  return batch;
}

bool InputCursor::SameAs(const InputCursor& other) const {
  if (object != other.object || surface != other.surface ||
      componentIndex != other.componentIndex) {
    return false;
  }
  const float dx = position.x - other.position.x;
  const float dy = position.y - other.position.y;
  const float dz = position.z - other.position.z;
  return dx * dx + dy * dy + dz * dz <= 0.0025f;
}

// ---- the client's recording ----

float NetworkInputLocal::Analog(int32_t action) {
  const float answer = real_->Analog(action);
  if (answer > 0.0f) current_.analog.emplace(action, answer);
  return answer;
}

uint8_t NetworkInputLocal::Keyed(int32_t action, uint8_t variant) {
  const uint8_t answer = real_->Keyed(action, variant);
  const InputRecord::Key key{action, variant};
  if (answer != 0) {
    current_.keyed.emplace(key, answer);
  } else if (auto found = current_.keyed.find(key); found != current_.keyed.end()) {
    found->second = 0;
  }
  return answer;
}

uint8_t NetworkInputLocal::Digital(int32_t action) {
  const uint8_t answer = real_->Digital(action);
  if (answer != 0) current_.digital.emplace(action, answer);
  return answer;
}

float NetworkInputLocal::QuantizedAnalog(int32_t action) {
  const float answer = real_->QuantizedAnalog(action);
  // The game simulates with the value the server will see.
  const auto quantized = static_cast<int16_t>(std::nearbyint(answer * 256.0f));
  const float value = static_cast<float>(quantized) / 256.0f;
  if (std::fabs(answer) > 0.000001f) current_.quantized.emplace(action, value);
  return value;
}

void NetworkInputLocal::SetAction(const InputAction& action) {
  current_.actionPresent = true;
  current_.action = action;
}

void NetworkInputLocal::Reset() {
  current_.Clear();
  previous_.Clear();
  tail_.store(head_.load());
}

void NetworkInputLocal::Acknowledge(int32_t step) {
  // A step beyond the last one sent belongs to an earlier numbering (a late
  // state of the entity before a reset): it would drop input never replayed.
  if (step > current_.time + 1) return;
  while (tail_.load() != head_.load() && ring_[tail_.load() % kRingSize].time < step) {
    tail_.fetch_add(1);
  }
}

void NetworkInputLocal::Queue() {
  if (current_.SameInput(previous_)) return;
  if (Held() >= kRingHeld) tail_.fetch_add(1);
  InputRecord& slot = ring_[head_.load() % kRingSize];
  slot.time = current_.time;
  slot.analog = ChangesOf(current_.analog, previous_.analog);
  slot.keyed = ChangesOf(current_.keyed, previous_.keyed);
  slot.digital = ChangesOf(current_.digital, previous_.digital);
  slot.quantized = ChangesOf(current_.quantized, previous_.quantized);
  slot.actionPresent = current_.actionPresent;
  slot.action = current_.action;
  head_.fetch_add(1);
  previous_ = current_;
  // A queued action is spent: the next one, even the same again, is new
  // input (compared as still present, it would never be queued).
  previous_.actionPresent = false;
}

InputBatch NetworkInputLocal::BuildBatch(int32_t step) {
  current_.time = step;
  InputBatch batch;
  batch.step = step;
  Queue();
  // An action is sent once.
  current_.actionPresent = false;
  for (uint32_t at = tail_.load();
       at != head_.load() && batch.records.size() < kMaxRecordsPerMessage; ++at) {
    InputRecord copy = ring_[at % kRingSize];
    copy.time = step - copy.time;
    batch.records.push_back(std::move(copy));
  }
  return batch;
}

// ---- the server's replay ----

float NetworkInputRemote::Analog(int32_t action) {
  const float* value = Find(current_.analog, action);
  return value != nullptr ? *value : 0.0f;
}

uint8_t NetworkInputRemote::Keyed(int32_t action, uint8_t variant) {
  const uint8_t* value = Find(current_.keyed, InputRecord::Key{action, variant});
  return value != nullptr ? *value : 0;
}

uint8_t NetworkInputRemote::Digital(int32_t action) {
  const uint8_t* value = Find(current_.digital, action);
  return value != nullptr ? *value : 0;
}

float NetworkInputRemote::QuantizedAnalog(int32_t action) {
  const float* value = Find(current_.quantized, action);
  return value != nullptr ? *value : 0.0f;
}

void NetworkInputRemote::Receive(InputBatch batch) {
  batchStep_ = std::max(batch.step, 0);
  records_ = std::move(batch.records);
  replayIndex_ = 0;
  const InputRecord* before = &current_;
  for (InputRecord& record : records_) {
    // A step before the game's first counts as that first step.
    record.time = static_cast<int32_t>(
        std::max<int64_t>(int64_t{batchStep_} - static_cast<int64_t>(record.time), 0));
    record.analog.RebuildOver(before->analog);
    record.keyed.RebuildOver(before->keyed);
    record.digital.RebuildOver(before->digital);
    record.quantized.RebuildOver(before->quantized);
    before = &record;
  }
}

void NetworkInputRemote::Reset() {
  replayIndex_ = -1;
  vehicleActionStep_.reset();
  current_.Clear();
  records_.clear();
  clockEntity_ = nullptr;
  lastSteppedStep_ = -1;
  lastPerson_ = nullptr;
  receivedStep_.reset();
}

bool NetworkInputRemote::NextInput() {
  if (replayIndex_ < 0 || static_cast<size_t>(replayIndex_) >= records_.size()) return false;
  currentStep_ = records_[static_cast<size_t>(replayIndex_)].time;
  return true;
}

void NetworkInputRemote::StepInput(int32_t lastProcessedStep) {
  const InputRecord& record = records_[static_cast<size_t>(replayIndex_)];
  if (lastProcessedStep < record.time) current_ = record;
  ++replayIndex_;
}

void NetworkInputRemote::ProcessAction(IInputSteppable& world, SteppedEntity& actor, int32_t player,
                                       int32_t step, InputReplayCounts& counts, uint64_t nowMs) {
  if (!current_.actionPresent) return;
  if (step < actor.StepCounter()) return;
  current_.actionPresent = false;
  const InputAction& action = current_.action;
  if (!action.target.IsNull() && !world.Exists(action.target)) return;
  const bool taken = vehicleActionStep_ == step;
  switch (actor.StartAction(player, action, taken)) {
    case ActionStart::kVehiclePerformed:
      vehicleActionStep_ = step;
      break;
    case ActionStart::kVehicleRefused:
      ++counts.vehicleRefused;
      if (!vehicleRefusalReportedMs_ || nowMs - *vehicleRefusalReportedMs_ >= kVehicleRefusalReportMs) {
        vehicleRefusalReportedMs_ = nowMs;
        LstF("vehicle action refused: action %d of player %d on %s at step %d%s", action.type, player,
             action.target.ToString().c_str(), step, taken ? " (one vehicle action per step)" : "");
      }
      break;
    case ActionStart::kRefused:
      ++counts.actionRefused;
      break;
    case ActionStart::kPerformed:
      break;
  }
}

void NetworkInputRemote::SetCursor(const InputCursor& cursor) {
  cursor_ = cursor;
  cursorChanged_ = true;
}

int32_t NetworkInputRemote::AllowedStep(SteppedEntity& entity, const SteppedEntity& person,
                                        uint64_t nowMs, int32_t claimed) {
  if (clockEntity_ != &entity) {
    clockEntity_ = &entity;
    // The same person's steps go on where they were: a vehicle's own
    // counter (-1, or left by its last driver) would replay his input far
    // behind the steps he sends, or ignore it until he caught up. A new
    // person's steps are numbered afresh by his client.
    if (lastPerson_ == &person && lastSteppedStep_ >= 0) entity.ContinueStepCountingAt(lastSteppedStep_);
    // An entity whose counter is not set yet cannot jump, so the first
    // claim may stand as the start of its clock.
    clockOriginStep_ = entity.StepCounter() >= 0 ? entity.StepCounter() : claimed;
    clockOriginMs_ = nowMs;
  }
  return StepOfClock(clockOriginStep_, clockOriginMs_, nowMs, entity.FixedStepSeconds(),
                     kClockSlackSteps);
}

SteppedEntity* NetworkInputRemote::SteppedBy(IInputSteppable& world, int32_t player) {
  SteppedEntity* const person = world.PersonOf(player);
  SteppedEntity* const controlled = world.ControlledBy(player);
  if (person == nullptr || controlled == nullptr) return nullptr;
  return controlled->IsSteppedByPlayer(player) ? controlled : person;
}

std::optional<int64_t> NetworkInputRemote::ClockBound(IInputSteppable& world, int32_t player,
                                                      uint64_t nowMs) const {
  SteppedEntity* const stepped = SteppedBy(world, player);
  if (stepped == nullptr) return std::nullopt;
  int32_t originStep = 0;
  uint64_t originMs = nowMs;
  // Where the replay's clock stands, or where the next replay starts it.
  if (clockEntity_ == stepped) {
    originStep = clockOriginStep_;
    originMs = clockOriginMs_;
  } else if (lastPerson_ == world.PersonOf(player) && lastSteppedStep_ >= 0) {
    originStep = lastSteppedStep_;
  } else if (stepped->StepCounter() >= 0) {
    originStep = stepped->StepCounter();
  } else {
    return std::nullopt;
  }
  const float stepSeconds = std::max(stepped->FixedStepSeconds(), 0.001f);
  const double farSteps =
      static_cast<double>(kFarAheadMs) / 1000.0 / static_cast<double>(stepSeconds);
  return StepOfClock(originStep, originMs, nowMs, stepSeconds, kClockSlackSteps + farSteps);
}

bool NetworkInputRemote::IsFarAhead(IInputSteppable& world, int32_t player, uint64_t nowMs,
                                    const InputBatch& batch) {
  // An age is a count of steps back; one below zero names a step after the
  // batch's own.
  int64_t newest = batch.step;
  for (const InputRecord& record : batch.records)
    newest = std::max(newest, int64_t{batch.step} - int64_t{record.time});
  const std::optional<int64_t> bound = ClockBound(world, player, nowMs);
  const double paceSteps = static_cast<double>(kFarAheadMs) / 1000.0 / kShortestStepSeconds;
  const bool offPace =
      !receivedStep_ || static_cast<double>(newest) > static_cast<double>(*receivedStep_) +
                                                          static_cast<double>(nowMs - receivedMs_) /
                                                              1000.0 / kShortestStepSeconds +
                                                          paceSteps;
  if (bound && newest > *bound && offPace) return true;
  receivedStep_ = newest;
  receivedMs_ = nowMs;
  return false;
}

InputReplayCounts NetworkInputRemote::Replay(IInputSteppable& world, int32_t player,
                                             uint64_t nowMs, int32_t viewLagMs) {
  InputReplayCounts counts;
  SteppedEntity* const person = world.PersonOf(player);
  SteppedEntity* const controlled = world.ControlledBy(player);
  if (person == nullptr || controlled == nullptr || replayIndex_ < 0) return counts;
  SteppedEntity& stepped = *SteppedBy(world, player);
  const bool riding = &stepped != controlled;

  // A message cannot advance the entity faster than the server's clock.
  const int32_t allowed = AllowedStep(stepped, *person, nowMs, batchStep_);
  if (batchStep_ > allowed) {
    batchStep_ = allowed;
    ++counts.clamped;
  }
  // A record beyond the bound waits: squeezed into an earlier step it would
  // replace the state of the record before it (whose one-step presses were
  // then never seen) and come back, resent until the step it names is
  // confirmed, to be replayed a second time. The client repeats every
  // unconfirmed record, so it is replayed at its own step in a later batch.
  for (const InputRecord& record : records_) {
    if (record.time > batchStep_) ++counts.clamped;
  }

  const StepViewLag lag{batchStep_, viewLagMs,
                        static_cast<double>(std::max(stepped.FixedStepSeconds(), 0.001f)) * 1000.0, kMaxViewLagMs};
  const auto advance = [&](int32_t step) {
    if (riding) {
      CountToStep(stepped, step, player);
    } else {
      SimulateToStep(stepped, step, player, &lag);
    }
  };
  // Nothing is replayed past the batch's own step (clamped to the bound
  // above): a record naming a later step tells of input the client has
  // not given yet.
  while (NextInput() && currentStep_ <= batchStep_) {
    advance(currentStep_ - 1);
    StepInput(stepped.StepCounter());
    // A riding person's actions go to the vehicle it sits in.
    ProcessAction(world, riding ? *controlled : stepped, player, currentStep_ - 1, counts, nowMs);
    if (riding && stepped.StepCounter() == -1) break;
  }
  currentStep_ = batchStep_;
  advance(batchStep_);
  // Steps outside the replay (the entity's own) are seen now.
  stepped.SetInputViewLagMs(0);
  lastSteppedStep_ = stepped.StepCounter();
  lastPerson_ = person;
  return counts;
}

// ---- the cursor's actions ----

bool NetworkCursorOutput::SetActions(IInputSteppable& world, int32_t player,
                                     NetworkInputRemote& input) {
  if (!input.CursorChanged()) return false;
  previousMy_ = std::move(myActions_);
  previousTarget_ = std::move(targetActions_);
  myActions_.clear();
  targetActions_.clear();
  input.ClearCursorChanged();

  const NetworkId person = world.PersonId(player);
  const NetworkId controlled = world.ControlledId(player);
  if (!person.IsNull() && !controlled.IsNull()) {
    world.ListActions(player, controlled, myActions_);
    if (person != controlled) world.ListActions(player, person, myActions_);
    const NetworkId hands = world.HandsItem(player);
    if (!hands.IsNull()) world.ListActions(player, hands, myActions_);

    const InputCursor& cursor = input.Cursor();
    const bool target = !cursor.object.IsNull() && world.Exists(cursor.object);
    if (!target) {
      const std::optional<Vector3> at = world.PersonPosition(player);
      if (!cursor.surface.empty() && !world.InVehicle(player) && at) {
        const float dx = cursor.position.x - at->x;
        const float dz = cursor.position.z - at->z;
        if (dx * dx + dz * dz <= kSurfaceReach * kSurfaceReach)
          world.SurfaceActions(player, cursor.surface, cursor.position, targetActions_);
      }
    } else if (cursor.object != controlled && cursor.object != person) {
      world.ListActions(player, cursor.object, targetActions_);
    }
  }
  return myActions_ != previousMy_ || targetActions_ != previousTarget_;
}
