/*
 * Sends staged save batches to a fake back end over HTTP and checks both the request that arrives
 * and the result the caller gets. The fixture points a REST client at the running fake; each test
 * stages bytes, sends them through that client, then reads the recorded request or varies the
 * answer. A batch's size decides between the plain path and the LZ4 one, and the answer's status
 * decides between success and an error text.
 */
#include "persistence/character_save_batch.h"

#include <gtest/gtest.h>

#include <string>

#include "persistence/lz4_frame.h"
#include "tests/persistence/fake_back_end.h"

namespace {

// The buffer cannot grow, so its room is reserved up front, at least one byte. The content repeats
// 0 to 6, which compresses well; a size of 10 gives 0 1 2 3 4 5 6 0 1 2.
ValuePackBuffer StagedBatch(int32_t size) {
  ValuePackBuffer staged;
  staged.Init(size > 0 ? size : 1, ValuePackGrowth::kFixed);
  for (int32_t i = 0; i < size; ++i) {
    const auto byte = static_cast<uint8_t>(i % 7);
    EXPECT_TRUE(staged.Put(&byte, 1));
  }
  return staged;
}

std::string Bytes(const ValuePackBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()),
                     static_cast<size_t>(buffer.Size()));
}

class CharacterSaveBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here also keeps the test body from running against an address nobody serves.
    ASSERT_TRUE(backEnd_.Running());
    client_.SetHost(backEnd_.BaseUrl() + "/", true);
  }
  FakeBackEnd backEnd_;
  HiveRestClient client_;
  HiveRequestSettings settings_{"4", 0};
  std::string error_;
};

TEST_F(CharacterSaveBatchTest, SizeChoosesPlainOrCompressed) {
  struct Case {
    int32_t size;
    const char* path;
  };
  // The limit itself still goes plain; one byte more is compressed.
  const Case cases[] = {{1, "/players/process/"},
                        {kMaxPlainSaveBatchBytes, "/players/process/"},
                        {kMaxPlainSaveBatchBytes + 1, "/players/cprocess/"},
                        {200000, "/players/cprocess/"}};
  for (const Case& c : cases) {
    const ValuePackBuffer staged = StagedBatch(c.size);
    ASSERT_TRUE(SendCharacterSaveBatch(client_, settings_, staged, error_)) << error_;
    const auto requests = backEnd_.Requests();
    ASSERT_FALSE(requests.empty());
    const FakeBackEnd::Request& sent = requests.back();
    EXPECT_EQ(sent.path, c.path) << c.size;
    EXPECT_EQ(sent.arguments.at("shard"), "4");
    EXPECT_EQ(sent.contentType, "application/octet-stream");
    if (c.size <= kMaxPlainSaveBatchBytes) {
      EXPECT_EQ(sent.body, Bytes(staged)) << c.size;
      continue;
    }
    // The back end gets back exactly the staged bytes from the frame.
    ValuePackBuffer frame;
    frame.Init(static_cast<int32_t>(sent.body.size()));
    ASSERT_TRUE(frame.Put(sent.body.data(), sent.body.size()));
    ValuePackBuffer unpacked;
    ASSERT_TRUE(lz4_frame::DecompressTo(frame, unpacked)) << c.size;
    EXPECT_EQ(Bytes(unpacked), Bytes(staged)) << c.size;
    // Holds because of the repeating content; random bytes would not shrink.
    EXPECT_LT(sent.body.size(), static_cast<size_t>(c.size));
  }
}

TEST_F(CharacterSaveBatchTest, OnlyAStatusBelow400Acknowledges) {
  const ValuePackBuffer staged = StagedBatch(10);
  const std::pair<unsigned, bool> cases[] = {{200, true}, {204, true}, {399, true},
                                             {400, false}, {404, false}, {503, false}};
  for (const auto& [status, acknowledged] : cases) {
    backEnd_.Answer(status, "");
    // Cleared so that a refused case's text is not taken for this one's.
    error_.clear();
    EXPECT_EQ(SendCharacterSaveBatch(client_, settings_, staged, error_), acknowledged) << status;
    EXPECT_EQ(error_.empty(), acknowledged) << error_;
  }
  backEnd_.Stop();
  EXPECT_FALSE(SendCharacterSaveBatch(client_, settings_, staged, error_));
  EXPECT_FALSE(error_.empty());
}

}  // namespace
