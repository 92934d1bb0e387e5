// Packing the waiting messages into containers by size, and the vote body.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/mission_and_file_transfer_messages.h"
#include "network/messages/network_message_queue.h"
#include "network/messages/voting_mission_progress.h"

namespace {

// Each send as the sizes it carried, e.g. "100+100" for a container.
std::vector<std::string> Flush(const std::vector<int32_t>& sizes, int32_t limit) {
  // Type 15 must be registered before a message of it can be created below.
  RegisterNetworkFormats();
  NetworkMessageQueue queue;
  for (const int32_t size : sizes) {
    Ref<NetworkMessageQueueItem> item(new ClientQueueItem);
    item->type = 15;
    item->message = CreateNetworkMessage(15);
    // Packing goes by this stored size, so the test sets it by hand and needs no body of that
    // length.
    item->message->encodedSize = size;
    queue.Add(item);
  }
  std::vector<std::string> sends;
  NetworkQueueSends sink;
  // A message that travels by itself is noted as its bare size.
  sink.single = [&](NetworkMessageQueueItem& item) {
    sends.push_back(std::to_string(item.message->encodedSize));
  };
  // Sizes are joined in the order the items are packed, so the text shows both the grouping and
  // the sequence.
  sink.container = [&](std::span<NetworkMessageQueueItem* const> items) {
    std::string text;
    for (NetworkMessageQueueItem* const item : items)
      text += (text.empty() ? "" : "+") + std::to_string(item->message->encodedSize);
    sends.push_back(text);
  };
  FlushNetworkMessageQueue(queue, limit, sink);
  // A flush leaves nothing waiting, whatever the sizes and the limit.
  EXPECT_TRUE(queue.IsEmpty());
  return sends;
}

TEST(MessageQueueFlush, PacksLeadingRunsUpToTheLimit) {
  using Sends = std::vector<std::string>;
  // With a limit of 256, 100+100 makes 200 and a third 100 would reach 300, so it starts the next
  // send. 56+100+100 is exactly 256 and still fits, while 57+100+100 is 257 and splits. A message
  // of 256 or more goes alone, and the small ones on either side of a 300 are not joined across
  // it, so the order is kept.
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

// The client's record send as the server side and the session see it.
class RecordingSendPath final : public NetworkClientSendPath {
 public:
  bool HasSession() const override { return session; }
  bool HasLocalServer() const override { return localServer; }
  // Each override adds a line to one list, so the test can check which calls were made, with what
  // values and in what order.
  void CountSentMessage(int32_t type, int32_t size) override {
    calls.push_back("count " + std::to_string(type) + " " + std::to_string(size));
  }
  void UpdateLocalObject(NetworkMessage&, int32_t type) override {
    calls.push_back("object " + std::to_string(type));
  }
  void AddLocalMessage(NetworkMessage&, int32_t type) override {
    calls.push_back("local " + std::to_string(type));
  }
  void SendSingle(NetworkMessage&, int32_t type, int32_t flags) override {
    calls.push_back("send " + std::to_string(type) + " flags " + std::to_string(flags));
  }

  bool session = true;
  bool localServer = false;
  // Compared as a whole, so an unexpected call fails the test as much as a missing one.
  std::vector<std::string> calls;
};

TEST(ClientRecordSend, GoesWhereItsFlagsAndTheProcessSay) {
  RegisterNetworkFormats();
  using Calls = std::vector<std::string>;
  const struct {
    const char* name;
    bool session;
    bool localServer;
    // As the cases use them, 1 asks for guaranteed delivery, 2 for immediate sending, and 0x10
    // marks an object update, which a local server receives through UpdateLocalObject and not
    // AddLocalMessage.
    int32_t flags;
    // -1 without a session, 1 for a record put in the non-guaranteed queue, 0 for the other
    // outcomes.
    int32_t answer;
    // SIZE is a placeholder for the record's estimated size, filled in when the case runs.
    Calls calls;
    int guaranteed;
    int nonGuaranteed;
  } cases[] = {
      {"no session", false, false, 1, -1, Calls{}, 0, 0},
      {"local server", true, true, 1, 0, Calls{"count 15 SIZE", "local 15"}, 0, 0},
      {"local object update", true, true, 0x11, 0, Calls{"count 15 SIZE", "object 15"}, 0, 0},
      {"not guaranteed", true, false, 0, 1, Calls{"count 15 SIZE"}, 0, 1},
      {"guaranteed and immediate", true, false, 3, 0, Calls{"count 15 SIZE", "send 15 flags 7"}, 0,
       0},
      {"guaranteed", true, false, 1, 0, Calls{"count 15 SIZE"}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSendPath path;
    path.session = c.session;
    path.localServer = c.localServer;
    // New for each case, so the queue sizes checked below come from a single call.
    NetworkClientQueues queues;
    const NetworkMessageRef record = CreateNetworkMessage(15);
    static_cast<NetworkChatRecord&>(*record).text = "hello";
    // Worked out before the record is sent, from the same record, so the expected count does not
    // depend on what the send stores in it.
    const std::string size = std::to_string(EstimateSize(*record, 15));
    EXPECT_EQ(EnqueueClientRecord(path, queues, *record, 15, c.flags), c.answer);
    // The table is const, so the placeholder is replaced in a copy. Four characters, the length of
    // SIZE, give way to the number.
    Calls expected = c.calls;
    for (std::string& call : expected) {
      if (const size_t at = call.find("SIZE"); at != std::string::npos) call.replace(at, 4, size);
    }
    EXPECT_EQ(path.calls, expected);
    EXPECT_EQ(queues.guaranteed.Size(), c.guaranteed);
    // Guaranteed and immediate goes out at once and leaves both queues empty; without the
    // immediate flag the record waits in the queue that matches its delivery.
    EXPECT_EQ(queues.nonGuaranteed.Size(), c.nonGuaranteed);
    // A record handed to the local server has no encoded size; a sent or
    // queued one carries it for the flush.
    if (c.session) {
      EXPECT_EQ(record->encodedSize, c.localServer ? 0 : std::stoi(size));
    }
  }
}

TEST(MessageQueue, AnswersTheContainerTypeForEveryClass) {
  NetworkMessageQueue queue;
  // The update class makes no difference to the answer, not even -1.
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
  // The same record serves both directions: this context fills it from the message, and the
  // receiving one below reads it into another message.
  NetworkMessageContext send(record.Get(), nullptr, -1, NetworkTransferDirection::ObjectToRecord);
  ASSERT_EQ(sent.TransferMsg(send), kNetworkTransferOk);

  VotingMissionProgressMessage kept;
  // Two old votes are put in first, so ending up with the single 3 shows that a transfer replaces
  // the list and does not add to it.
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

  // A chat record is of another type than the message expects, so the transfer must answer with an
  // error code.
  const NetworkMessageRef chat = CreateNetworkMessage(15);
  NetworkMessageContext wrong(chat.Get(), nullptr, -1, NetworkTransferDirection::RecordToObject);
  EXPECT_EQ(kept.TransferMsg(wrong), kNetworkTransferBadRecord);
}

}  // namespace
