/*
 * Turns the configured host and write key into a postback URL and a header line. The host is first
 * checked for bad bytes, then parsed by curl and rebuilt from its scheme, name and port, so the
 * text as configured is not used as the URL. The key is checked only once the host has passed, and
 * a refusal at either step returns an empty target.
 */
#include "services/telemetry/telemetry_target.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>


namespace {

struct TargetUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TargetTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// The part, or none when the URL has no such part.
std::unique_ptr<char, TargetTextDeleter> TargetUrlPart(CURLU* url, CURLUPart part) {
  // curl allocates the text, so the returned pointer owns it and releases it with curl_free.
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return nullptr;
  return std::unique_ptr<char, TargetTextDeleter>(text);
}

bool HasBlankOrControl(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
}

// "scheme://host[:port]", or empty with the reason.
std::string TargetOrigin(const std::string& host, std::string* refusal) {
  if (HasBlankOrControl(host)) {
    *refusal = "it holds blanks or control characters";
    return {};
  }
  const std::string withScheme = host.find("://") == std::string::npos ? "https://" + host : host;
  const std::unique_ptr<CURLU, TargetUrlDeleter> url(curl_url());
  if (url == nullptr || curl_url_set(url.get(), CURLUPART_URL, withScheme.c_str(), 0) != CURLUE_OK) {
    *refusal = "it is not a host name or address";
    return {};
  }
  const auto scheme = TargetUrlPart(url.get(), CURLUPART_SCHEME);
  const auto name = TargetUrlPart(url.get(), CURLUPART_HOST);
  const auto path = TargetUrlPart(url.get(), CURLUPART_PATH);
  if (scheme == nullptr || name == nullptr || *name == '\0') {
    *refusal = "it names no host";
    return {};
  }
  if (TargetUrlPart(url.get(), CURLUPART_USER) != nullptr || TargetUrlPart(url.get(), CURLUPART_QUERY) != nullptr ||
      TargetUrlPart(url.get(), CURLUPART_FRAGMENT) != nullptr ||
      (path != nullptr && std::string(path.get()) != "/")) {
    *refusal = "only a host and a port may be given";
    return {};
  }
  const std::string schemeText = scheme.get();
  const std::string nameText = name.get();
  // Plain http only reaches a collector on this machine.
  if (schemeText != "https" && !(schemeText == "http" && nameText == "127.0.0.1")) {
    *refusal = "only https is accepted (http only to 127.0.0.1)";
    return {};
  }
  std::string origin = schemeText + "://" + nameText;
  // With no flags curl returns a port only when the URL names one, so a default port is not added.
  if (const auto port = TargetUrlPart(url.get(), CURLUPART_PORT)) origin += std::string(":") + port.get();
  return origin;
}

}  // namespace

bool IsTelemetryWriteKey(const std::string& key) {
  // 4 digits, 1 slash and 40 hex digits make 45. The length is tested first because the index and
  // the ranges below rely on it.
  if (key.size() != 45 || key[4] != '/') return false;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const auto isHex = [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); };
  return std::all_of(key.begin(), key.begin() + 4, isDigit) && std::all_of(key.begin() + 5, key.end(), isHex);
}

TelemetryTarget MakeTelemetryTarget(const std::string& host, const std::string& writeKey,
                                    std::string* refusal) {
  refusal->clear();
  if (host.empty()) return {};
  const std::string origin = TargetOrigin(host, refusal);
  // The reason from TargetOrigin is wrapped in a longer message; a host with blanks or control
  // bytes is shown as "..." to keep those bytes out of it.
  if (origin.empty()) {
    *refusal = "the statisticsHost \"" + (HasBlankOrControl(host) ? std::string("...") : host) +
               "\" is refused: " + *refusal;
    return {};
  }
  if (!IsTelemetryWriteKey(writeKey)) {
    *refusal = writeKey.empty() ? "no statisticsWriteKey is configured"
                                : "the statisticsWriteKey is not four digits, a slash and 40 lower-case hex digits";
    return {};
  }
  // The origin has no trailing slash and the path starts with one, so they join directly.
  return {origin + kPostbackPath, "X-TD-Write-Key: " + writeKey};
}

