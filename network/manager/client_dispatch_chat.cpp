// The client's chat, radio and voice rows: the channel checks, the lines
// the chat list shows and the garbling of a distant transmitter. The radio
// and voice layers take the rest.
#include <algorithm>
#include <random>
#include <string>

#include "core/diagnostics.h"
#include "network/messages/network_bodies.h"
#include "network/manager/network_client.h"

namespace {

// Both ends of the range are accepted, so the valid channels run from 0 to 17; -1 and 18 are the
// nearest refused values.
constexpr int32_t kLastChatChannel = 17;
constexpr int32_t kTransmitterChatChannel = 2;
constexpr int32_t kFirstCustomRadioChannel = 6;
constexpr int32_t kLastCustomRadioChannel = 15;
// Counted in chars of the std::string, and the cut adds no mark to show that text is missing.
constexpr size_t kShownChatTextLimit = 150;

// Works on a copy, so the message body keeps its full text. A text of 200 chars yields its first
// 150; a shorter one comes back unchanged.
std::string ChatText(const RString& text) {
  std::string line = text.CStr();
  if (line.size() > kShownChatTextLimit) line.resize(kShownChatTextLimit);
  return line;
}

// Used when the client has no random_ of its own. The generator is thread_local, so each thread
// seeds one on its first call and draws without a lock. Results lie from 0 up to, but not
// including, 1.
float DefaultRandom() {
  static thread_local std::minstd_rand generator(std::random_device{}());
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator);
}

}  // namespace

// The share of a transmitter's characters lost at `distanceSqr` from a
// listener who hears up to `audibleSqr`: none up to about a quarter of the
// range (squared), half of them at its edge and beyond.
float TransmitterGarbleProbability(float distanceSqr, float audibleSqr) {
  // A range of zero or less counts as being at the edge, which avoids a division by zero and gives
  // the full loss of 0.5.
  const float ratio = audibleSqr > 0.0f ? distanceSqr / audibleSqr : 1.0f;
  // The curve is quadratic in the ratio of squared distances. A ratio of 0.25 gives 0.034 - 0.04,
  // below zero and clamped to 0; 0.5 gives 0.095; 1 gives exactly 0.5, and anything larger is held
  // there.
  return std::clamp(0.54f * ratio * ratio - 0.04f, 0.0f, 0.5f);
}

// `row` serves only to name the message in the log line. The caller must drop the message on
// false, because nothing is corrected here.
bool NetworkClient::ChatChannelValid(int32_t channel, const char* row) const {
  if (channel >= 0 && channel <= kLastChatChannel) return true;
  LstF("%s received bad channel %d", row, channel);
  return false;
}

