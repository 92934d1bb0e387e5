/*
 * Checks a URL, works out its proxy and downloads the body through libcurl into a growing block.
 * FetchUrl parses the URL once, reads the proxy variables, hands both to an easy handle and runs
 * the transfer on the calling thread; libcurl passes the data to WriteBody, which appends it to a
 * UrlBodyBuilder. Cleanup rests on scope: handles, library strings and the block are released on
 * an early return, and the block leaves the builder only after the status check. The state kept
 * between calls is libcurl's own start-up, done once.
 */
#include "banks/url_fetch.h"

#include <curl/curl.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/global_heap.h"

namespace {

constexpr const char* kUserAgent = "KvGameEngine";
constexpr const char* kAllowedProtocols = "http,https";
constexpr const char* kLocalNames = "<local>";

const char* ProcessEnvironment(const char* name) {
  return std::getenv(name);
}

// An empty variable counts as unset, so an empty first name still lets the second be tried. The
// result points into storage of the lookup and must be copied before the environment is read
// again.
const char* FirstSet(EnvironmentLookup environment, const char* first, const char* second) {
  const char* value = environment(first);
  if ((value == nullptr || *value == 0) && second != nullptr) value = environment(second);
  return value != nullptr && *value != 0 ? value : nullptr;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool IsListSeparator(char c) {
  return c == ',' || c == ' ' || c == '\t';
}

// Matches whole labels from the right. For host "cdn.game.test" (13) and entry "game.test" (9),
// start is 4 and host[3] is a dot, so it matches; for host "mygame.test" start is 2 and host[1] is
// 'y', so it does not. The entry lies inside the bypass list, hence the explicit length.
bool HostMatchesEntry(const std::string& host, const char* entry, size_t length) {
  if (length == 1 && entry[0] == '*') return true;
  if (length == std::strlen(kLocalNames) && std::strncmp(entry, kLocalNames, length) == 0) {
    // A plain host name; an IPv6 literal is an address, not a local name.
    return !host.empty() && host.front() != '[' && host.find('.') == std::string::npos;
  }
  if (length > 0 && entry[0] == '.') {
    ++entry;
    --length;
  }
  // Also ends the case of an entry that was a lone dot, and keeps the subtraction below from
  // wrapping.
  if (length == 0 || length > host.size()) return false;
  const size_t start = host.size() - length;
  if (!EqualsNoCase(host.c_str() + start, entry, length)) return false;
  return start == 0 || host[start - 1] == '.';
}

// The bypass list without "<local>", which the transfer library does not
// know; the fetch applies that entry itself.
std::string LibraryBypassList(const std::string& bypass) {
  std::string out;
  size_t i = 0;
  while (i < bypass.size()) {
    while (i < bypass.size() && IsListSeparator(bypass[i])) ++i;
    size_t end = i;
    while (end < bypass.size() && !IsListSeparator(bypass[end])) ++end;
    const std::string entry = bypass.substr(i, end - i);
    if (!entry.empty() && entry != kLocalNames) {
      if (!out.empty()) out += ',';
      out += entry;
    }
    i = end;
  }
  return out;
}

void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct LibraryTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using LibraryText = std::unique_ptr<char, LibraryTextDeleter>;

// Null when the URL lacks the part; otherwise the text is a copy that curl_free must release.
LibraryText GetUrlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return LibraryText();
  return LibraryText(text);
}

bool IsAllowedScheme(const char* scheme) {
  return std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0;
}

}  // namespace

// Fills a body block, doubling it when the next bytes do not fit, and fails
// once the body would pass the cap.
class UrlBodyBuilder {
 public:
  explicit UrlBodyBuilder(size_t maxBytes) : maxBytes_(maxBytes) {}

  // Must succeed before the first Append, whose doubling loop would not end from capacity 0. It
  // also gives an empty body a non-null block, which tells it from a failure.
  bool Start() { return Grow(UrlBody::kFirstBlockSize); }

  bool Append(const char* data, size_t n) {
    // size_ stays within maxBytes_, so the subtraction cannot wrap, while size_ + n might.
    if (n > maxBytes_ - body_.size_) return false;
    const size_t needed = body_.size_ + n;
    if (needed > body_.capacity_) {
      // With 60,000 bytes held in 65,536 and 80,000 more to come, 140,000 are needed: 131,072 is
      // too small, so 262,144 is taken.
      size_t capacity = body_.capacity_;
      while (capacity < needed) capacity *= 2;
      if (!Grow(capacity)) return false;
    }
    std::memcpy(body_.data_ + body_.size_, data, n);
    body_.size_ = needed;
    return true;
  }

  UrlBody Finish() { return std::move(body_); }

 private:
  // Start comes here with a null block, Append with the one in use. The fields change only after
  // success, so data_ and capacity_ keep describing the same block.
  bool Grow(size_t capacity) {
    void* const block = GlobalHeapRealloc(body_.data_, capacity);
    if (block == nullptr) return false;
    body_.data_ = static_cast<uint8_t*>(block);
    body_.capacity_ = capacity;
    return true;
  }

