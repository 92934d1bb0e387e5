// Arbitrary tag texts and rule answers of listed servers into the server
// browser: the input is the tag text, then after the first zero byte a rule
// name, and after the next one its value. The tag text comes to the browser
// as a listed server's, through its list flow.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_entry.h"
#include "network/server/platform_browser.h"
#include "network/server/server_services.h"
#include "services/browser/server_browser.h"
#include "services/browser/server_tags.h"
#include "services/browser/session_filter.h"
#include "services/browser/sessions_container.h"

namespace server_tags_fuzz {

std::string_view NextPart(std::string_view& rest) {
  const size_t zero = rest.find('\0');
  const std::string_view part = rest.substr(0, zero);
  rest = zero == std::string_view::npos ? std::string_view{} : rest.substr(zero + 1);
  return part;
}

// Lists one server with the fuzzed tags.
class OneServerPlatform final : public IGamePlatform {
 public:
  explicit OneServerPlatform(std::string tags) : tags_(std::move(tags)) {}
  bool Init(const PlatformStart&, ServerRulesSource&) override { return false; }
  bool ApproveTicket(uint64_t, const std::vector<uint8_t>&) override { return false; }
  void LogOff() override {}
  void Shutdown() override {}
  int64_t RequestServerList(ServerListKind, uint32_t, const ServerListFilters&,
                            ServerListAnswers& answers) override {
    answers.ServerResponded(0);
    return 1;
  }
  bool GetServerDetails(int64_t, int32_t, PlatformServerItem& item) override {
    item.tags = tags_;
    item.name = tags_;
    return true;
  }

 private:
  std::string tags_;
};

extern "C" int VORN_FUZZ_ENTRY(server_tags_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view tags = NextPart(rest);
  const ServerTagValues values = ParseServerTagText(tags);
  if (values.shard.size() > kBrowserTagTextLimit || values.serverTime.size() > kBrowserTagTextLimit ||
      !(values.timeAcceleration >= 0.0f && values.timeAcceleration <= kBrowserMaxTimeAcceleration)) {
    __builtin_trap();
  }
  const std::string rule(NextPart(rest));
  const std::string value(NextPart(rest));

  OneServerPlatform platform{std::string(tags)};
  CSessionsContainerBase sessions;
  BrowserScreen screen;
  ServerBrowser browser(platform, sessions, screen, [] { return uint64_t{0}; });
  BrowserEntryFilter entryFilter;
  entryFilter.externalTest = false;
  browser.SetEntryFilter(entryFilter);
  browser.RequestList(ServerListKind::Internet, {});
  browser.RulesResponded(rule, value);
  browser.ParseServerTags();
  if (sessions.Entries().size() != 1) __builtin_trap();
  const SessionEntry& entry = sessions.Entries().front();
  if (entry.shard != values.shard || entry.serverTime != values.serverTime) __builtin_trap();
  browser.SelectEntry(0);
  browser.RulesResponded(rule, value);
  sessions.Sort(static_cast<int32_t>(value.size() % 13), !rule.empty());
  SessionFilter filter;
  filter.Load({{rule, value}});
  return 0;
}

}  // namespace server_tags_fuzz
