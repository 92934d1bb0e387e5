/*
 * Carries each login from its first message to an identity ready to be accepted. OnLogin starts
 * the ticket check and queues the custom files; Step then moves things on, feeding the platform's
 * answers to OnAnswer and noting whose files are out. Approval and files may come in either order.
 * logins_ and order_ hold the same players, order_ by arrival, so entries must be added to and
 * removed from both together.
 */
#include "network/server/player_logins.h"

#include <algorithm>

#include "network/manager/network_component.h"
#include "network/server/ban_list.h"
#include "network/server/connection_host.h"
#include "network/server/custom_file_distribution.h"
#include "network/server/kick_off.h"
#include "network/server/platform_tickets.h"
#include "network/server/server_records.h"

void PlayerLogins::OnLogin(int32_t from, const PlayerIdentity& received) {
  const NetworkPlayerInfo* record = FindPlayerRecord(host_, from);
  if (record == nullptr) {
    host_.CountDrop(from, login_drop::kNoRecord);
    return;
  }
  if (logins_.contains(from)) {
    host_.CountDrop(from, login_drop::kSecond);
    return;
  }
  // A dpnid that belongs to no record passes this test, because the stored copy gets the sender's
  // own number below.
  if (received.dpnid != from && FindPlayerRecord(host_, received.dpnid) != nullptr) {
    host_.CountDrop(from, login_drop::kSpoofed);
    return;
  }
  Login& login = logins_[from];
  order_.push_back(from);
  login.identity = received;
  login.identity.dpnid = from;
  login.identity.name = RString(record->name.c_str());

  // The server's own player skips the ticket and ban checks and waits just for its files.
  if (from == kLocalPlayerId) {
    login.approved = true;
    login.verified = true;
  } else {
    std::string refusal;
    const std::string idText = login.identity.id.CStr();
    const AutoArray<uint8_t>& ticket = login.identity.platformTicket;
    if (!tickets_.BeginCheck(
            from, static_cast<uint64_t>(login.identity.platformUserId), idText,
            std::span<const uint8_t>(ticket.Data(), static_cast<size_t>(ticket.Size())), refusal)) {
      End(from, login, kick_reason::kAuthFailed, refusal);
      return;
    }
    login.waitingForAnswer = true;
    login.checkStart = host_.NowMs();
  }
  files_.AddPending(login.identity);
  host_.SendLoginAnswers(from);
}

// The entry stays in logins_ with its flag set, so a late answer is ignored and another login
// still counts as a second one.
void PlayerLogins::End(int32_t player, Login& login, int32_t reason, const std::string& text) {
  login.ended = true;
  login.waitingForAnswer = false;
  files_.DropPending(player);
  kicks_.KickOff(player, reason, text);
}

void PlayerLogins::OnAnswer(Login& login, bool approved, bool verified, const std::string& reason) {
  const int32_t player = login.identity.dpnid;
  login.waitingForAnswer = false;
  if (!approved) {
    End(player, login, kick_reason::kAuthRejected, reason);
    return;
  }
  const std::string idText = login.identity.id.CStr();
  // The id must be the plain decimal form of the user id: for 1234, "1234" passes and "01234" ends
  // the login.
  if (verified && idText != std::to_string(static_cast<uint64_t>(login.identity.platformUserId))) {
    End(player, login, kick_reason::kAuthFailed, "The login id is not the platform's user id");
    return;
  }
  bans_.Reload();
  if (bans_.Contains(idText)) {
    End(player, login, kick_reason::kBanned, {});
    return;
  }
  login.approved = true;
  login.verified = verified;
}

std::vector<PlayerIdentity> PlayerLogins::Step() {
  for (const TicketAnswer& answer : tickets_.TakeAnswers()) {
    const auto found = logins_.find(answer.player);
    if (found == logins_.end() || found->second.ended || !found->second.waitingForAnswer) continue;
    OnAnswer(found->second, answer.approved, answer.verified, answer.reason);
  }
  const uint64_t now = host_.NowMs();
  // Answers were taken first, so one that is already there beats the limit. A wait of exactly
  // 60000 ms goes on; 60001 ends it.
  for (const int32_t player : order_) {
    Login& login = logins_.at(player);
    if (login.waitingForAnswer && now - login.checkStart > kTicketAnswerLimitMs) {
      End(player, login, kick_reason::kAuthTimeout, {});
    }
  }
  for (const int32_t player : files_.Step()) {
    const auto found = logins_.find(player);
    if (found != logins_.end()) found->second.filesOut = true;
  }
  std::vector<PlayerIdentity> ready;
  // Walking order_ rather than the map returns the identities by arrival, not by player number.
  for (const int32_t player : order_) {
    Login& login = logins_.at(player);
    if (!login.ended && login.approved && login.filesOut) {
      ready.push_back(login.identity);
      // The record stays, so that a later login is still a second one.
      login.ended = true;
    }
  }
  return ready;
}

void PlayerLogins::DropPlayer(int32_t player) {
  if (!logins_.contains(player)) return;
  tickets_.EndCheck(player);
  files_.DropPending(player);
  logins_.erase(player);
  std::erase(order_, player);
}

// The ended flag is not looked at, so the result still holds after the identity was handed out. A
// refused login was never approved and gives false here and in IsVerified.
bool PlayerLogins::IsUnauthenticated(int32_t player) const {
  const auto found = logins_.find(player);
  return found != logins_.end() && found->second.approved && !found->second.verified;
}

bool PlayerLogins::IsVerified(int32_t player) const {
  const auto found = logins_.find(player);
  return found != logins_.end() && found->second.approved && found->second.verified;
}
