#pragma once
// What the animal process tests read from a headless client and how its
// player is steered: the animals of a type with the places their creation
// and position updates carried, the player's own place, and a run at a
// point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "network/formats/network_data_type.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace server_process_test {

// The message types that carry the player's own place.
inline constexpr int32_t kPlayerPositionType = 227;
inline constexpr int32_t kPlayerBacktrackingType = 228;

inline void ReplaceInSampleFile(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  std::string text = vorn::test::TempDir::Read(file);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct Placement {
  Vector3 position;
  float heading = 0.0f;
};

// An animal the client was told of, with its places in the order its
// creation and position updates carried them.
struct TrackedAnimal {
  std::optional<NetworkId> id;
  std::vector<Vector3> places;
};
using TrackedAnimals = std::vector<TrackedAnimal>;

inline const TrackedAnimal* FindAnimal(const TrackedAnimals& animals, const std::optional<NetworkId>& id) {
  const auto found =
      std::find_if(animals.begin(), animals.end(), [&id](const TrackedAnimal& animal) { return animal.id == id; });
  return found != animals.end() ? &*found : nullptr;
}

// The animals of `typeName` the client was told of.
inline TrackedAnimals AnimalPlaces(const HeadlessClient& client, const std::string& typeName) {
  TrackedAnimals animals;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record == nullptr) continue;
    if (IsObjectCreationType(message.type)) {
      const auto* const type = static_cast<const RString*>(
          MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
      if (type == nullptr || std::string(type->CStr()) != typeName) continue;
      TrackedAnimal& animal = animals.emplace_back(TrackedAnimal{ObjectMessageId(*message.record), {}});
      if (const std::optional<Vector3> at = MessageVectorItem(*message.record, message.type, "position"))
        animal.places.push_back(*at);
      continue;
    }
    if (message.type != NetworkMessageUpdatePositionLightAI::kType) continue;
    const auto animal =
        std::find_if(animals.begin(), animals.end(),
                     [&message](const TrackedAnimal& known) { return known.id == ObjectMessageId(*message.record); });
    if (animal == animals.end()) continue;
    if (const auto* const update = dynamic_cast<const NetworkMessageUpdatePositionLightAI*>(message.record.Get()))
      animal->places.push_back(update->position);
  }
  return animals;
}

inline std::optional<Placement> AnsweredPlace(const HeadlessClient& client) {
  std::optional<Placement> place;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerBacktrackingType || message.record == nullptr) continue;
    const std::optional<Vector3> position = MessageVectorItem(*message.record, message.type, "position");
    const std::optional<float> heading = MessageFloatItem(*message.record, message.type, "orientation");
    if (position && heading) place = Placement{*position, *heading};
  }
  return place;
}

inline std::optional<Placement> CreatedPlace(const HeadlessClient& client, const std::optional<NetworkId>& person) {
  std::optional<Placement> place;
  if (!person) return place;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerPositionType && !IsObjectCreationType(message.type)) continue;
    if (message.record == nullptr || ObjectMessageId(*message.record) != person) continue;
    const std::optional<Vector3> position = MessageVectorItem(*message.record, message.type, "position");
    const std::optional<float> heading = MessageFloatItem(*message.record, message.type, "orientation");
    if (position) place = Placement{*position, heading.value_or(place ? place->heading : 0.0f)};
  }
  return place;
}

// Where the client's own character stands: the server's last answer to
// its moves, else where it was made.
inline std::optional<Placement> PlayerPlace(const HeadlessClient& client) {
  if (std::optional<Placement> answered = AnsweredPlace(client)) return answered;
  return CreatedPlace(client, client.OwnPerson());
}

inline float TurnBetween(float from, float to) {
  float turn = std::remainder(to - from, 2.0f * std::numbers::pi_v<float>);
  if (turn <= -std::numbers::pi_v<float>) turn += 2.0f * std::numbers::pi_v<float>;
  return turn;
}

inline float HeadingTowards(const Vector3& from, const Vector3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

// Turns the player toward `heading` and moves at `speed` once it faces it.
inline void SteerTowards(HeadlessInput& controls, const Placement& player, float heading, float speed) {
  const float turn = TurnBetween(player.heading, heading);
  controls.Turn(std::clamp(2.0f * turn, -2.0f, 2.0f));
  controls.Move(std::fabs(turn) < 0.5f ? speed : 0.0f, 0.0f);
}

inline std::string Describe(const Vector3& place) {
  char text[64];
  std::snprintf(text, sizeof text, "[%.1f %.1f %.1f]", static_cast<double>(place.x), static_cast<double>(place.y),
                static_cast<double>(place.z));
  return text;
}

inline std::string Describe(const TrackedAnimals& animals) {
  std::string text;
  for (const auto& [id, places] : animals) {
    text += "animal:";
    const size_t step = places.size() > 12 ? places.size() / 12 : 1;
    for (size_t i = 0; i < places.size(); i += step) text += " " + Describe(places[i]);
    text += "\n";
  }
  return text;
}

}  // namespace server_process_test
