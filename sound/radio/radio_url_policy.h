#pragma once
// Which station addresses the internet radio may download: none unless the
// server configuration's "internetMedia" is 1; then https anywhere (peers
// verified) or http to this machine only. Refused names are reported once
// each, up to a cap, so a script cannot flood the report log.

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace Sound {

enum class RadioUrlVerdict { kAllowed, kMediaOff, kRefusedScheme, kMalformed };

// Pure: what the policy says of the address.
RadioUrlVerdict JudgeRadioUrl(std::string_view url, bool internetMedia);

class RadioUrlPolicy {
 public:
  static constexpr size_t kMaxReportedNames = 64;

  explicit RadioUrlPolicy(bool internetMedia) : internetMedia_(internetMedia) {}

  // False (reported the first time for the name) when refused.
  bool Allow(const std::string& url);
  bool InternetMedia() const { return internetMedia_; }

 private:
  const bool internetMedia_;
  std::mutex lock_;
  std::set<std::string> reported_;
};

}  // namespace Sound
