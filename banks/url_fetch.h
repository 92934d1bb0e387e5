#pragma once
// Downloads the whole body of an http or https URL into one block of memory,
// through the proxy the environment names. A fetch keeps no state between
// calls and blocks its caller until the body is complete, the transfer fails
// or a time-out ends it.
//
// Only a 2xx answer counts as success; redirects are followed a few times,
// and only to http or https; TLS peers are verified; the body is capped.

#include <cstddef>
#include <cstdint>
#include <string>

// The body of a successful fetch, on the system heap (core/global_heap.h).
// It starts at 64 KiB and doubles whenever the next bytes do not fit, so
// Capacity() may exceed Size(). A failed fetch gives the null block.
class UrlBody {
 public:
  static constexpr size_t kFirstBlockSize = 65536;

  UrlBody() = default;
  ~UrlBody();
  UrlBody(UrlBody&& other) noexcept;
  UrlBody& operator=(UrlBody&& other) noexcept;
  UrlBody(const UrlBody&) = delete;
  UrlBody& operator=(const UrlBody&) = delete;

  bool IsNull() const { return data_ == nullptr; }
  explicit operator bool() const { return data_ != nullptr; }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }

  // Hands the block to the caller, who frees it with GlobalHeapFree.
  [[nodiscard]] uint8_t* Release();

 private:
  friend class UrlBodyBuilder;

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Looks a variable up in an environment; null when it is not set.
using EnvironmentLookup = const char* (*)(const char* name);

struct UrlFetchOptions {
  static constexpr size_t kDefaultMaxBodyBytes = size_t{64} << 20;

  // Time to establish the connection, and time for the whole transfer.
  uint32_t connectTimeoutMs = 15000;
  uint32_t totalTimeoutMs = 120000;
  // A longer body fails the fetch.
  size_t maxBodyBytes = kDefaultMaxBodyBytes;
  int maxRedirects = 5;
  // Where the proxy settings are read; null reads the process environment.
  EnvironmentLookup environment = nullptr;
};

// The proxy for one URL scheme as the environment names it: for "http" the
// variable "http_proxy" (only in lower case: a CGI program receives the
// request header "Proxy:" as HTTP_PROXY), for "https" "https_proxy" or
// "HTTPS_PROXY", then "all_proxy" or "ALL_PROXY" for both. The bypass list
// is "no_proxy" or "NO_PROXY", else "<local>": host names without a dot go
// direct.
struct ProxySettings {
  std::string server;  // empty: no proxy
  std::string bypass;
};
ProxySettings ReadProxySettings(const char* scheme, EnvironmentLookup environment);
// Whether a request to host skips the proxy under the bypass list: "*"
// bypasses every host, "<local>" every host name without a dot, and any
// other entry of the comma- or space-separated list the host that equals it
// or ends in "." followed by it (a leading "." on the entry is ignored),
// without regard to ASCII case.
bool BypassesProxy(const std::string& host, const std::string& bypass);

// The body of the URL; size is set to its length, and stays 0 on failure,
// which gives the null block. Failures are not reported: the URL is not
// http or https or not well formed, the connection or transfer fails or
// times out, the answer is not 2xx, there are too many redirects or one
// leaves http and https, or the body exceeds the cap.
UrlBody FetchUrl(const char* url, size_t& size, const UrlFetchOptions& options = UrlFetchOptions());
