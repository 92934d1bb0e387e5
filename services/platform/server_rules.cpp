/*
 * Turns the network server's current values into the record that the platform session publishes.
 * BuildPublishedRules copies the plain values, formats the key values as text, and calls
 * BuildServerTags for the compact tag string and MinutesLeft for the remaining time. The functions
 * keep no state, so the same input gives the same rules.
 */
#include "services/platform/server_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The language key carries the id with this flag.
constexpr int32_t kRulesLanguageFlag = 65536;
constexpr int32_t kRunningState = 6;
constexpr int32_t kMinutesWithoutEstimate = 15;

void AppendTag(std::string& tags, const std::string& tag) {
  // This check keeps the subtraction below from wrapping. With 1020 characters already held,
  // "no3rd," adds only "no3".
  if (tags.size() >= kServerTagsLimit) return;
  tags.append(tag, 0, kServerTagsLimit - tags.size());
}

std::string Decimal(int64_t value) { return std::to_string(value); }

}  // namespace

std::string BuildServerTags(const ServerRulesValues& values) {
  std::string tags;
  if (values.thirdPersonDisabled) AppendTag(tags, "no3rd,");
  if (values.shardKind == 1 || values.shardKind == 2) AppendTag(tags, "external,");
  // Kind 2 carries both tags, kind 1 only "external,".
  if (values.shardKind == 2) AppendTag(tags, "privHive,");
  AppendTag(tags, "shard" + values.shardText + ",");
  AppendTag(tags, "lqs" + Decimal(std::max(values.loginQueueLength, 0)) + ",");
  if (values.timeAcceleration > 0.0f) {
    char text[64];
    std::snprintf(text, sizeof text, "etm%f,", static_cast<double>(values.timeAcceleration));
    AppendTag(tags, text);
  }
  const double fraction = std::clamp(static_cast<double>(values.timeOfDay), 0.0, 1.0);
  const double hoursExact = fraction * 24.0;
  // The clamps keep the end of the day on the clock: 1.0 gives 24 hours, held at 23, and then 60
  // minutes, held at 59, so "23:59". A fraction of 0.5 gives "12:00".
  const int hours = std::clamp(static_cast<int>(hoursExact), 0, 23);
  const int minutes = std::clamp(static_cast<int>((hoursExact - hours) * 60.0), 0, 59);
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d", hours, minutes);
  AppendTag(tags, clock);
  return tags;
}

int32_t MinutesLeft(const ServerRulesValues& values) {
  if (values.serverState != kRunningState) return 0;
  if (values.estimatedEndMs <= 0) return kMinutesWithoutEstimate;
  const double secondsLeft = static_cast<double>(values.estimatedEndMs / 1000) -
                             static_cast<double>(values.gameTimeMs / 1000);
  // Rounds to the nearest minute, halves upward: an end at 200000 and a time of 50000 leave 150
  // seconds, or 2.5 minutes, published as 3. An end already past gives 1, since 0 is kept for the
  // other states.
  const auto minutes = static_cast<int64_t>(std::lround(secondsLeft / 60.0));
  return static_cast<int32_t>(std::clamp<int64_t>(minutes, 1, INT32_MAX));
}

PublishedRules BuildPublishedRules(const ServerRulesValues& values) {
  PublishedRules rules;
  rules.maxPlayers = values.playerLimit;
  rules.passwordProtected = values.locked || values.passwordSet;
  rules.serverName = values.serverName;
  rules.mapName = values.mapName;
  rules.keyValues = {
      {"requiredVersion", "62"},
      {"island", values.worldName},
      {"dedicated", values.dedicated ? "1" : "0"},
      {"language", Decimal(int64_t{values.languageId} + kRulesLanguageFlag)},
      {"requiredBuild", Decimal(std::min(values.requiredBuild, kPublishedBuildCap))},
      {"allowedBuild", Decimal(values.allowedBuild)},
  };
  rules.tags = BuildServerTags(values);
  rules.trailingKeyValues = {{"platform", "win"}, {"timeLeft", Decimal(MinutesLeft(values))}};
  rules.players = values.players;
  return rules;
}
