/*
 * Decides whether a station address may be downloaded, and logs refusals. JudgeRadioUrl lets
 * libcurl's URL parser split the address and looks at scheme and host; RadioUrlPolicy::Allow adds
 * the configured switch and a locked set of names already reported.
 */
#include "sound/radio/radio_url_policy.h"

#include <curl/curl.h>

#include <memory>

#include "core/diagnostics.h"

namespace Sound {

namespace {

struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextFree {
  void operator()(char* text) const { curl_free(text); }
};

// Returns one part of the parsed address, or null if it has none. libcurl allocates the text, so
// it is freed with curl_free through TextFree.
std::unique_ptr<char, TextFree> Part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return nullptr;
  return std::unique_ptr<char, TextFree>(text);
}

// The whole host must match, so a longer name that merely begins with localhost is refused. IPv6
// is listed with and without brackets.
bool IsThisMachine(std::string_view host) {
  return host == "127.0.0.1" || host == "[::1]" || host == "::1" || host == "localhost";
}

const char* VerdictText(RadioUrlVerdict verdict) {
  switch (verdict) {
    case RadioUrlVerdict::kMediaOff:
      return "internet media are off (internetMedia = 0)";
    case RadioUrlVerdict::kRefusedScheme:
      return "only https, or http to this machine, is allowed";
    default:
      return "not a well-formed address";
  }
}

}  // namespace

RadioUrlVerdict JudgeRadioUrl(std::string_view url, bool internetMedia) {
  if (!internetMedia) return RadioUrlVerdict::kMediaOff;
  const std::string text(url);
  // An embedded null would cut c_str() short, and only the front of the name would be judged.
  if (text.empty() || text.find('\0') != std::string::npos) return RadioUrlVerdict::kMalformed;
  const std::unique_ptr<CURLU, UrlFree> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return RadioUrlVerdict::kMalformed;
  const auto scheme = Part(parsed.get(), CURLUPART_SCHEME);
  if (!scheme) return RadioUrlVerdict::kMalformed;
  const std::string_view schemeText(scheme.get());
  if (schemeText != "https" && schemeText != "http") return RadioUrlVerdict::kRefusedScheme;
  const auto host = Part(parsed.get(), CURLUPART_HOST);
  if (!host) return RadioUrlVerdict::kMalformed;
  if (schemeText == "https") return RadioUrlVerdict::kAllowed;
  if (schemeText == "http" && IsThisMachine(host.get())) return RadioUrlVerdict::kAllowed;
  return RadioUrlVerdict::kRefusedScheme;
}

bool RadioUrlPolicy::Allow(const std::string& url) {
  const RadioUrlVerdict verdict = JudgeRadioUrl(url, internetMedia_);
  if (verdict == RadioUrlVerdict::kAllowed) return true;
  const std::lock_guard guard(lock_);
  // The size is tested first, so after kMaxReportedNames names the set stops growing and further
  // new names are refused without a log line.
  if (reported_.size() < kMaxReportedNames && reported_.insert(url).second)
    LstF("Internet radio: refused to open \"%.200s\": %s", url.c_str(), VerdictText(verdict));
  return false;
}

}  // namespace Sound
