// A forging client on the sample server, over loopback: each forged
// request is refused with a report line naming the player, the request,
// its object and the reason, and changes nothing. A batch of 600 "forward"
// records for the next 600 steps and a record for a step 10 s ahead leave
// the player's survivor standing; explosions the client reports, citing a
// stamp again, another ammunition or a place far away, hurt nobody and
// come back to no client. The client's own input is taken again right
// after, and runs its survivor.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "network/formats/system/weapon_fire_messages.h"
#include "network/manager/client_requests.h"
#include "network/manager/network_input.h"
#include "network/messages/object_message_items.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "tools/headless_client/headless_input.h"

namespace forged_request_process_test {

using namespace server_process_test;

constexpr int32_t kPlayerBacktrackingType = 228;
constexpr auto kLimit = std::chrono::seconds(60);
constexpr const char* kForgerName = "Forger";
// How far a standing survivor's answered place may wander (its feet
// settling on the ground).
constexpr float kStandingDrift = 0.1f;

uint16_t ForgedRequestRunPort() {
  return static_cast<uint16_t>(39000 + (::getpid() % 600) * 24 + 8);
}

// Where the client's newest backtracking state put its survivor.
std::optional<Vector3> AnsweredPlace(const HeadlessClient& client) {
  std::optional<Vector3> at;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerBacktrackingType || message.record == nullptr) continue;
    if (const std::optional<Vector3> position =
            MessageVectorItem(*message.record, message.type, "position"))
      at = position;
  }
  return at;
}

size_t BacktrackingStates(const HeadlessClient& client) {
  size_t count = 0;
  for (const RecordedMessage& message : client.Received())
    count += message.type == kPlayerBacktrackingType;
  return count;
}

size_t ExplosionEffects(const HeadlessClient& client) {
  size_t count = 0;
  for (const RecordedMessage& message : client.Received())
    count += message.type == NetworkMessageExplosionDamageEffects::kType;
  return count;
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// One input record with "forward" held, as the client's recording makes it.
InputRecord ForwardRecord() {
  HeadlessInput forward;
  forward.Move(1.0f, 0.0f);
  NetworkInputLocal local(forward);
  forward.RecordStep(local);
  InputBatch one = local.BuildBatch(0);
  EXPECT_EQ(one.records.size(), 1u);
  return one.records.empty() ? InputRecord{} : one.records.front();
}

class ForgedRequestProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    CopySample(dir_);
    server_.emplace(dir_.Path(), SampleArgumentsOnPort(ForgedRequestRunPort()));
    ASSERT_TRUE(server_->Started());
    const std::optional<uint16_t> port = WaitForSampleReady(*server_, dir_, kLimit);
    ASSERT_TRUE(port);
    UseOwnClientPort(static_cast<uint16_t>(ForgedRequestRunPort() + 2));
    forger_.emplace(ClientNamed(kForgerName, "76561190000000336"));
    ASSERT_TRUE(ConnectUntilPlaying(*forger_, *port, kLimit, Report()));
    ASSERT_TRUE(Pump(kLimit, [&] {
      person_ = forger_->OwnPerson();
      return person_.has_value();
    }));
    // The client's own input steps its survivor, which stands: the server
    // answers its steps.
    forger_->Controls();
    ASSERT_TRUE(Pump(kLimit, [&] { return BacktrackingStates(*forger_) >= 60; })) << Report();
    ASSERT_TRUE(Settled()) << DescribePlace();
  }
  void TearDown() override {
    if (forger_) forger_->Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  bool Pump(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    return PumpClientsUntil({&*forger_}, limit, done);
  }
  void PumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    Pump(time + std::chrono::seconds(1), [&] { return std::chrono::steady_clock::now() >= end; });
  }
  // Pumps two seconds; true when the survivor's answered place stayed put
  // meanwhile, and keeps that place.
  bool Settled() {
    const std::optional<Vector3> before = AnsweredPlace(*forger_);
    PumpFor(std::chrono::seconds(2));
    place_ = AnsweredPlace(*forger_);
    return before && place_ && HorizontalDistance(*before, *place_) < kStandingDrift;
  }
  std::string DescribePlace() const {
    const std::optional<Vector3> at = AnsweredPlace(*forger_);
    return at ? std::to_string(at->x) + ", " + std::to_string(at->y) + ", " + std::to_string(at->z)
              : "nowhere";
  }
  // The refusal line of a request of the forger on its own person.
  std::string LineOf(const char* request, const char* reason) const {
    return std::string("\"") + kForgerName + "\": " + request + " on " + person_->ToString() +
           ", " + reason;
  }

  // A batch of input records sent alone, outside the client's own steps.
  void SendAlone(const InputBatch& batch) {
    forger_->HoldInputSteps(true);
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_GE(forger_->SendInputRecords(batch), 0);
    PumpFor(std::chrono::milliseconds(200));
    forger_->HoldInputSteps(false);
  }

  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<HeadlessClient> forger_;
  std::optional<NetworkId> person_;
  std::optional<Vector3> place_;
};