  const size_t maxBytes_;
  UrlBody body_;
};

namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* context) {
  // Returning fewer bytes than offered ends the transfer with an error.
  return static_cast<UrlBodyBuilder*>(context)->Append(data, size * count) ? size * count : 0;
}

}  // namespace

UrlBody::~UrlBody() {
  GlobalHeapFree(data_);
}

UrlBody::UrlBody(UrlBody&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
  other.data_ = nullptr;
  other.size_ = 0;
  other.capacity_ = 0;
}

UrlBody& UrlBody::operator=(UrlBody&& other) noexcept {
  // Without the test, self-assignment would free the block and then keep a pointer to it.
  if (this != &other) {
    GlobalHeapFree(data_);
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.capacity_ = 0;
  }
  return *this;
}

// Clears the fields so that the destructor does not free what the caller now owns.
uint8_t* UrlBody::Release() {
  uint8_t* const data = data_;
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  return data;
}

ProxySettings ReadProxySettings(const char* scheme, EnvironmentLookup environment) {
  if (environment == nullptr) environment = &ProcessEnvironment;
  ProxySettings settings;
  const char* server = nullptr;
  if (std::strcmp(scheme, "http") == 0) {
    server = FirstSet(environment, "http_proxy", nullptr);
  } else if (std::strcmp(scheme, "https") == 0) {
    server = FirstSet(environment, "https_proxy", "HTTPS_PROXY");
  }
  if (server == nullptr) server = FirstSet(environment, "all_proxy", "ALL_PROXY");
  if (server == nullptr) return settings;
  // Copied before the next lookup, since getenv may reuse its storage.
  settings.server = server;
  const char* bypass = FirstSet(environment, "no_proxy", "NO_PROXY");
  settings.bypass = bypass != nullptr ? bypass : kLocalNames;
  return settings;
}

bool BypassesProxy(const std::string& host, const std::string& bypass) {
  size_t i = 0;
  while (i < bypass.size()) {
    while (i < bypass.size() && IsListSeparator(bypass[i])) ++i;
    size_t end = i;
    while (end < bypass.size() && !IsListSeparator(bypass[end])) ++end;
    if (end > i && HostMatchesEntry(host, bypass.c_str() + i, end - i)) return true;
    i = end;
  }
  return false;
}

UrlBody FetchUrl(const char* url, size_t& size, const UrlFetchOptions& options) {
  size = 0;
  if (url == nullptr) return UrlBody();
  InitLibraryOnce();

  // The parsed URL is both the validity check and what is fetched, so the
  // request cannot go anywhere the check did not see.
  UrlHandle parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url, 0) != CURLUE_OK) return UrlBody();
  const LibraryText scheme = GetUrlPart(parsed.get(), CURLUPART_SCHEME);
  const LibraryText host = GetUrlPart(parsed.get(), CURLUPART_HOST);
  if (!scheme || !host || !IsAllowedScheme(scheme.get())) return UrlBody();

  const ProxySettings proxy = ReadProxySettings(scheme.get(), options.environment);
  const bool direct = proxy.server.empty() || BypassesProxy(host.get(), proxy.bypass);
  // Set both explicitly so that the library does not read the environment
  // again on its own; redirects still honour the explicit bypass entries.
  const std::string proxyServer = direct ? std::string() : proxy.server;
  const std::string libraryBypass = LibraryBypassList(proxy.bypass);

  EasyHandle easy(curl_easy_init());
  if (!easy) return UrlBody();
  UrlBodyBuilder builder(options.maxBodyBytes);
  if (!builder.Start()) return UrlBody();

  CURL* const e = easy.get();
  // The option takes a long, which is 32 bits wide on Windows; a larger cap is clamped.
  const long maxBody = options.maxBodyBytes > static_cast<size_t>(LONG_MAX)
                           ? LONG_MAX
                           : static_cast<long>(options.maxBodyBytes);
  // The first refused option ends the chain and the fetch, so no transfer runs with, say, the
  // protocol limit missing. CURLOPT_MAXFILESIZE can stop a body whose length is announced; for
  // others the cap in UrlBodyBuilder decides. CURLOPT_NOSIGNAL keeps libcurl's time-outs from
  // using signals, which matters in a program with several threads. The handle refers to parsed,
  // which is declared before easy and so outlives it.
  bool configured =
      curl_easy_setopt(e, CURLOPT_CURLU, parsed.get()) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects)) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs)) ==
          CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutMs)) ==
          CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_MAXFILESIZE, maxBody) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_PROXY, proxyServer.c_str()) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_NOPROXY, libraryBypass.c_str()) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_WRITEDATA, &builder) == CURLE_OK;
  if (!configured || curl_easy_perform(e) != CURLE_OK) return UrlBody();

  long status = 0;
  if (curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return UrlBody();
  // CURLOPT_FAILONERROR covers codes from 400 up; this also refuses a 3xx that was not followed,
  // such as 304.
  if (status < 200 || status > 299) return UrlBody();

  UrlBody body = builder.Finish();
  size = body.Size();
  return body;
}
