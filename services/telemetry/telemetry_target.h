#pragma once
// Where the telemetry client posts its events: the postback URL on the
// configured host and the write-key header line. Both come from the server
// configuration; nothing is built in, and without a host nothing is posted.

#include <string>


inline constexpr const char* kPostbackPath = "/postback/v3/event/vorn/stable";

struct TelemetryTarget {
  // Empty: the direct service is not made and nothing leaves the machine.
  std::string postbackUrl;
  // Secret: the whole header line; never written into a log line.
  std::string writeKeyHeader;
};

// The host is "name[:port]" (posted over https), "https://name[:port]", or
// "http://127.0.0.1[:port]" for a collector on this machine; anything else
// (another scheme, a path, a query, user data, blanks or control bytes) is
// refused. The key is four decimal digits, a slash and 40 lower-case hex
// digits. An empty host gives an empty target and no refusal; a refused
// host or key gives an empty target and says why in `refusal`, never
// quoting the key.
TelemetryTarget MakeTelemetryTarget(const std::string& host, const std::string& writeKey,
                                    std::string* refusal);

bool IsTelemetryWriteKey(const std::string& key);

