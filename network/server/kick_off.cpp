/*
 * Carries out a kick in a fixed order: log line, announcement and grace mark for a known identity,
 * flags on the player's records, then the session. The marks in graceEnds_ link the methods: they
 * stop a repeated kick early, answer IsKicked, and give GraceEnded its deadlines. GraceEnded only
 * reports ids and leaves the marks in place, so a mark lasts until Forget is called.
 */
#include "network/server/kick_off.h"

#include "core/diagnostics.h"
#include "network/messages/player_identity.h"
#include "network/server/connection_host.h"
#include "network/server/server_records.h"

// The two numberings overlap without agreeing, so a reason must not be passed on as a code:
// kAuthTimeout is reason 7, while code 7 is kLocked. Reasons without a case, such as
// kRejectedData, become kOther.
int32_t SessionCodeForKick(int32_t reason) {
  switch (reason) {
    case kick_reason::kKicked:
      return session_code::kKicked;
    case kick_reason::kBanned:
      return session_code::kBanned;
    case kick_reason::kAntiCheat:
      return session_code::kAntiCheat;
    case kick_reason::kAuthTimeout:
      return session_code::kAuthTimeout;
    case kick_reason::kAuthRejected:
      return session_code::kAuthRejected;
    default:
      return session_code::kOther;
  }
}

std::string PlayerKicks::Announcement(int32_t reason, const std::string& text,
                                      const std::string& name) {
  std::string format;
  switch (reason) {
    case kick_reason::kKicked:
      format = LocalizedTextOr(host_, "STR_MP_KICKED", "%s was kicked off the server.");
      break;
    case kick_reason::kBanned:
      format = LocalizedTextOr(host_, "STR_MP_BANNED", "%s was banned from the server.");
      break;
    case kick_reason::kAntiCheat:
      // The caller's text itself is the format here and goes through the same formatting with the
      // player's name.
      format = text;
      break;
    default:
      return {};
  }
  return FormatServerText(format, {name});
}

void PlayerKicks::KickOff(int32_t player, int32_t reason, const std::string& text) {
  if (PlayerIdentity* identity = FindPlayerIdentity(host_, player)) {
    const std::string name = identity->name.CStr();
    LstF("Player %s (%d) kicked from server: %d (%s)", name.c_str(), player, reason, text.c_str());
    // A repeated kick ends after its log line, so the deadline, record reason and session code of
    // the first one stand.
    if (graceEnds_.contains(player)) return;
    const std::string announcement = Announcement(reason, text, name);
    if (!announcement.empty()) host_.SystemChat(announcement, false, player);
    graceEnds_[player] = host_.WorldSeconds() + kKickGraceSeconds;
  } else {
    LstF("Player Unknown (%d) kicked from server: %d (%s)", player, reason, text.c_str());
  }
  // This also runs without an identity. No grace mark exists then, and the flag on the record is
  // what IsKicked can find. The loop goes on after a match, so several records of one player are
  // all flagged.
  for (const Ref<NetworkPlayerInfo>& record : host_.PlayerRecords()) {
    if (static_cast<int32_t>(record->player) != player) continue;
    record->kicked = true;
    record->kickReason = reason;
  }
  host_.SessionKickOff(player, SessionCodeForKick(reason), text);
}

void PlayerKicks::AnnounceMessage(const std::string& text) {
  host_.SystemChat(text, true, 0);
}

bool PlayerKicks::IsKicked(int32_t player) const {
  if (graceEnds_.contains(player)) return true;
  for (const Ref<NetworkPlayerInfo>& record : host_.PlayerRecords()) {
    if (static_cast<int32_t>(record->player) == player && record->kicked) return true;
  }
  return false;
}

std::vector<int32_t> PlayerKicks::GraceEnded(uint32_t worldSeconds) const {
  std::vector<int32_t> ended;
  const std::vector<PlayerIdentity>& identities = host_.Identities();
  for (auto it = identities.rbegin(); it != identities.rend(); ++it) {
    const auto mark = graceEnds_.find(it->dpnid);
    // The comparison is strict: a kick at second 100 stores 115, and the player is first returned
    // at 116. A mark whose player has no identity is not returned.
    if (mark != graceEnds_.end() && mark->second < worldSeconds) ended.push_back(it->dpnid);
  }
  return ended;
}
