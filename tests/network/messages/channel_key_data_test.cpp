/*
 * Checks the channel's key objects and the steps by which one key replaces another. A raw key is
 * turned into a working key and an id that depend on the direction. New keys wait in a queue, are
 * announced and then activated in the order they were added, and the replaced key stays usable for
 * a limited time. The remaining tests cover the window that refuses repeated counters and the
 * derivation of one key per direction from a shared secret.
 */
#include "network/messages/channel_key_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Scrambling twice gives the plain bytes back. That works only because each call starts the stream
// anew; a position kept between calls would make the second pass use other stream bytes.
TEST(ChannelKeyData, ScrambleRestoresAndRestartsItsStreamOnEveryCall) {
  const SClientEncryptionData& key = InitialClientEncryptionData();
  std::vector<uint8_t> first = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<uint8_t> plain = first;
  key.Scramble(first.data(), first.size());
  EXPECT_NE(first, plain);
  std::vector<uint8_t> second = plain;
  key.Scramble(second.data(), second.size());
  EXPECT_EQ(first, second);  // the same stream from its start
  key.Scramble(first.data(), first.size());
  EXPECT_EQ(first, plain);
  // A long buffer starts with the same stream as a short one.
  std::vector<uint8_t> longer(40, 0);
  // Both buffers hold zeros, so the first 8 results can differ only if the stream depends on the
  // length of the buffer.
  key.Scramble(longer.data(), longer.size());
  std::vector<uint8_t> shorter(8, 0);
  key.Scramble(shorter.data(), shorter.size());
  EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), longer.begin()));
}

TEST(ChannelKeyData, TheTwoDirectionsNeverShareAWorkingKey) {
  // Both directions get the same raw key, so any difference must come from the direction itself.
  const std::vector<uint8_t> raw(32, 0x5A);
  SClientEncryptionData client;
  SServerEncryptionData server;
  client.Init(raw);
  server.Init(raw);
  EXPECT_NE(client.WorkingKey(), server.WorkingKey());
  EXPECT_NE(client.KeyId(), server.KeyId());
  EXPECT_NE(InitialClientEncryptionData().WorkingKey(), InitialServerEncryptionData().WorkingKey());
  // The derivation depends on the raw key too.
  SClientEncryptionData other;
  other.Init(std::vector<uint8_t>(32, 0x5B));
  EXPECT_NE(client.WorkingKey(), other.WorkingKey());
  // Init gives the Crc form; keys set up with InitSealed take the Sealed form.
  EXPECT_EQ(client.Form(), PacketForm::Crc);
}

TEST(ChannelKeyData, KeyIdHashesSignedBytesFromTheLength) {
  EXPECT_EQ(KeyIdOf(nullptr, 0), 0);
  const uint8_t one[] = {0x01};
  const uint8_t minus[] = {0xFF};
  EXPECT_NE(KeyIdOf(one, 1), KeyIdOf(minus, 1));
  // 0xFF counts as -1: length 1 times the multiplier, minus one.
  EXPECT_EQ(KeyIdOf(minus, 1), static_cast<int32_t>(1u * 378551u - 1u));
}

// Returns a key through its base type, ready to be moved into a queue. The raw key and the sealing
// key share one fill byte.
std::unique_ptr<AEncryptionData> SealedKey(uint8_t fill) {
  auto data = std::make_unique<SServerEncryptionData>();
  AeadKey key{};
  key.fill(fill);
  data->InitSealed(std::vector<uint8_t>(32, fill), key);
  return data;
}

TEST(ChannelKeyData, QueueActivatesOldestFirstAndHoldsAtMostTwoPending) {
  EncryptionDataQueue queue(InitialServerEncryptionData().Copy(), 1);
  EXPECT_FALSE(ActivateNext(queue, 0));  // nothing pending: no change
  EXPECT_EQ(queue.Current().Form(), PacketForm::Crc);

  ASSERT_TRUE(AddServerEncryptionData(queue, std::vector<uint8_t>(32, 1), AeadKey{}));
  ASSERT_TRUE(AddServerEncryptionData(queue, std::vector<uint8_t>(32, 2), AeadKey{}));
  // The two pending keys come on top of the current one. A refused key leaves them as they are.
  EXPECT_FALSE(AddServerEncryptionData(queue, std::vector<uint8_t>(32, 3), AeadKey{}));
  EXPECT_EQ(queue.PendingCount(), 2u);

  // Each call hands out the next raw key not yet announced and counts it in announced; an empty
  // result means that none is left. Announcing does not activate a key.
  EXPECT_EQ(NextToAnnounce(queue), std::vector<uint8_t>(32, 1));
  EXPECT_EQ(NextToAnnounce(queue), std::vector<uint8_t>(32, 2));
  EXPECT_TRUE(NextToAnnounce(queue).empty());
  EXPECT_EQ(queue.announced, 2);

  ASSERT_TRUE(ActivateNext(queue, 0));
  EXPECT_EQ(queue.Current().RawKey(), std::vector<uint8_t>(32, 1));
  EXPECT_EQ(queue.Current().Form(), PacketForm::Sealed);
  // The activated key leaves the pending ones, so announced drops with it and keeps counting keys
  // still pending. A call with nothing pending must not take it below zero.
  EXPECT_EQ(queue.announced, 1);
  ASSERT_TRUE(ActivateNext(queue, 0));
  EXPECT_EQ(queue.Current().RawKey(), std::vector<uint8_t>(32, 2));
  EXPECT_EQ(queue.announced, 0);
  EXPECT_FALSE(ActivateNext(queue, 0));
  EXPECT_EQ(queue.announced, 0);
}

