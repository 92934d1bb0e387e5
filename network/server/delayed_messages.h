#pragma once
// The messages a player receives later and by importance (explosions,
// shots, decals, actions): their score for one player, the per-player cap
// on how many wait, and the ranking that picks the ones worth sending this
// frame and lets the rest fade out.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "network/server/server_records.h"

// The thresholds of the settings file: a message is sent while its score
// reaches the first and its faded priority the second.
struct DelayedMessageThresholds {
  float minErrorToSend = 0.001f;
  float minErrorToSendNear = 0.01f;
};

// One message's worth for one player now.
struct DelayedMessageScore {
  // The priority faded by the message's age.
  float priority = 0.0f;
  // The faded priority weakened by distance beyond 20 m.
  float score = 0.0f;
};

struct DelayedCandidate {
  Ref<DelayedMessageInfo> message;
  DelayedMessageScore score;
};

// Messages one player may have waiting; past it the lowest score goes.
inline constexpr size_t kMaxDelayedMessagesPerPlayer = 1024;

// `centre` is the player's bubble centre (x of the lowest float: unknown);
// `nowMs` the game time.
DelayedMessageScore ScoreDelayedMessage(const DelayedMessageInfo& message, const Vector3& centre,
                                        int64_t nowMs);

bool PassesDelayedThresholds(const DelayedMessageScore& score,
                             const DelayedMessageThresholds& thresholds);

// Appends the message to a player's list; when the list is full the
// message of lowest score (the new one included) is dropped. Answers how
// many were dropped (0 or 1).
size_t AppendDelayedMessage(std::vector<Ref<DelayedMessageInfo>>& list,
                            Ref<DelayedMessageInfo> message, const Vector3& centre, int64_t nowMs);

// Scores every waiting message in order: the ones that pass become
// candidates, the others leave the list.
void RankDelayedMessages(std::vector<Ref<DelayedMessageInfo>>& list, const Vector3& centre,
                         int64_t nowMs, const DelayedMessageThresholds& thresholds,
                         std::vector<DelayedCandidate>& candidates);

// Keeps the `room` candidates of highest score (ties in list order) when
// there are more.
void KeepBestDelayedCandidates(std::vector<DelayedCandidate>& candidates, size_t room);