// True means that the type belongs to this table, not that the message had an effect: an
// unreadable body or a refused channel still returns true. False comes only from the default case.
bool NetworkClient::DispatchChat(NetworkMessage& message, int32_t type) {
  switch (type) {
    case ChatMessage::kType:
      OnChat(message);
      return true;
    case TransmitterChatMessage::kType:
      OnTransmitterChat(message);
      return true;
    // The body is read only to check its channel. What goes on to the game is the whole message,
    // so the part that handles it reads the fields again.
    case RadioChatMessage::kType: {
      RadioChatMessage body;
      if (!ReadNetworkBody(message, this, body)) return true;
      if (ChatChannelValid(body.channel, "NMTRadioChat"))
        ToGame(ClientGamePart::Chat, message, type);
      return true;
    }
    case RadioChatWaveMessage::kType: {
      RadioChatWaveMessage body;
      if (!ReadNetworkBody(message, this, body)) return true;
      if (ChatChannelValid(body.channel, "NMTRadioChatWave")) {
        ToGame(ClientGamePart::Chat, message, type);
      }
      return true;
    }
    case LocalizedChatMessage::kType: {
      LocalizedChatMessage body;
      if (!ReadNetworkBody(message, this, body)) return true;
      if (ChatChannelValid(body.channel, "NMTLocalizedChat")) {
        ToGame(ClientGamePart::Chat, message, type);
      }
      return true;
    }
    // The type counts as handled although it is only logged, so it does not come back to the
    // caller as unknown.
    case 19:
      ErrF("Network message 'SetSpeaker' not implemented!");
      return true;
    case CreateRadioChannelMessage::kType:
    case RadioChannelLabelMessage::kType:
    case RadioChannelCallSignMessage::kType:
    case RadioChannelUnitsMessage::kType: {
      // The four bodies start with the channel.
      RadioChannelLabelMessage channel;
      // Lies outside the custom range, so a number that was never set could not pass the check
      // below.
      int32_t number = -1;
      if (type == CreateRadioChannelMessage::kType) {
        CreateRadioChannelMessage body;
        if (!ReadNetworkBody(message, this, body)) return true;
        number = body.channel;
      } else if (type == RadioChannelLabelMessage::kType) {
        if (!ReadNetworkBody(message, this, channel)) return true;
        number = channel.channel;
      } else if (type == RadioChannelCallSignMessage::kType) {
        RadioChannelCallSignMessage body;
        if (!ReadNetworkBody(message, this, body)) return true;
        number = body.channel;
      } else {
        RadioChannelUnitsMessage body;
        if (!ReadNetworkBody(message, this, body)) return true;
        number = body.channel;
      }
      // Only channels 6 to 15 can be created, labelled or given units here. Others are dropped
      // without a log line, unlike the chat rows, which report a bad channel.
      if (number >= kFirstCustomRadioChannel && number <= kLastCustomRadioChannel) {
        ToGame(ClientGamePart::Chat, message, type);
      }
      return true;
    }
    case SubscribeRadiosMessage::kType:
    case SubscribePASReceiversMessage::kType: {
      int32_t player = 0;
      if (type == SubscribeRadiosMessage::kType) {
        SubscribeRadiosMessage body;
        if (!ReadNetworkBody(message, this, body)) return true;
        player = body.player;
      } else {
        SubscribePASReceiversMessage body;
        if (!ReadNetworkBody(message, this, body)) return true;
        player = body.player;
      }
      // The player must already have an identity on this client; a subscription for an unknown
      // player is dropped silently and is not kept for later.
      if (FindIdentity(player) != nullptr) ToGame(ClientGamePart::Voice, message, type);
      return true;
    }
    case StatusChatMessage::kType: {
      StatusChatMessage body;
      if (ReadNetworkBody(message, this, body))
        display_->StatusLine(body.text.CStr(), body.color.CStr());
      return true;
    }
    // Both types are passed on unread, with no check of the player or of the client's state.
    case ConnectVoiceDirectMessage::kType:
    case 133:  // UpdateClientInfoDpid: a player's camera for the voice recipients
      ToGame(ClientGamePart::Voice, message, type);
      return true;
    default:
      return false;
  }
}

// Shows the line directly through display_ and does not involve the game's chat part. The channel
// is checked before anything is shown.
void NetworkClient::OnChat(NetworkMessage& message) {
  ChatMessage body;
  if (!ReadNetworkBody(message, this, body)) return;
  if (!ChatChannelValid(body.channel, "NMTChat")) return;
  // Persons and their names come with the world: the message's own name
  // stands for the sender until then.
  display_->ChatLine(body.channel, body.name.CStr(), ChatText(body.text));
}

void NetworkClient::OnTransmitterChat(NetworkMessage& message) {
  TransmitterChatMessage body;
  if (!ReadNetworkBody(message, this, body)) return;
  // The distance comes from the message and the audible range from this client. One probability
  // holds for the whole line.
  const float loss = TransmitterGarbleProbability(body.distanceSqr, audibleDistanceSqr_);
  std::string text = ChatText(body.text);
  // Within clear range the text stays as it is and no random numbers are drawn.
  if (loss > 0.0f) {
    // Each char gets its own draw, spaces included, so the line keeps its length. At a loss of 0.5
    // about half the chars become dots. The text is already shortened, so there are at most 150
    // draws.
    for (char& c : text) {
      if ((random_ ? random_() : DefaultRandom()) < loss) c = '.';
    }
  }
  display_->ChatLine(kTransmitterChatChannel, body.name.CStr(), text);
}
