/*
 * Labels chat lines by their sender, puts them into the list and sends the local player's own chat
 * and radio lines. SendChatMessage takes one of three paths: a server command, chat from the
 * living unit, or chat without a unit. The two radio senders only transmit; they add no line to
 * the list here. Label builds on SenderName, and ComposeText joins the label to the text on the
 * way to the list.
 */
#include "ui/chat/chat.h"

#include <utility>
#include <vector>

#include "entities/entity.h"

namespace {

// A sender with this id, or with id 0, is named from the world's facts; the network is asked only
// about other ids.
constexpr int32_t kOwnPlayerId = 1;

std::string Bracketed(std::string_view name) {
  return "(" + std::string(name) + ")";
}

}  // namespace

std::string Chat::SenderName(const ChatSenderFacts& facts) {
  if (facts.playerId == kOwnPlayerId || facts.playerId == 0) return facts.personName;
  std::string name;
  // A player the network does not know falls back to the person's name, so a line never fails for
  // want of an identity.
  return network_.IdentityName(facts.playerId, name) ? name : facts.personName;
}

std::string Chat::Label(int32_t channel, const Entity& sender) {
  const ChatSenderFacts facts = world_.SenderFacts(sender);
  if (!facts.hasPerson) return {};
  const bool player = facts.playerId != 0;
  const std::string name = SenderName(facts);
  // On the direct channel a player "Ann" becomes "(Ann)", while a sender who is no player stays
  // "Ann".
  if (channel == chat_channel::kDirect) return player ? Bracketed(name) : name;
  std::string label;
  // The role comes first: a driving player reads as the localized driver word plus " (Ann)", a
  // driver who is no player as the word alone. Without a role the non-player's bare name is
  // returned.
  if (channel == chat_channel::kVehicle && facts.inVehicle) {
    if (facts.drives) {
      label = world_.Localized(facts.aircraft ? "STR_PILOT" : "STR_DRIVER");
    } else if (!facts.crewPositionName.empty()) {
      label = facts.crewPositionName;
    } else if (!player) {
      return name;
    }
  } else if (chat_channel::IsCustom(channel)) {
    // A custom channel's call sign is the whole label; no player name is appended to it.
    return world_.CallSign(channel - chat_channel::kFirstCustom, sender);
  }
  // Outside the cases above a sender who is no player has an empty label, for example on the
  // global channel.
  if (!player) return label;
  return label.empty() ? name : label + " (" + name + ")";
}

void Chat::ComposeText(int32_t channel, const Entity* sender, std::string text, bool highlight,
                       bool alwaysVisible) {
  std::string label = sender != nullptr ? Label(channel, *sender) : std::string();
  list_.AddMessage(channel, std::move(label), std::move(text), highlight, alwaysVisible);
}

void Chat::ComposeFromSentence(int32_t channel, const Entity* sender,
                               const LocalizedStringArray& sentence, bool highlight,
                               bool alwaysVisible) {
  // An empty sentence is not formatted, and a null result becomes an empty text, which the drawing
  // skips.
  const RString text = sentence.Size() > 0 ? FormatLocalizedString(sentence) : RString();
  ComposeText(channel, sender, text.IsNull() ? std::string() : std::string(text.CStr()), highlight,
              alwaysVisible);
}

Entity* Chat::SpeakingUnit() {
  if (network_.ClientState() != kChatInGameState) return nullptr;
  int32_t lifeState = 0;
  Entity* const unit = world_.RealPlayerUnit(lifeState);
  // The life state is filled in by the call above, so it may be tested only after it.
  return unit != nullptr && lifeState != kChatDeadLifeState ? unit : nullptr;
}

void Chat::SendChatMessage(int32_t channel, std::string text) {
  // The first character alone decides, before any channel rule, so a command works without a
  // living unit. The text is not moved into the list because the network still needs it.
  if (!text.empty() && text[0] == '#') {
    list_.AddMessage(channel, {}, text, false, true);
    network_.SendServerCommand(text);
    return;
  }
  if (Entity* const unit = SpeakingUnit()) {
    if (channel == chat_channel::kTransmitter) {
      network_.SendTransmitterChat(text);
    } else {
      std::vector<Entity*> recipients;
      channels_.CollectChannelUnits(recipients, channel, *unit);
      // The global channel collects nobody and is sent with an empty list. Another channel without
      // recipients sends nothing, yet the player still sees the line below.
      if (channel == chat_channel::kGlobal || !recipients.empty()) {
        network_.SendChat(channel, *unit, recipients, text);
      }
    }
    ComposeText(channel, unit, std::move(text), false, true);
    return;
  }
  // With no unit to label by, the line carries the local player's name, without brackets even on
  // the direct channel.
  network_.SendChatWithoutUnit(channel, text);
  list_.AddMessage(channel, network_.LocalPlayerName(), std::move(text), false, true);
}

void Chat::SendRadioChat(int32_t channel, const Entity& senderObject, Entity* sender,
                         std::string_view text, std::string_view extra) {
  if (network_.ClientState() != kChatInGameState) return;
  std::vector<Entity*> recipients;
  // Recipients are reckoned from senderObject, while sender is only passed on to the network. This
  // collection knows fewer channels than the one SendRadioChatWave uses.
  channels_.CollectChannelUnitsForObject(recipients, channel, senderObject);
  if (channel == chat_channel::kGlobal || !recipients.empty()) {
    network_.SendRadioChat(channel, sender, recipients, text, extra);
  }
}

void Chat::SendRadioChatWave(int32_t channel, const Entity& senderUnit, std::string_view text,
                             Entity* sender, std::string_view wave) {
  if (network_.ClientState() != kChatInGameState) return;
  std::vector<Entity*> recipients;
  channels_.CollectChannelUnits(recipients, channel, senderUnit);
  if (channel == chat_channel::kGlobal || !recipients.empty()) {
    network_.SendRadioChatWave(channel, recipients, text, sender, wave);
  }
}

void Chat::AddLine(int32_t channel, std::string_view label, std::string_view text, bool highlight,
                   bool alwaysVisible) {
  list_.AddMessage(channel, std::string(label), std::string(text), highlight, alwaysVisible);
}

void Chat::AddPlayerLine(int32_t channel, std::string_view playerName, std::string_view text) {
  std::string label =
      channel == chat_channel::kDirect ? Bracketed(playerName) : std::string(playerName);
  list_.AddMessage(channel, std::move(label), std::string(text), false, true);
}

void Chat::AddStatusLine(std::string_view text, std::string_view style) {
  list_.AddStatusMessage(std::string(text), style);
}
