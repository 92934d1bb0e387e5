// The record soft links share with their object: cleared when the object
// goes, found again by id for static map objects, checked against the
// object's own id.

#include "network/messages/soft_link_tracker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "network/messages/network_object.h"
#include "tests/network/formats/codec_test_support.h"

namespace {

// A static map object: its object id is negative.
class MapObject final : public NetworkObject {
 public:
  explicit MapObject(int64_t objectId) : objectId(objectId) {}
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext& context) override { return TransferBase(context); }
  int64_t GetObjectId() const override { return objectId; }
  const char* GetDebugName() const override { return "barrel"; }
  bool IsStaticMapObject() const override { return objectId < 0; }
  void SetNetworkId(const NetworkId&) override {}
  NetworkId GetNetworkId() const override { return {1, objectId}; }
  Vector3 GetNetworkPosition() const override { return Vector3(); }
  bool IsLocal() const override { return true; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}

  int64_t objectId;
};

constexpr int64_t kStaticId = -(int64_t{5} << 23) - 7;

// The landscape of a test: at most one loaded object.
NetworkObject* loadedObject = nullptr;
NetworkObject* FindLoaded(int64_t objectId) {
  return loadedObject != nullptr && loadedObject->GetObjectId() == objectId ? loadedObject
                                                                            : nullptr;
}

class SoftLinkTracker : public ::testing::Test {
 protected:
  SoftLinkTracker() { InstallStaticMapObjectFinder(&FindLoaded); }
  ~SoftLinkTracker() override {
    InstallStaticMapObjectFinder(nullptr);
    loadedObject = nullptr;
  }
};

TEST_F(SoftLinkTracker, ALinkToADestroyedObjectReadsNullAndKeepsTheId) {
  auto object = std::make_unique<MapObject>(kStaticId);
  EXPECT_EQ(object->Tracker(), nullptr);  // no link made yet
  const Ref<TrackSoftLinks> link = object->GetTracker();
  EXPECT_EQ(link->Target(), object.get());
  EXPECT_EQ(link->GetObjectId(), kStaticId);
  EXPECT_EQ(object->GetTracker().Get(), link.Get());  // one record per object

  object.reset();
  EXPECT_EQ(link->Target(), nullptr);
  EXPECT_EQ(link->GetObjectId(), kStaticId);
}

TEST_F(SoftLinkTracker, TheLastLinkGoneTheObjectMakesANewRecordOnNeed) {
  MapObject object(kStaticId);
  const TrackSoftLinks* first = nullptr;
  {
    const Ref<TrackSoftLinks> link = object.GetTracker();
    first = link.Get();
    EXPECT_EQ(object.Tracker(), first);
  }
  EXPECT_EQ(object.Tracker(), nullptr);
  const Ref<TrackSoftLinks> again = object.GetTracker();
  EXPECT_EQ(again->Target(), &object);
}

TEST_F(SoftLinkTracker, AnIdAloneResolvesToTheObjectOnceItsCellIsLoaded) {
  const Ref<TrackSoftLinks> idOnly = TrackSoftLinks::ForId(kStaticId);
  // Not loaded: the null tracker, which stays null.
  Ref<TrackSoftLinks> resolved = TrackSoftLinks::Resolve(idOnly);
  EXPECT_EQ(resolved.Get(), &TrackSoftLinks::Null());
  EXPECT_EQ(resolved->Target(), nullptr);

  MapObject object(kStaticId);
  loadedObject = &object;
  resolved = TrackSoftLinks::Resolve(idOnly);
  EXPECT_EQ(resolved->Target(), &object);
  EXPECT_EQ(resolved.Get(), object.Tracker());
  // A tracker with a target, or without an id, resolves to itself.
  EXPECT_EQ(TrackSoftLinks::Resolve(resolved).Get(), resolved.Get());
  const Ref<TrackSoftLinks> none(&TrackSoftLinks::Null());
  EXPECT_EQ(TrackSoftLinks::Resolve(none).Get(), &TrackSoftLinks::Null());
}

TEST_F(SoftLinkTracker, TheCheckPassesForNoRecordAndForTheObjectsOwn) {
  MapObject object(kStaticId);
  vorn::test::CapturedReports reports;
  EXPECT_TRUE(object.CheckLinkTracker());  // no record yet
  const Ref<TrackSoftLinks> link = object.GetTracker();
  EXPECT_TRUE(object.CheckLinkTracker());
  object.objectId = 0;  // no id: nothing to compare
  EXPECT_TRUE(object.CheckLinkTracker());
  EXPECT_TRUE(reports.Lines().empty());
}

}  // namespace
