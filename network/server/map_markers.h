#pragma once
// The map markers players have placed, kept so that a player who joins
// later sees the shared ones. Each marker remembers who placed it: only
// that player, the server's own player or the administrator may move or
// delete it, and each player may hold only so many.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/formats/network_message.h"

class MapMarkers {
 public:
  static constexpr size_t kMaxPerPlayer = 64;
  static constexpr size_t kMaxTotal = 1024;
  static constexpr size_t kMaxNameCharacters = 64;

  struct Entry {
    NetworkMessageRef message;
    int32_t channel = 0;
    int32_t creator = 0;
    std::string name;
  };

  enum class Result : uint8_t { Done, NameTooLong, TooManyOfPlayer, TooMany, NotOwner, NotFound };

  // A marker of the same name takes the new one, else it is appended.
  // `privileged`: the server's own player or the administrator, who may
  // replace anyone's marker and are held to no per-player cap.
  Result Create(int32_t creator, bool privileged, const std::string& name, int32_t channel,
                NetworkMessage& message);
  // Whether the player may delete the marker of that name; Done when so.
  Result CheckDelete(int32_t player, bool privileged, const std::string& name) const;
  // Removes the first marker of that name.
  void Delete(const std::string& name);
  void Clear() { entries_.clear(); }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  const Entry* Find(const std::string& name) const;
  size_t CountOf(int32_t creator) const;

  std::vector<Entry> entries_;
};
