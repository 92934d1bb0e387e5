// Network ids, dirty marks, staleness and the error estimates of objects.

#include "network/messages/network_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "network/formats/network_message_registry.h"
#include "tests/network/formats/codec_test_support.h"
#include "tests/network/messages/diff_fixture.h"

namespace {

// Time stands still until a test moves it, so limits can be checked to the millisecond.
class TestClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 0;
};

class TestEnvironment final : public NetworkObjectEnvironment {
 public:
  bool IsAuthority() const override { return authority; }
  bool ClientFlag() const override { return clientFlag; }
  bool authority = false;
  bool clientFlag = false;
};

// The smallest concrete object: its transfer forwards to TransferBase, so the tests see the base
// class behaviour alone. Identity, locality and timeout are plain fields that tests set directly.
class TestObject : public NetworkObject {
 public:
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext& context) override { return TransferBase(context); }
  void SetNetworkId(const NetworkId& newId) override { id = newId; }
  NetworkId GetNetworkId() const override { return id; }
  Vector3 GetNetworkPosition() const override { return Vector3(); }
  bool IsLocal() const override { return local; }
  void SetLocal(bool isLocal) override { local = isLocal; }
  void DestroyObject() override {}
  float GetPositionTimeout() const override { return timeout; }

  NetworkId id{2, 40};
  bool local = false;
  float timeout = 20.0f;
};

// Notes each append, so a test can see how often an object was queued.
class DirtyList final : public NetworkDirtyList {
 public:
  void Append(const NetworkId& id, NetworkObject&) override { queued.push_back(id); }
  std::vector<NetworkId> queued;
};

// Installs the test clock and environment for one test.
class NetworkObjectTest : public ::testing::Test {
 protected:
  NetworkObjectTest() {
    InstallNetworkGameClock(&clock_);
    InstallNetworkObjectEnvironment(&environment_);
  }
  // The destructor body runs before the members are destroyed, so the installed pointers are
  // withdrawn while the clock and environment still exist.
  ~NetworkObjectTest() override {
    InstallNetworkGameClock(nullptr);
    InstallNetworkObjectEnvironment(nullptr);
  }

  // The update class in the context is what makes this a position update; the message itself
  // carries default values.
  void ReceivePosition(TestObject& object) {
    vorn::test::NetworkMessageFixtureUpdate message;
    NetworkMessageContext context(&message, nullptr, NMCUpdatePosition,
                                  NetworkTransferDirection::RecordToObject);
    object.TransferMsg(context);
  }

  TestClock clock_;
  TestEnvironment environment_;
};

