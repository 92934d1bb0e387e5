#pragma once
// What a load client does once it plays, by the same input and requests a
// player's game sends: it walks and turns; or also takes the rifle at its
// feet, loads it and fires at the nearest infected; or walks to the nearest
// vehicle the mission placed, points at it and takes the seat the server
// offers there (the driver's before a passenger's), and drives.
//
// Each client reads only the messages that came since its last frame, so a
// long run costs the tool the same per frame as a short one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/vector3.h"
#include "network/manager/input_steppable.h"
#include "network/messages/network_id.h"

class HeadlessClient;
class NetworkMessage;
struct RecordedMessage;

namespace net_load {

enum class Behaviour { Idle, Walk, Fight, Drive };

std::optional<Behaviour> BehaviourNamed(std::string_view name);
const char* BehaviourName(Behaviour behaviour);

// What one client has done of its behaviour, for the report.
struct PlayCounts {
  uint64_t inputSteps = 0;
  // How far the server moved the client's person, as its answers told.
  double metresMoved = 0.0;
  // Items the server put in the person's hands; magazine loads asked for.
  int itemsTaken = 0;
  int magazinesLoaded = 0;
  // Trigger pulls sent, and the other clients' bullets the server told
  // this client of.
  uint64_t shots = 0;
  uint64_t shotsHeard = 0;
  // Seats taken: a driver's and a passenger's.
  int vehiclesEntered = 0;
  int vehiclesDriven = 0;
  // How far the vehicles this client drove went, as their updates told.
  double metresDriven = 0.0;
};

class LoadPlayer {
 public:
  // `seed` varies the walk between clients (reproducibly).
  LoadPlayer(Behaviour behaviour, uint32_t seed);

  // One frame of play, before the client's own frame sends its input step.
  void Step(HeadlessClient& client, double seconds);
  const PlayCounts& Counts() const { return counts_; }

 private:
  struct Seen {
    NetworkId id;
    Vector3 position;
    // Radians from north, as its updates give it.
    float heading = 0.0f;
  };
  void Read(const HeadlessClient& client);
  void ReadMessage(const RecordedMessage& message);
  void Walk(HeadlessClient& client);
  void TakeRifle(HeadlessClient& client);
  // Asks for one of the person's own magazines to be loaded; false while
  // the client knows none.
  bool LoadOwnMagazine(HeadlessClient& client);
  void Fight(HeadlessClient& client, double seconds);
  void Drive(HeadlessClient& client);
  // The driver's controls: the engine started, a gear up, then the
  // throttle, steering one way and the other as a walk turns.
  void DriveVehicle(HeadlessClient& client);
  // Under the cursor at the vehicle the client asks for the seat the
  // server's last offers give it there.
  void AskForSeat(HeadlessClient& client, const NetworkId& vehicle);
  void ReadSeats(NetworkMessage& record, int32_t type, const NetworkId& vehicle);
  // Turns toward the point and moves once facing it (within `near` metres
  // it stands); false while the client's own place is unknown.
  bool SteerTowards(HeadlessClient& client, const Vector3& target, float speed, float near);
  const Seen* Nearest(const std::vector<Seen>& objects) const;

  Behaviour behaviour_;
  uint32_t seed_;
  PlayCounts counts_;
  size_t read_ = 0;
  double clock_ = 0.0;
  std::optional<NetworkId> person_;
  std::optional<Vector3> own_;
  float heading_ = 0.0f;
  std::vector<Seen> rifles_;
  std::vector<NetworkId> magazines_;
  std::vector<Seen> infected_;
  std::vector<Seen> vehicles_;
  // The rifle asked for, until the server put it in the person's hands or
  // the ask is given up (another client took it first).
  std::optional<NetworkId> rifleAsked_;
  double askedAt_ = 0.0;
  double nextCheck_ = 0.0;
  std::vector<NetworkId> riflesTried_;
  bool rifleInHands_ = false;
  bool loadAsked_ = false;
  double nextShot_ = 0.0;
  bool triggerHeld_ = false;
  // The vehicle this client's person sits in, as the vehicle's updates
  // name its crew, and whether it drives it.
  std::optional<NetworkId> seatedIn_;
  bool driving_ = false;
  // When the engine was asked for.
  std::optional<double> driveStart_;
  double nextGetIn_ = 0.0;
  std::optional<NetworkId> pointedAt_;
  // The actions the server last offered on what the cursor points at.
  std::vector<OfferedAction> offers_;
};

}  // namespace net_load
