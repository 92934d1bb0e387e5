#pragma once
// A player's networked input: the client records, per step of the entity
// it controls, what the game asked of the input system and what it
// answered, and sends the changed records until the server confirms them;
// the server rebuilds full states from the changes and replays them step by
// step on the entity the player steps.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <optional>
#include <vector>

#include "core/math/vector3.h"
#include "network/formats/network_value_types.h"
#include "network/manager/input_map.h"
#include "network/manager/input_steppable.h"
#include "network/messages/network_id.h"

// The queries of the input system, by action id.
class InputInterface {
 public:
  virtual ~InputInterface() = default;
  virtual float Analog(int32_t action) = 0;
  virtual uint8_t Keyed(int32_t action, uint8_t variant) = 0;
  virtual uint8_t Digital(int32_t action) = 0;
  virtual float QuantizedAnalog(int32_t action) = 0;
};

// One step of a player's input.
struct InputRecord {
  static constexpr int32_t kAnalogFlag = 1;
  static constexpr int32_t kKeyedFlag = 2;
  static constexpr int32_t kDigitalFlag = 4;
  static constexpr int32_t kQuantizedFlag = 8;
  static constexpr int32_t kActionFlag = 16;

  using Key = std::pair<int32_t, uint8_t>;

  int32_t time = 0;
  InputMap<int32_t, float> analog;
  InputMap<Key, uint8_t> keyed;
  InputMap<int32_t, uint8_t> digital;
  InputMap<int32_t, float> quantized;
  bool actionPresent = false;
  InputAction action;

  int32_t Flags() const;
  // The same maps and the same action presence.
  bool SameInput(const InputRecord& other) const;
  void Clear();
};

// The record list a message carries, and the reading of it.
struct InputBatch {
  int32_t step = 0;
  std::vector<InputRecord> records;
};
NetworkInputMessageData EncodeInputBatch(const InputBatch& batch);
// Records past `limit` are cut; `cut` tells how many were.
InputBatch DecodeInputBatch(const NetworkInputMessageData& data, size_t limit, size_t& cut);

// The cursor a client reports: the object, surface, component and position
// it points at.
struct InputCursor {
  NetworkId object;
  std::string surface;
  int32_t componentIndex = -1;
  Vector3 position{0.0f, 0.0f, 0.0f};
  // Same object, surface (byte for byte), component and a position at most
  // 5 cm away.
  bool SameAs(const InputCursor& other) const;
};

// The client's side: records the real input of each step into a ring of
// changes and builds the messages.
class NetworkInputLocal final : public InputInterface {
 public:
  static constexpr uint32_t kRingSize = 1024;
  static constexpr uint32_t kRingHeld = 1022;
  static constexpr size_t kMaxRecordsPerMessage = 60;

  explicit NetworkInputLocal(InputInterface& real) : real_(&real) {}
  void SetReal(InputInterface& real) { real_ = &real; }

  float Analog(int32_t action) override;
  uint8_t Keyed(int32_t action, uint8_t variant) override;
  uint8_t Digital(int32_t action) override;
  float QuantizedAnalog(int32_t action) override;
  void SetAction(const InputAction& action);
  void ClearCurrent() { current_.Clear(); }
  void Reset();
  // Drops the ring's records older than the step.
  void Acknowledge(int32_t step);

  // Queues the current record's changes for step `step` and gives the
  // batch to send: the oldest unacknowledged records, at most 60, each
  // timed by its age in steps.
  InputBatch BuildBatch(int32_t step);
  size_t Held() const { return head_.load() - tail_.load(); }

 private:
  void Queue();

  InputInterface* real_;
  InputRecord current_;
  InputRecord previous_;
  std::array<InputRecord, kRingSize> ring_;
  std::atomic<uint32_t> head_{0};
  std::atomic<uint32_t> tail_{0};
};

// What the replay counted besides the steps it took.
struct InputReplayCounts {
  size_t clamped = 0;
  // Vehicle actions the vehicle did not offer, and those after the first
  // of an input step.
  size_t vehicleRefused = 0;
  // Other actions the server's check refused.
  size_t actionRefused = 0;
};

// The server's side, one per player: rebuilds and replays the received
// records and answers the input queries from the replayed state.
class NetworkInputRemote final : public InputInterface {
 public:
  // Steps a client may run ahead of the server's clock.
  static constexpr int32_t kClockSlackSteps = 4;
  // A batch naming a step this far beyond the server's clock is refused
  // at receipt, when it also leaps this far beyond the client's own pace:
  // its steps are made up, and replayed they would run its entity on from
  // a state it never had. A client merely stepping faster than its
  // entity (an entity whose step length changes, a client set to another
  // step) keeps its pace and is clamped to the clock instead.
  static constexpr int32_t kFarAheadMs = 1000;
  // The shortest step a client's entity has: the client's pace is bounded
  // by it.
  static constexpr double kShortestStepSeconds = 1.0 / 240.0;
  // A player's refused vehicle actions are reported once in this period.
  static constexpr uint64_t kVehicleRefusalReportMs = 60000;