TEST(ChannelKeyData, ThePreviousKeyServesOnlyWithinTheGracePeriod) {
  EncryptionDataQueue queue(InitialServerEncryptionData().Copy(), 1);
  EXPECT_EQ(queue.PreviousWithinGrace(0), nullptr);
  ASSERT_TRUE(queue.Append(SealedKey(7)));
  const uint64_t switchedAt = 1'000'000;
  ASSERT_TRUE(queue.ActivateNext(switchedAt));
  // The old key is still given 4,999,999 microseconds after the switch, but no longer once exactly
  // the grace period has passed.
  AEncryptionData* const previous = queue.PreviousWithinGrace(switchedAt + 4'999'999);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(previous->Form(), PacketForm::Crc);
  EXPECT_EQ(queue.PreviousWithinGrace(switchedAt + EncryptionDataQueue::kPreviousFormGraceUs),
            nullptr);
  // Once expired it stays gone.
  EXPECT_EQ(queue.PreviousWithinGrace(switchedAt), nullptr);
}

// A counter is fresh if it was not accepted before and is less than 64 below the highest accepted
// one. An unused window takes 0 as fresh, so "nothing seen" differs from "0 seen". Going from 10
// to 80 moves the window by 70, more than its width, and must leave no old mark at 79.
TEST(ChannelKeyData, ReplayWindowAcceptsEachCounterOnceWithin64) {
  struct Case {
    std::vector<uint64_t> accepted;
    uint64_t probe;
    bool fresh;
  };
  const Case cases[] = {
      {{}, 0, true},        {{0}, 0, false},       {{0}, 1, true},       {{5, 3}, 4, true},
      {{5, 3}, 3, false},   {{100}, 37, true},  // 63 below the highest: still inside
      {{100}, 36, false},                       // 64 below: outside the window
      {{1, 200}, 1, false}, {{2, 1, 0}, 1, false}, {{10, 80}, 79, true},
  };
  for (const Case& c : cases) {
    ReplayWindow window;
    for (const uint64_t counter : c.accepted) window.Accept(counter);
    EXPECT_EQ(window.IsFresh(c.probe), c.fresh) << "probe " << c.probe;
  }
}

TEST(ChannelKeyData, BothEndsDeriveTheSameDistinctDirectionKeys) {
  const X25519Key serverScalar = GenerateX25519Scalar();
  const X25519Key clientScalar = GenerateX25519Scalar();
  X25519Key serverPublic{};
  X25519Key clientPublic{};
  ASSERT_TRUE(X25519PublicKey(serverScalar, serverPublic));
  ASSERT_TRUE(X25519PublicKey(clientScalar, clientPublic));
  X25519Key serverSecret{};
  X25519Key clientSecret{};
  ASSERT_TRUE(X25519SharedSecret(serverScalar, clientPublic, serverSecret));
  ASSERT_TRUE(X25519SharedSecret(clientScalar, serverPublic, clientSecret));

  ChannelDirectionKeys onServer;
  ChannelDirectionKeys onClient;
  // Both ends pass the server's public key first and the client's second, whichever is their own.
  // Swapping them on one end would break the match.
  ASSERT_TRUE(DeriveChannelDirectionKeys(serverSecret, serverPublic, clientPublic, 5, onServer));
  ASSERT_TRUE(DeriveChannelDirectionKeys(clientSecret, serverPublic, clientPublic, 5, onClient));
  EXPECT_EQ(onServer.clientToServer, onClient.clientToServer);
  EXPECT_EQ(onServer.serverToClient, onClient.serverToClient);
  EXPECT_NE(onServer.clientToServer, onServer.serverToClient);

  ChannelDirectionKeys otherPlayer;
  // Only the number changes, from 5 to 6, so it must be part of the derivation.
  ASSERT_TRUE(DeriveChannelDirectionKeys(serverSecret, serverPublic, clientPublic, 6, otherPlayer));
  EXPECT_NE(otherPlayer.clientToServer, onServer.clientToServer);
}

}  // namespace
