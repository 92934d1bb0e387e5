#pragma once
// Objects that exist on the network under a NetworkId: their identity,
// locality, dirty marks per update class, position staleness and the error
// estimates that decide how urgent an update is.

#include <atomic>
#include <climits>
#include <cstdint>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "network/formats/network_message.h"
#include "network/formats/network_simple_object.h"
#include "network/messages/game_clocks.h"
#include "network/messages/network_id.h"
#include "network/messages/soft_link_tracker.h"

// Update classes: which message of an object is meant.
inline constexpr int32_t NMCCreate = -1;
inline constexpr int32_t NMCUpdateGeneric = 0;
inline constexpr int32_t NMCUpdateDamage = 1;
inline constexpr int32_t NMCUpdatePosition = 2;
inline constexpr int32_t NMCUpdateBacktracking = 4;

// The game time in milliseconds on the process's 64-bit monotonic clock.
// Messages carry it as 32 bits; everything inside the process keeps 64.
class NetworkGameClock {
 public:
  virtual ~NetworkGameClock() = default;
  virtual int64_t NowMs() const = 0;
  // The world's date on both in-game clocks. Until a world keeps them,
  // the date a world starts with (reported once as missing).
  virtual GameClocks Dates() const;
};

// The clock every network object reads; the monotonic clock unless a
// test or the network manager installs another. Installing null restores it.
const NetworkGameClock& CurrentNetworkGameClock();
void InstallNetworkGameClock(const NetworkGameClock* clock);

// The message-boundary conversions: a 32-bit wire stamp from the 64-bit
// game time (the low 32 bits), and the 64-bit time nearest to `now` whose
// low 32 bits are the stamp.
int32_t ToWireTime(int64_t gameTimeMs);
int64_t FromWireTime(int32_t wireTimeMs, int64_t nowMs);

// What the network manager says about the process, as the objects need it.
// Without a manager the process is the authority and has no client.
class NetworkObjectEnvironment {
 public:
  virtual ~NetworkObjectEnvironment() = default;
  // A server with a running state exists, or there is no client.
  virtual bool IsAuthority() const { return true; }
  // The client component's flag that local objects answer IsStale with.
  virtual bool ClientFlag() const;
};

const NetworkObjectEnvironment& CurrentNetworkObjectEnvironment();
void InstallNetworkObjectEnvironment(const NetworkObjectEnvironment* environment);

// The client's list of objects with dirty marks.
class NetworkDirtyList {
 public:
  virtual ~NetworkDirtyList() = default;
  virtual void Append(const NetworkId& id, NetworkObject& object) = 0;
};

// The classes a network reference may name. An object answers true for its
// own class and every class it derives from.
enum class NetworkObjectKind : uint8_t {
  NetworkObject,
  Object,
  ObjectTyped,
  Entity,
  EntityAI,
  EntityAIFull,
  Person,
  Man,
  Transport,
  // The land vehicles: cars, tanks, motorcycles and boats.
  TankOrCar,
  InventoryItem,
  Weapon,
  Magazine,
  ItemTransmitter,
  StaticTransmitter,
  SeaGullAuto,
  AITeamMember,
  Road,
  ForestPlain,
  TerrainDecal,
  Building,
  CameraHolder,
  ProxyCrew,
  ProxySubpart,
  ScriptedEntity,
  ItemBook,
  ItemCompass,
  ItemGPS,
  ItemMap,
  ItemWatch,
  Clothing,
  ItemOptics,
  ItemSuppressor,
  ItemRadio,
  ItemMegaphone,
  PASBroadcaster,
  PASReceiver,
  ProxyFlag,
  FlagCarrier,
  WindSock,
  Thing,
  ThingEffectLight,
  // The player character.
  VornPlayer,
  // The infected and the animals, and each of the two on its own.
  LightAI,
  Zombie,
  Animal,
  // Projectiles: every kind of shot, the ballistic shells, bullets (spread
  // shots among them) and spread shots.
  Shot,
  ShotShell,
  ShotBullet,
  ShotSpread,
  ItemGrenade,
};

class IReplicationView;
class NetworkObject;

// What the process's client offers an object that brings network objects
// of its own along when it is created on the network (a vehicle's turrets
// and the weapons they hold): each answers whether the creation was sent.
class NetworkSubobjectCreation {
 public:
  virtual ~NetworkSubobjectCreation() = default;
  // A new id of the client's own and its creation message.
  virtual bool CreateLocalObject(NetworkObject& object) = 0;
  // An entity with the vehicle creation header (world list, variable name,
  // vehicle id).
  virtual bool CreateVehicle(NetworkObject& entity, int32_t list, const char* variableName, int32_t vehicleId) = 0;
};

class NetworkObject : public RefCount, public NetworkSimpleObject {
 public:
  // `frame` is the world frame at construction.
  explicit NetworkObject(int32_t frame = 0);
  NetworkObject(const NetworkObject&) = delete;
  NetworkObject& operator=(const NetworkObject&) = delete;
  // Soft links to the object read null from here on; they keep its id.
  ~NetworkObject() override;

  // The current game time, the same for every object.
  int64_t CurrentTime() const { return CurrentNetworkGameClock().NowMs(); }