  float Analog(int32_t action) override;
  uint8_t Keyed(int32_t action, uint8_t variant) override;
  uint8_t Digital(int32_t action) override;
  float QuantizedAnalog(int32_t action) override;

  // Takes a received batch: each record's age becomes its step and the
  // records become complete states.
  void Receive(InputBatch batch);
  // Whether the batch names a step (its own or one of its records') more
  // than kFarAheadMs beyond the step the player's entity may reach now and
  // more than kFarAheadMs of the shortest steps beyond the newest step of
  // the last batch taken (whose place a batch that is not far ahead takes).
  // Before the entity's clock runs (a new entity's first batch) nothing
  // is far ahead.
  bool IsFarAhead(IInputSteppable& world, int32_t player, uint64_t nowMs, const InputBatch& batch);
  // The furthest back a replayed step's view is placed (milliseconds).
  static constexpr int32_t kMaxViewLagMs = 1000;

  // Replays the received records on the player's entities; `nowMs` is
  // the server's clock, which bounds how far the player may step; records
  // past that bound are replayed from the batch that resends them. The
  // entity never goes past the batch's own step: a record newer than the
  // batch it came in is not replayed.
  // `viewLagMs` is how long before the batch's arrival the player saw the
  // world it gave the batch's newest step in; each older step was seen
  // that many steps earlier still.
  InputReplayCounts Replay(IInputSteppable& world, int32_t player, uint64_t nowMs, int32_t viewLagMs = 0);
  void Reset();

  bool NextInput();
  void StepInput(int32_t lastProcessedStep);
  // Starts the current record's action once; an action on a target the
  // world does not know is dropped unstarted. A refused vehicle action is
  // counted into `counts`, with one report line a minute at most.
  void ProcessAction(IInputSteppable& world, SteppedEntity& actor, int32_t player, int32_t step,
                     InputReplayCounts& counts, uint64_t nowMs);

  const InputRecord& Current() const { return current_; }
  const std::vector<InputRecord>& Records() const { return records_; }
  const InputCursor& Cursor() const { return cursor_; }
  Vector3 CursorPosition() const { return cursor_.position; }
  NetworkId CursorObject() const { return cursor_.object; }
  int32_t CursorComponent() const { return cursor_.componentIndex; }
  bool CursorChanged() const { return cursorChanged_; }
  void SetCursor(const InputCursor& cursor);
  void ClearCursorChanged() { cursorChanged_ = false; }
  void FlagForResend() { cursorChanged_ = true; }

 private:
  // The highest step the entity may reach now; the first replay on an
  // entity starts its clock. When the same person went on to step another
  // entity (got in as a vehicle's driver, or out), the clock goes on from
  // where his steps had got to.
  int32_t AllowedStep(SteppedEntity& entity, const SteppedEntity& person, uint64_t nowMs, int32_t claimed);
  // The entity the player's input steps now: the person when it rides in
  // a vehicle somebody else drives, else the entity it controls.
  static SteppedEntity* SteppedBy(IInputSteppable& world, int32_t player);
  // The step beyond which a batch is far ahead of the entity's clock;
  // none before the clock runs.
  std::optional<int64_t> ClockBound(IInputSteppable& world, int32_t player, uint64_t nowMs) const;

  InputRecord current_;
  int32_t batchStep_ = 0;
  int32_t currentStep_ = 0;
  std::vector<InputRecord> records_;
  int32_t replayIndex_ = -1;
  InputCursor cursor_;
  bool cursorChanged_ = true;
  const SteppedEntity* clockEntity_ = nullptr;
  int32_t clockOriginStep_ = 0;
  uint64_t clockOriginMs_ = 0;
  // The step counter the last replay left on the entity it stepped (-1
  // before any), and that replay's person.
  int32_t lastSteppedStep_ = -1;
  const SteppedEntity* lastPerson_ = nullptr;
  // The input step of the last vehicle action performed; none yet.
  std::optional<int32_t> vehicleActionStep_;
  std::optional<uint64_t> vehicleRefusalReportedMs_;
  // The newest step of the last batch taken at receipt, and when.
  std::optional<int64_t> receivedStep_;
  uint64_t receivedMs_ = 0;
};

// The server's per-player lists of the actions the cursor offers.
class NetworkCursorOutput {
 public:
  // A surface's actions are offered within this horizontal distance.
  static constexpr float kSurfaceReach = 2.0f;

  // Rebuilds the lists when the cursor changed; true when either list
  // differs from its previous content.
  bool SetActions(IInputSteppable& world, int32_t player, NetworkInputRemote& input);
  const std::vector<OfferedAction>& MyActions() const { return myActions_; }
  const std::vector<OfferedAction>& TargetActions() const { return targetActions_; }

 private:
  std::vector<OfferedAction> myActions_;
  std::vector<OfferedAction> targetActions_;
  std::vector<OfferedAction> previousMy_;
  std::vector<OfferedAction> previousTarget_;
};
