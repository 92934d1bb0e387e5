// The client-information position update (type 133): its format by update
// class and its difference step against the last message sent.

#include <gtest/gtest.h>

#include <limits>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/connection_messages.h"

namespace {

constexpr float kLowest = std::numeric_limits<float>::lowest();

TEST(ClientInfoUpdate, OnlyThePositionUpdateCarriesCameraAndPlayer) {
  NetworkMessageFormat update;
  NetworkMessageUpdateClientInfoDpid::CreateFormat(0, update);
  EXPECT_EQ(update.NItems(), 0);

  NetworkMessageFormat create;
  NetworkMessageUpdateClientInfoDpid::CreateFormat(-1, create);
  ASSERT_EQ(create.NItems(), 2);
  EXPECT_EQ(create.DiffCount(), 0);

  NetworkMessageFormat position;
  NetworkMessageUpdateClientInfoDpid::CreateFormat(2, position);
  NetworkMessageUpdateClientInfoDpid::ScanOffsets(position);
  ASSERT_EQ(position.NItems(), 4);
  const char* const names[] = {"objectCreator", "objectId", "cameraPosition", "dpnid"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(position.Item(i).name.CStr(), names[i]);
    EXPECT_EQ(position.Item(i).offset, i);
  }
  const Vector3 camera = *position.Item(2).value.GetVector();
  EXPECT_EQ(camera.x, kLowest);
  EXPECT_EQ(camera.y, kLowest);
  EXPECT_EQ(camera.z, kLowest);
  EXPECT_EQ(position.Errors()[2].kind, 3);
  EXPECT_EQ(position.Errors()[2].coefficient, 1.0f);
  EXPECT_EQ(position.Errors()[3].kind, 2);
  // The two own items are the change mask's two bits.
  EXPECT_EQ(position.DiffCount(), 2);

  // The registration builds the type with its catalogue update class, 2.
  RegisterNetworkFormats();
  EXPECT_EQ(GetNetworkMessageFormat(NetworkMessageUpdateClientInfoDpid::kType)->NItems(), 4);
  EXPECT_EQ(CreateNetworkMessage(NetworkMessageUpdateClientInfoDpid::kType)->GetNMType(), -1);
}

struct DiffCase {
  const char* what;
  Vector3 camera;
  int32_t dpnid;
  bool cameraBit, dpnidBit;
  Vector3 cameraAfter;
  int32_t dpnidAfter;
};

class ClientInfoDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(ClientInfoDiff, AppendsOneBitPerOwnItemAndClearsWhatDidNotChange) {
  const DiffCase& c = GetParam();
  NetworkMessageUpdateClientInfoDpid reference;
  reference.cameraPosition = {100.0f, 20.0f, 300.0f};
  reference.dpnid = 7;
  NetworkMessageUpdateClientInfoDpid current;
  current.objectCreator = 1;
  current.objectId = 44;
  current.cameraPosition = c.camera;
  current.dpnid = c.dpnid;

  NetworkDiffMask mask;
  mask.Resize(1);  // a bit already there stays in front
  mask.Set(0);
  current.DiffAgainst(reference, mask);
  ASSERT_EQ(mask.Size(), 3);
  EXPECT_TRUE(mask.Get(0));
  EXPECT_EQ(mask.Get(1), c.cameraBit);
  EXPECT_EQ(mask.Get(2), c.dpnidBit);
  EXPECT_EQ(current.cameraPosition, c.cameraAfter);
  EXPECT_EQ(current.dpnid, c.dpnidAfter);
  EXPECT_EQ(current.objectId, 44);  // the reference items take no part
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientInfoDiff,
    ::testing::Values(DiffCase{"identical", {100, 20, 300}, 7, false, false, {0, 0, 0}, 0},
                      DiffCase{"z only", {100, 20, 300.5f}, 7, true, false, {100, 20, 300.5f}, 0},
                      DiffCase{"x lower", {99, 20, 300}, 7, true, false, {99, 20, 300}, 0},
                      DiffCase{"player only", {100, 20, 300}, 9, false, true, {0, 0, 0}, 9}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

}  // namespace
