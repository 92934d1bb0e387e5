#pragma once
// The custom radio channels' call signs and the percent macros of radio and
// chat texts: "%%" is a percent sign, "%NAME" the value of a macro (names
// of letters, digits and underscores, compared without regard to case) and
// "%$NAME" the localized text of a stringtable name.
//
// Call signs and labels come from scripts and from clients' radio messages:
// the expanded text is cut to kMaxExpandedRadioText bytes at a character
// boundary, and a name longer than kMaxRadioMacroName expands to nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Entity;
struct CustomChannel;

inline constexpr size_t kMaxExpandedRadioText = 1024;
inline constexpr size_t kMaxRadioMacroName = 64;

// What the macros read of the sender of a radio text.
struct RadioSenderFacts {
  // The side of the sender's AI unit: 0 east, 1 west, 2 guerrilla, 3
  // civilian; any other value (or none) gives "?".
  int32_t side = -1;
  // The person's name (the player identity's when a player is attached).
  std::string personName;
  int64_t objectId = 0;
  // The display name of the unit's vehicle and the sender's position in
  // it; both empty on foot.
  std::string vehicleName;
  std::string vehiclePosition;
};

// Reads the facts of a sending entity from the person, unit and vehicle
// layers; the installed one answers until those layers land: the object
// id only, no side, name or vehicle.
class IRadioSenders {
 public:
  virtual ~IRadioSenders() = default;
  virtual RadioSenderFacts Facts(const Entity& sender) const;
};
const IRadioSenders& TheRadioSenders();
// Installs one (null: the stand-in again) and returns the previous.
const IRadioSenders* InstallRadioSenders(const IRadioSenders* senders);

// The text with its macros replaced; the channel gives CHANNEL_LABEL, the
// sender the unit macros (empty without either).
std::string ExpandRadioText(std::string_view text, const CustomChannel* channel, const RadioSenderFacts* sender);
// The same for a sending entity, through the installed sender facts.
std::string ExpandRadioText(std::string_view text, const CustomChannel* channel, const Entity* sender);

// The channel's call sign ("%UNIT_SIDE" when it has none), expanded for the
// sender.
std::string FormatCallSign(const CustomChannel& channel, const RadioSenderFacts* sender);