TEST_F(ForgedRequestProcess, EachForgedRequestIsRefusedWithItsLineAndChangesNothing) {
  const InputRecord forward = ForwardRecord();
  FixedIdObject person(*person_);
  const auto explode = [&](int32_t stamp, const char* ammo, const Vector3& at) {
    ExplosionHit blast;
    blast.ammoType = ammo;
    blast.shotTimestamp = stamp;
    blast.pos = at;
    blast.surfNormal = {0.0f, 1.0f, 0.0f};
    blast.inSpeed = {0.0f, 0.0f, 100.0f};
    blast.energyFactor = 1.0f;
    blast.explosionFactor = 0.3f;
    EXPECT_GE(forger_->Requests().SendExplosionDamage(&person, nullptr, nullptr, blast), 0);
  };
  // The shot the explosions cite: the server steps the survivor from its
  // input, so it makes no shot of this request.
  FiredShot shot;
  shot.pos = {0.0f, 1.5f, 0.5f};
  shot.dir = {0.0f, 0.0f, 1.0f};
  shot.weapon = &person;
  shot.shotTimestamp = 336;
  shot.ammoType = "OutpostCharge";
  ASSERT_GE(forger_->Requests().SendFireWeapon(&person, &person, nullptr, shot), 0);

  struct Case {
    const char* what;
    std::function<void()> send;
    const char* request;
    const char* reason;
    const char* counted;
  };
  const Case cases[] = {
      {"600 forward records for the next 600 steps",
       [&] {
         InputBatch batch;
         batch.step = forger_->NextInputStep() + 599;
         for (int32_t age = 599; age >= 0; --age) {
           InputRecord& record = batch.records.emplace_back(forward);
           record.time = age;
         }
         SendAlone(batch);
       },
       "UpdateNetworkInputActions", "over 60 records", "input_records_over_60"},
      {"a record for a step 10 s ahead",
       [&] {
         InputBatch batch;
         batch.step = forger_->NextInputStep() + 600;
         batch.records.push_back(forward);
         batch.records.back().time = 0;
         SendAlone(batch);
       },
       "UpdateNetworkInputActions", "far ahead of the server's clock",
       "input_far_ahead_of_server_clock"},
      {"an explosion citing the shot",
       [&] {
         explode(336, "OutpostCharge", place_.value_or(Vector3{}) + Vector3{0.0f, 0.5f, 1.0f});
       },
       "ExplosionDamage", "explosions are made on the server", "client_explosion_report"},
      {"the same stamp again",
       [&] {
         explode(336, "OutpostCharge", place_.value_or(Vector3{}) + Vector3{0.0f, 0.5f, 1.0f});
       },
       "ExplosionDamage", "explosions are made on the server", "client_explosion_report"},
      {"another ammunition",
       [&] {
         explode(336, "SampleGrenadeAmmo", place_.value_or(Vector3{}) + Vector3{0.0f, 0.5f, 1.0f});
       },
       "ExplosionDamage", "explosions are made on the server", "client_explosion_report"},
      {"a place far away",
       [&] {
         explode(336, "OutpostCharge", {3000.0f, 0.0f, 3000.0f});
       },
       "ExplosionDamage", "explosions are made on the server", "client_explosion_report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line = LineOf(c.request, c.reason);
    const int linesBefore = Occurrences(TempDir::Read(Report()), line);
    const int countedBefore = DroppedFor(TempDir::Read(Report()), {c.counted});
    c.send();
    EXPECT_TRUE(
        Pump(kLimit, [&] { return Occurrences(TempDir::Read(Report()), line) > linesBefore; }))
        << "no line \"" << line << "\"\n"
        << TempDir::Read(Report());
    EXPECT_TRUE(Pump(kLimit, [&] {
      return DroppedFor(TempDir::Read(Report()), {c.counted}) > countedBefore;
    })) << c.counted;
    EXPECT_TRUE(Settled()) << "the survivor moved: " << DescribePlace();
    EXPECT_EQ(ExplosionEffects(*forger_), 0u);
    EXPECT_EQ(MostDamageOf(*forger_, *person_), 0.0f);
  }

  // The client's own input is taken at once after the refused batches:
  // a second of "forward" runs the survivor, and it stands when let go.
  const Vector3 standing = *place_;
  forger_->Controls().Move(1.0f, 0.0f);
  EXPECT_TRUE(Pump(std::chrono::seconds(20), [&] {
    const std::optional<Vector3> at = AnsweredPlace(*forger_);
    return at && HorizontalDistance(*at, standing) > 1.0f;
  })) << DescribePlace();
  forger_->Controls().Move(0.0f, 0.0f);
  PumpFor(std::chrono::seconds(1));
  EXPECT_TRUE(Settled()) << "the survivor ran on: " << DescribePlace();
}

}  // namespace forged_request_process_test
