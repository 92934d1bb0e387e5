/*
 * Tracks how urgent and how fresh a network object's state is: dirty bits for each update class, a
 * deadline for the last received position, and an error estimate for updates. Time and the
 * client's answers come through two process-wide pointers that start at built-in defaults, so
 * objects work before anything is installed. The pointers own nothing, so an installed clock or
 * environment must outlive its use. TransferBase sets the deadline on receipt, and IsStale later
 * compares it with the same clock.
 */
#include "network/messages/network_object.h"

#include <cmath>

#include "core/diagnostics.h"
#include "platform/clock.h"

namespace {

// Stands in a reference position's x for "no reference". It is compared exactly, so a caller must
// store this very value.
constexpr float kNoPosition = -3.40282347e38f;
constexpr float kLargestFloat = 3.40282347e38f;

class MonotonicGameClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return static_cast<int64_t>(platform::TickCount64()); }
};

const MonotonicGameClock kMonotonicClock;
const NetworkGameClock* installedClock = &kMonotonicClock;

const NetworkObjectEnvironment kNoManager;
const NetworkObjectEnvironment* installedEnvironment = &kNoManager;

MissingHookNotice clientFlagNotice("NetworkManager::GetClientFlag");
MissingHookNotice gameDatesNotice("World game clocks");
MissingHookNotice staticMapNotice("FindStaticMapObject");
StaticMapObjectFinder staticMapFinder = nullptr;

int64_t ClampToInt32(int64_t value) {
  return value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : value);
}

}  // namespace

GameClocks NetworkGameClock::Dates() const {
  gameDatesNotice.Report();
  return InitialGameClocks();
}

const NetworkGameClock& CurrentNetworkGameClock() {
  return *installedClock;
}

void InstallNetworkGameClock(const NetworkGameClock* clock) {
  installedClock = clock != nullptr ? clock : &kMonotonicClock;
}

// The casts through unsigned types make the cut to 32 bits wrap: 3000000000 becomes -1294967296.
int32_t ToWireTime(int64_t gameTimeMs) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(gameTimeMs)));
}

// The stamp must lie within about 24.8 days of now, half the 32-bit range, or it lands on the
// wrong turn. With now at 4294967301 (low bits 5) and a stamp of -1, the step is -6 and the result
// 4294967295.
int64_t FromWireTime(int32_t wireTimeMs, int64_t nowMs) {
  // The stamp differs from now's low 32 bits by a signed 32-bit step.
  const auto step = static_cast<int32_t>(static_cast<uint32_t>(wireTimeMs) -
                                         static_cast<uint32_t>(ToWireTime(nowMs)));
  return nowMs + step;
}

bool NetworkObjectEnvironment::ClientFlag() const {
  clientFlagNotice.Report();
  return false;
}

const NetworkObjectEnvironment& CurrentNetworkObjectEnvironment() {
  return *installedEnvironment;
}

void InstallNetworkObjectEnvironment(const NetworkObjectEnvironment* environment) {
  installedEnvironment = environment != nullptr ? environment : &kNoManager;
}

void MissingHookNotice::Report() {
  // The exchange sets the mark and reads its old value in one step, so of several threads arriving
  // together one writes the line.
  if (!reported_.exchange(true)) LstF("%s: not present in this build", call_);
}

NetworkObject* FindStaticMapObject(int64_t objectId) {
  if (staticMapFinder != nullptr) return staticMapFinder(objectId);
  staticMapNotice.Report();
  return nullptr;
}

void InstallStaticMapObjectFinder(StaticMapObjectFinder finder) {
  staticMapFinder = finder;
}

NetworkObject::NetworkObject(int32_t frame) : lastReceivedFrame{frame, frame, frame} {}

NetworkObject::~NetworkObject() {
  // The tracker is cut loose, not deleted, because the links that share it own it and may outlive
  // the object.
  if (tracker_ != nullptr) tracker_->target_ = nullptr;
  tracker_ = nullptr;
}

Ref<TrackSoftLinks> NetworkObject::GetTracker() {
  // tracker_ stays a raw pointer and the returned Ref does the counting, so the caller has to keep
  // the result.
  if (tracker_ == nullptr) tracker_ = new TrackSoftLinks(this, GetObjectId());
  return Ref<TrackSoftLinks>(tracker_);
}

