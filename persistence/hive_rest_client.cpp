#include "persistence/hive_rest_client.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>

#include "economy/log_with_flags.h"

void HiveRestClient::SetHost(const std::string& host, bool shortPaths) {
  activeHost_ = host;
  const std::string prefix = shortPaths ? host : host + kHiveProtocolVersion + "/rest/";
  internUrl_ = prefix + "intern/";
  playersUrl_ = prefix + "players/";
  initUrl_ = prefix + "init/";
}

std::string HiveRestClient::BuildUrl(HiveUrlKind kind, std::string_view name) const {
  std::string url;
  switch (kind) {
    case HiveUrlKind::kIntern: url = internUrl_; break;
    case HiveUrlKind::kPlayers: url = playersUrl_; break;
    case HiveUrlKind::kInit: url = initUrl_; break;
    case HiveUrlKind::kPrimaryInit:
      url = primaryHost_ + kHiveProtocolVersion + "/rest/init/";
      break;
    case HiveUrlKind::kSecondaryInit:
      url = secondaryHost_ + kHiveProtocolVersion + "/rest/init/";
      break;
    default: return {};
  }
  url += name;
  return url;
}

namespace {

bool IsKeptAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

void AppendParameter(std::string& query, std::string_view name, std::string_view value) {
  query += query.empty() ? '?' : '&';
  query += name;
  query += '=';
  query += value;
}

// Bit 0 traces on the console too; bit 11 into the log file only.
int TraceLevel(int32_t debugLogFlags) {
  if ((debugLogFlags & 0x1) != 0) return 1;
  if ((debugLogFlags & 0x800) != 0) return 4;
  return 0;
}

// Plain http would carry the stored characters readable over the network;
// only the local test back end may be reached that way.
bool IsAllowedTarget(std::string_view url) {
  if (url.starts_with("https://")) return true;
  constexpr std::string_view kLocalHttp = "http://127.0.0.1";
  if (!url.starts_with(kLocalHttp)) return false;
  return url.size() == kLocalHttp.size() || url[kLocalHttp.size()] == ':' ||
         url[kLocalHttp.size()] == '/';
}

void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Collects the answer; a transfer growing past the cap is stopped.
template <typename Sink>
struct AnswerSink {
  Sink data;
  bool overflowed = false;

  static size_t Write(char* chunk, size_t size, size_t count, void* self) {
    auto* sink = static_cast<AnswerSink*>(self);
    const size_t bytes = size * count;
    if (bytes > kMaxHiveAnswerBytes - sink->data.size()) {
      sink->overflowed = true;
      return 0;
    }
    sink->data.insert(sink->data.end(), chunk, chunk + bytes);
    return bytes;
  }
};

template <typename Sink>
int Perform(HiveMethod method, std::string_view baseUrl, std::string_view query,
            const HiveRequestSettings& settings, const char* contentType,
            std::span<const uint8_t> body, std::string& errorText, Sink& answer) {
  const std::string url = HiveRequestUrl(baseUrl, query, settings.shardId);
  if (url.size() > kMaxHiveUrlLength) {
    errorText = "HTTP request refused: URL of " + std::to_string(url.size()) +
                " characters is longer than " + std::to_string(kMaxHiveUrlLength);
    LogWithFlags(3, "%s", errorText.c_str());
    return kHiveTransportFailure;
  }
  if (!IsAllowedTarget(url)) {
    errorText = "HTTP request refused: '" + url + "' is neither https nor http to 127.0.0.1";
    LogWithFlags(3, "%s", errorText.c_str());
    return kHiveTransportFailure;
  }

  const int traceLevel = TraceLevel(settings.debugLogFlags);
  if (traceLevel != 0) LogWithFlags(traceLevel, "Http GetResponse %s", url.c_str());
  const auto started = std::chrono::steady_clock::now();

  InitLibraryOnce();
  const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) {
    errorText = curl_easy_strerror(CURLE_FAILED_INIT);
    return kHiveTransportFailure;
  }
  char libraryError[CURL_ERROR_SIZE] = {};
  AnswerSink<Sink> sink;
  CURL* handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, libraryError);
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, kHiveTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kHiveTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AnswerSink<Sink>::Write);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  std::unique_ptr<curl_slist, HeaderListDeleter> headers;
  if (method == HiveMethod::kPost) {
    headers.reset(curl_slist_append(nullptr, contentType));
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  }

  const CURLcode result = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);

  if (traceLevel != 0) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    LogWithFlags(traceLevel, "Http finished in %d result %d", static_cast<int>(elapsed.count()),
                 static_cast<int>(status));
  }

  if (sink.overflowed) {
    errorText = "HTTP answer of '" + url + "' refused: longer than " +
                std::to_string(kMaxHiveAnswerBytes) + " bytes";
    return kHiveTransportFailure;
  }
  if (result != CURLE_OK) {
    errorText = curl_easy_strerror(result);
    return kHiveTransportFailure;
  }
  char text[kMaxHiveUrlLength + 64];
  if (status == 404) {
    std::snprintf(text, sizeof text, "HTTP error %d: '%s' not found", 404, url.c_str());
    errorText = text;
  } else if (status >= 400) {
    std::snprintf(text, sizeof text, "HTTP error %d: URL '%s'", static_cast<int>(status),
                  url.c_str());
    errorText = text;
  } else {
    answer = std::move(sink.data);
  }
  return static_cast<int>(status);
}

}  // namespace

std::string UrlEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsKeptAsIs(byte)) {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

void AppendQueryInt(std::string& query, std::string_view name, int32_t value) {
  AppendParameter(query, name, std::to_string(value));
}

void AppendQueryString(std::string& query, std::string_view name, std::string_view value) {
  AppendParameter(query, name, UrlEscape(value));
}

std::string HiveRequestUrl(std::string_view baseUrl, std::string_view query,
                           std::string_view shardId) {
  std::string url(baseUrl);
  url += '/';
  url += query.empty() ? std::string_view("?") : query;
  url += query.empty() ? "shard=" : "&shard=";
  // Escaped like every other value, so no shard id can add a parameter.
  url += UrlEscape(shardId);
  return url;
}

int SendHiveRequest(HiveMethod method, std::string_view baseUrl, std::string_view query,
                    const HiveRequestSettings& settings, std::string& errorText,
                    std::vector<uint8_t>& answer, std::span<const uint8_t> body) {
  answer.clear();
  return Perform(method, baseUrl, query, settings, "Content-type: application/octet-stream",
                 body, errorText, answer);
}

int SendHiveJsonRequest(HiveMethod method, std::string& answerOrError, std::string_view baseUrl,
                        std::string_view query, const HiveRequestSettings& settings,
                        std::string_view jsonBody) {
  std::string answer;
  std::string errorText;
  const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(jsonBody.data()),
                                      jsonBody.size());
  const int status = Perform(method, baseUrl, query, settings, "Content-type: application/json",
                             body, errorText, answer);
  answerOrError = status < 400 ? std::move(answer) : std::move(errorText);
  return status;
}