  virtual int64_t GetObjectId() const { return 0; }
  virtual const char* GetDebugName() const { return ""; }
  virtual bool IsKindOf(NetworkObjectKind kind) const {
    return kind == NetworkObjectKind::NetworkObject;
  }
  // What the server's replication reads of a world object; null for
  // anything that is not one. A plain virtual answer, so that the passes
  // over every player's objects never ask the type information.
  virtual IReplicationView* ReplicationView() { return nullptr; }
  // Landscape cell pinning of static map objects; nothing in the base.
  virtual void PinCell() {}
  virtual void ReleaseCell() {}
  virtual bool IsStaticMapObject() const { return false; }

  virtual void SetNetworkId(const NetworkId& id) = 0;
  virtual NetworkId GetNetworkId() const = 0;
  virtual Vector3 GetNetworkPosition() const = 0;
  virtual Vector3 GetViewPosition() const { return GetNetworkPosition(); }
  virtual bool IsLocal() const = 0;
  virtual void SetLocal(bool local) = 0;
  virtual void DestroyObject() = 0;
  // Right after the object's creation message was sent: the network
  // objects it owns that travel apart from it are created; none in the
  // base.
  virtual void CreateNetworkSubobjects(NetworkSubobjectCreation& creation) {}

  // Seconds a received position update stays current.
  virtual float GetPositionTimeout() const { return 20.0f; }
  // For a local object the client's flag; for a remote one whether no
  // position update arrived within the timeout.
  bool IsStale() const;
  // Metres beyond which players do not receive the object.
  virtual float GetMaxUpdateDistance() const { return 3.40282347e38f; }

  // Error of the current state against the message last sent for the
  // class: 0 on the authority, else the message's age in seconds times
  // 0.001 for positions or 0.0004 otherwise. Kinds add their own terms
  // through CalculateKindError, which answers 0 in the base.
  float CalculateError(const NetworkMessage& lastSent, int32_t updateClass) const;
  virtual float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
    return 0.0f;
  }
  // 0 to 1: full weight within 20 m, falling with the square of the
  // distance beyond; 0 past the range (times 1.3 with the flag).
  static float CalculateDistanceFactor(const Vector3& position, const Vector3& reference,
                                       float range, bool flag);
  virtual float CalculateInitialError(int32_t updateClass) const { return 3.40282347e38f; }
  // Whether an update a remote owner sent may be stored, applied and
  // relayed; an object kind may also make the values sound (an orientation
  // made orthonormal). Every update passes in the base.
  virtual bool AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) { return true; }

  // Whether the soft-link tracker belongs to this object: it passes when
  // the object has no id or no tracker; otherwise the tracker's object must
  // be this one (or, without an object, its id this object's id), else "Bad
  // link tracker for %s" goes to the report log.
  bool CheckLinkTracker() const;
  // The record that soft links to this object share; null until the first
  // link is made. The pointer holds no reference: the links do.
  TrackSoftLinks* Tracker() const { return tracker_; }
  // The object's own tracker, made with GetObjectId on first need.
  Ref<TrackSoftLinks> GetTracker();

  // The base step of every object's transfer: sending writes the id and
  // the simulation time into the message; receiving a position update
  // makes the position current for GetPositionTimeout seconds.
  int32_t TransferBase(NetworkMessageContext& context);

  uint8_t DirtyMask() const { return dirtyMask_; }
  void ClearDirty(int32_t updateClass);
  void ClearAllDirty() { dirtyMask_ = 0; }
  int64_t PositionValidUntil() const { return positionValidUntil_; }

  uint8_t flags = 0;
  // The frame in which the server last received classes 0, 1 and 2.
  int32_t lastReceivedFrame[3];

 private:
  friend void MarkObjectDirty(NetworkObject& object, int32_t updateClass,
                              NetworkDirtyList* clientList);
  friend class TrackSoftLinks;
  void ForgetTracker(const TrackSoftLinks* tracker) {
    if (tracker_ == tracker) tracker_ = nullptr;
  }

  // Stale until the first position update.
  int64_t positionValidUntil_ = INT64_MIN;
  uint8_t dirtyMask_ = 0;
  TrackSoftLinks* tracker_ = nullptr;
};

// Marks class n of the object dirty. The network manager passes the
// client's list when the process has both a server and a client; the list
// gets the object once, when its mask was still clear. Classes 8 and up have no bit and change
// nothing.
void MarkObjectDirty(NetworkObject& object, int32_t updateClass, NetworkDirtyList* clientList);

// Writes one report-log line naming a call that has nothing behind it yet,
// the first time that call is used.
class MissingHookNotice {
 public:
  explicit constexpr MissingHookNotice(const char* call) : call_(call) {}
  void Report();

 private:
  const char* call_;
  std::atomic<bool> reported_{false};
};

// The static map object with this id, asked of the landscape; null while
// the landscape does not hold it (its cell is not loaded). Until a
// landscape installs its finder, every id answers null.
NetworkObject* FindStaticMapObject(int64_t objectId);
using StaticMapObjectFinder = NetworkObject* (*)(int64_t objectId);
// Installing null goes back to answering null.
void InstallStaticMapObjectFinder(StaticMapObjectFinder finder);