bool NetworkObject::IsStale() const {
  if (IsLocal()) return CurrentNetworkObjectEnvironment().ClientFlag();
  return CurrentTime() >= positionValidUntil_;
}

float NetworkObject::CalculateError(const NetworkMessage& lastSent, int32_t updateClass) const {
  // On the authority the kind's own error terms are skipped too.
  if (CurrentNetworkObjectEnvironment().IsAuthority()) return 0.0f;
  const auto* const timed = dynamic_cast<const NetworkMessageWithSimulationTime*>(&lastSent);
  // A message without a simulation time counts as taken at 0, so its age is the whole clock
  // reading.
  const int64_t taken = timed != nullptr ? timed->simulationTime : 0;
  // The age saturates at the 32-bit limits instead of wrapping, so a very old message cannot look
  // new.
  const int64_t ageMs = ClampToInt32(CurrentTime() - taken);
  const double seconds = static_cast<double>(ageMs) * 0.001;
  const double weight = updateClass == NMCUpdatePosition ? 0.001 : 0.0004;
  return static_cast<float>(seconds * weight) + CalculateKindError(lastSent, updateClass);
}

float NetworkObject::CalculateDistanceFactor(const Vector3& position, const Vector3& reference,
                                             float range, bool flag) {
  if (reference.x == kNoPosition) return 1.0f;
  const float dx = position.x - reference.x;
  const float dy = position.y - reference.y;
  const float dz = position.z - reference.z;
  const float squared = dx * dx + dy * dy + dz * dz;
  if (flag) {
    // With the flag, an unlimited range skips both the scaling and the cutoff.
    if (range == kLargestFloat) return squared > 400.0f ? 400.0f / squared : 1.0f;
    range *= 1.3f;
  }
  // Squares are compared to avoid a root. At 120 m with range 100, 14400 exceeds 10000 and gives
  // 0; with the flag the range is 130, 14400 stays below 16900, and the factor is 400 / 14400,
  // about 0.028.
  if (range < kLargestFloat && squared >= range * range) return 0.0f;
  return squared > 400.0f ? 400.0f / squared : 1.0f;
}

bool NetworkObject::CheckLinkTracker() const {
  const int64_t own = GetObjectId();
  if (own == 0 || tracker_ == nullptr) return true;
  const NetworkObject* const linked = tracker_->Target();
  if (linked != nullptr ? linked == this : tracker_->GetObjectId() == own) return true;
  LstF("Bad link tracker for %s", GetDebugName());
  return false;
}

int32_t NetworkObject::TransferBase(NetworkMessageContext& context) {
  NetworkMessage* const record = context.Record();
  if (context.IsSending()) {
    // A record of another class gets no id or time, and the step still succeeds.
    if (auto* const message = dynamic_cast<NetworkMessageNetworkObject*>(record)) {
      const NetworkId id = GetNetworkId();
      message->objectCreator = id.creator;
      message->objectId = id.id;
      message->simulationTime = CurrentTime();
    }
    return kNetworkTransferOk;
  }
  if (context.MessageClass() == NMCUpdatePosition) {
    const double timeoutMs = std::nearbyint(static_cast<double>(GetPositionTimeout()) * 1000.0);
    const double until = static_cast<double>(CurrentTime()) + timeoutMs;
    // The sum is made in double and capped before the cast, since converting a double beyond the
    // int64 range is undefined. A huge timeout therefore becomes INT64_MAX, while the default 20
    // seconds adds 20000 ms.
    positionValidUntil_ = until >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(until);
  }
  return kNetworkTransferOk;
}

void NetworkObject::ClearDirty(int32_t updateClass) {
  // Creation is class -1 and has no bit; the range test also keeps the shift count valid.
  if (updateClass >= 0 && updateClass < 8)
    dirtyMask_ = static_cast<uint8_t>(dirtyMask_ & ~(1u << updateClass));
}

void MarkObjectDirty(NetworkObject& object, int32_t updateClass, NetworkDirtyList* clientList) {
  if (updateClass < 0 || updateClass >= 8) return;
  // This must run before the bit is set below, because a clear mask is what shows that the object
  // is newly dirty.
  if (clientList != nullptr && object.dirtyMask_ == 0) {
    clientList->Append(object.GetNetworkId(), object);
  }
  object.dirtyMask_ = static_cast<uint8_t>(object.dirtyMask_ | (1u << updateClass));
}
