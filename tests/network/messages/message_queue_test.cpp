// Packing the waiting messages into containers by size, and the vote body.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "network/formats/network_message_registry.h"
#include "network/formats/system/mission_and_file_transfer_messages.h"
#include "network/messages/network_message_queue.h"
#include "network/messages/voting_mission_progress.h"

namespace {

// Each send as the sizes it carried, e.g. "100+100" for a container.
std::vector<std::string> Flush(const std::vector<int32_t>& sizes, int32_t limit) {
  RegisterNetworkFormats();
  NetworkMessageQueue queue;
  for (const int32_t size : sizes) {
    Ref<NetworkMessageQueueItem> item(new ClientQueueItem);
    item->type = 15;
    item->message = CreateNetworkMessage(15);
    item->message->encodedSize = size;
    queue.Add(item);
  }
  std::vector<std::string> sends;
  NetworkQueueSends sink;
  sink.single = [&](NetworkMessageQueueItem& item) {
    sends.push_back(std::to_string(item.message->encodedSize));
  };
  sink.container = [&](std::span<NetworkMessageQueueItem* const> items) {
    std::string text;
    for (NetworkMessageQueueItem* const item : items)
      text += (text.empty() ? "" : "+") + std::to_string(item->message->encodedSize);
    sends.push_back(text);
  };
  FlushNetworkMessageQueue(queue, limit, sink);
  EXPECT_TRUE(queue.IsEmpty());
  return sends;
}

TEST(MessageQueueFlush, PacksLeadingRunsUpToTheLimit) {
  using Sends = std::vector<std::string>;
  const struct {
    const char* name;
    std::vector<int32_t> sizes;
    Sends sends;
  } cases[] = {
      {"three of 100", {100, 100, 100}, Sends{"100+100", "100"}},
      {"at the limit goes alone", {256, 10}, Sends{"256", "10"}},
      {"above the limit goes alone", {10, 300, 10}, Sends{"10", "300", "10"}},
      {"exactly the limit is one container", {56, 100, 100}, Sends{"56+100+100"}},
      {"one byte over splits", {57, 100, 100}, Sends{"57+100", "100"}},
      {"empty queue", {}, Sends{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Flush(c.sizes, 256), c.sends);
  }
}

TEST(MessageQueue, AnswersTheContainerTypeForEveryClass) {
  NetworkMessageQueue queue;
  for (const int32_t updateClass : {-1, 0, 1, 2, 4}) EXPECT_EQ(queue.GetNMType(updateClass), 3);
}

TEST(VotingMissionProgress, MovesThroughItsRecordAndKeepsTheLastAnnouncement) {
  RegisterNetworkFormats();
  VotingMissionProgressMessage sent;
  NetworkLocalizedString mission;
  mission.text = "Coast";
  sent.missions.Add(mission);
  sent.missionVotes.Add(3);
  sent.diff = "Veteran";
  const NetworkMessageRef record = CreateNetworkMessage(VotingMissionProgressMessage::kType);
  NetworkMessageContext send(record.Get(), nullptr, -1, NetworkTransferDirection::ObjectToRecord);
  ASSERT_EQ(sent.TransferMsg(send), kNetworkTransferOk);

  VotingMissionProgressMessage kept;
  kept.missionVotes.Add(9);
  kept.missionVotes.Add(9);
  NetworkMessageContext receive(record.Get(), nullptr, -1,
                                NetworkTransferDirection::RecordToObject);
  ASSERT_EQ(kept.TransferMsg(receive), kNetworkTransferOk);
  ASSERT_EQ(kept.missions.Size(), 1);
  EXPECT_STREQ(kept.missions[0].text.CStr(), "Coast");
  ASSERT_EQ(kept.missionVotes.Size(), 1);
  EXPECT_EQ(kept.missionVotes[0], 3);
  EXPECT_STREQ(kept.diff.CStr(), "Veteran");

  const NetworkMessageRef chat = CreateNetworkMessage(15);
  NetworkMessageContext wrong(chat.Get(), nullptr, -1, NetworkTransferDirection::RecordToObject);
  EXPECT_EQ(kept.TransferMsg(wrong), kNetworkTransferBadRecord);
}

}  // namespace