TEST(NetworkIdText, IsCreatorColonId) {
  const struct {
    NetworkId id;
    const char* text;
  } cases[] = {
      {{0, 0}, "0:0"},
      {{1, 5}, "1:5"},
      {{-3, int64_t{1} << 62}, "-3:4611686018427387904"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.id.ToString(), c.text);
}

TEST_F(NetworkObjectTest, DirtyMarksQueueAnObjectOnceAndIgnoreClassesWithoutABit) {
  TestObject object;
  DirtyList list;
  // 8, 200 and NMCCreate have no bit in the dirty mask, so they neither mark nor queue the object.
  MarkObjectDirty(object, 8, &list);
  MarkObjectDirty(object, 200, &list);
  MarkObjectDirty(object, NMCCreate, &list);
  EXPECT_EQ(object.DirtyMask(), 0);
  EXPECT_TRUE(list.queued.empty());

  MarkObjectDirty(object, NMCUpdatePosition, &list);
  MarkObjectDirty(object, NMCUpdateGeneric, &list);
  MarkObjectDirty(object, NMCUpdatePosition, &list);
  EXPECT_EQ(object.DirtyMask(), 0b101);
  // The object is queued by its first mark. The later marks find it already dirty and change only
  // the mask.
  ASSERT_EQ(list.queued.size(), 1u);
  EXPECT_EQ(list.queued[0], NetworkId(2, 40));

  // Without a client list (no client in the process) only the bit is set.
  TestObject lone;
  MarkObjectDirty(lone, NMCUpdateDamage, nullptr);
  EXPECT_EQ(lone.DirtyMask(), 0b10);
}

TEST_F(NetworkObjectTest, ARemoteObjectIsStaleUntilItsFirstPositionThenForItsTimeout) {
  // Start just below 2^32 ms so the validity crosses the 32-bit wrap.
  const int64_t start = (int64_t{1} << 32) - 5'000;
  for (const float timeout : {20.0f, 100.0f}) {
    SCOPED_TRACE(timeout);
    clock_.now = start;
    TestObject object;
    object.timeout = timeout;
    EXPECT_TRUE(object.IsStale());
    ReceivePosition(object);
    const auto validMs = static_cast<int64_t>(timeout * 1000);
    // The end is exclusive: with 20 seconds the object is fresh at 19999 ms and stale at 20000.
    clock_.now = start + validMs - 1;
    EXPECT_FALSE(object.IsStale());
    clock_.now = start + validMs;
    EXPECT_TRUE(object.IsStale());
  }
}

TEST_F(NetworkObjectTest, OnlyAPositionUpdateRefreshesTheValidity) {
  TestObject object;
  vorn::test::NetworkMessageFixtureUpdate message;
  NetworkMessageContext generic(&message, nullptr, NMCUpdateGeneric,
                                NetworkTransferDirection::RecordToObject);
  object.TransferMsg(generic);
  // A generic update does not count as a position, so the object remains as stale as one that
  // never received anything.
  EXPECT_TRUE(object.IsStale());
}

TEST_F(NetworkObjectTest, ALocalObjectAnswersTheClientsFlag) {
  TestObject object;
  object.local = true;
  // No position ever arrived, yet the object is not stale: a local object follows the client flag
  // and ignores the timeout.
  EXPECT_FALSE(object.IsStale());
  environment_.clientFlag = true;
  EXPECT_TRUE(object.IsStale());
}

TEST_F(NetworkObjectTest, SendingStampsTheIdAndSimulationTime) {
  clock_.now = (int64_t{1} << 33) + 7;
  TestObject object;
  vorn::test::NetworkMessageFixtureUpdate message;
  NetworkMessageContext context(&message, nullptr, NMCUpdateGeneric,
                                NetworkTransferDirection::ObjectToRecord);
  EXPECT_EQ(object.TransferMsg(context), kNetworkTransferOk);
  EXPECT_EQ(message.objectCreator, 2);
  EXPECT_EQ(message.objectId, 40);
  // The full 64-bit time is stored; cut to 32 bits it would read 7.
  EXPECT_EQ(message.simulationTime, (int64_t{1} << 33) + 7);
}

TEST_F(NetworkObjectTest, TheBaseErrorIsTheAgeOfTheMessage) {
  TestObject object;
  vorn::test::NetworkMessageFixtureUpdate lastSent;
  lastSent.simulationTime = (int64_t{1} << 32) - 2'000;  // ages across the wrap
  clock_.now = lastSent.simulationTime + 10'000;
  // The message is 10 seconds old, which gives 0.01 for a position update and 0.004 for a generic
  // one. On the authority the same age gives no error.
  EXPECT_NEAR(object.CalculateError(lastSent, NMCUpdatePosition), 0.01f, 1e-7f);
  EXPECT_NEAR(object.CalculateError(lastSent, NMCUpdateGeneric), 0.004f, 1e-7f);
  environment_.authority = true;
  EXPECT_EQ(object.CalculateError(lastSent, NMCUpdatePosition), 0.0f);
}

TEST(NetworkObjectDistance, FactorByRangeFlagAndReference) {
  const Vector3 origin(0, 0, 0);
  // The lowest float as the x of the reference means that there is no reference position, and the
  // factor is then 1.
  const float noPosition = -3.40282347e38f;
  const float unlimited = 3.40282347e38f;
  // Inside the range the factor is 400 divided by the squared distance, and at most 1: 400 / 300
  // is answered as 1. Without the flag a range of 100 ends at 100² = 10000. With it the cut comes
  // at 130² = 16900, so 16899 still counts and 16900 gives 0.
  const struct {
    float squared;
    Vector3 reference;
    float range;
    bool flag;
    float factor;
  } cases[] = {
      {16899.0f, origin, 100.0f, true, 400.0f / 16899.0f},
      {16900.0f, origin, 100.0f, true, 0.0f},
      {10000.0f, origin, 100.0f, false, 0.0f},
      {300.0f, origin, 100.0f, false, 1.0f},
      {1.0e6f, origin, unlimited, true, 400.0f / 1.0e6f},
      {1.0e6f, Vector3(noPosition, 0, 0), 100.0f, true, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.squared);
    // The reference sits at the origin, so x² is the squared distance.
    const Vector3 position(std::sqrt(c.squared), 0, 0);
    EXPECT_FLOAT_EQ(NetworkObject::CalculateDistanceFactor(position, c.reference, c.range, c.flag),
                    c.factor);
  }
}

TEST(WireTime, StampsWrapAndComeBackNearNow) {
  // Only 100 ms past a multiple of 2^32, so now - 200 falls before the wrap and the upper half of
  // the time has to be taken from the previous round. The other cases cover a stamp slightly in
  // the future and one a minute old.
  const int64_t now = (int64_t{5} << 32) + 100;
  const int64_t cases[] = {now, now - 200, now + 3'000, now - 60'000};
  for (const int64_t t : cases) EXPECT_EQ(FromWireTime(ToWireTime(t), now), t);
}

TEST(MissingHooks, AHookWithNothingBehindItIsReportedOnceByName) {
  vorn::test::CapturedReports reports;
  MissingHookNotice notice("Landscape::PinCell");
  notice.Report();
  // The notice remembers that it has reported, so this second call adds no line.
  notice.Report();
  const std::vector<std::string> lines = reports.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Landscape::PinCell"), std::string::npos);
  // With no finder installed the lookup answers null.
  EXPECT_EQ(FindStaticMapObject(-5), nullptr);
}

}  // namespace
