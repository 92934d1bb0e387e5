/*
 * Keeps the markers in one vector in the order they were first placed and looks them up by
 * scanning for the name. Create replaces or appends after its checks. CheckDelete gives the
 * verdict on a removal, while Delete removes without asking who placed the marker, so the check
 * has to come first.
 */
#include "network/server/map_markers.h"

#include <algorithm>

#include "network/server/chat_text.h"

// The pointer aims into the vector, so the next Create, Delete or Clear can leave it dangling.
const MapMarkers::Entry* MapMarkers::Find(const std::string& name) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&name](const Entry& entry) { return entry.name == name; });
  return found != entries_.end() ? &*found : nullptr;
}

size_t MapMarkers::CountOf(int32_t creator) const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(),
                    [creator](const Entry& entry) { return entry.creator == creator; }));
}

MapMarkers::Result MapMarkers::Create(int32_t creator, bool privileged, const std::string& name,
                                      int32_t channel, NetworkMessage& message) {
  if (CharacterCount(name) > kMaxNameCharacters) return Result::NameTooLong;
  const auto existing = std::find_if(entries_.begin(), entries_.end(),
                                     [&name](const Entry& entry) { return entry.name == name; });
  if (existing != entries_.end()) {
    // Replacing leaves `creator` alone: a marker of player 5 moved by the administrator still
    // belongs to player 5.
    if (!privileged && existing->creator != creator) return Result::NotOwner;
    existing->message = NetworkMessageRef(&message);
    existing->channel = channel;
    return Result::Done;
  }
  // The caps come after the replace branch, so a full list still lets existing markers move.
  if (entries_.size() >= kMaxTotal) return Result::TooMany;
  if (!privileged && CountOf(creator) >= kMaxPerPlayer) return Result::TooManyOfPlayer;
  entries_.push_back({NetworkMessageRef(&message), channel, creator, name});
  return Result::Done;
}

MapMarkers::Result MapMarkers::CheckDelete(int32_t player, bool privileged,
                                           const std::string& name) const {
  if (privileged) return Result::Done;
  const Entry* const existing = Find(name);
  // A privileged caller gets Done even for an unknown name; Delete then does nothing.
  if (existing == nullptr) return Result::NotFound;
  return existing->creator == player ? Result::Done : Result::NotOwner;
}

void MapMarkers::Delete(const std::string& name) {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&name](const Entry& entry) { return entry.name == name; });
  if (found != entries_.end()) entries_.erase(found);
}
