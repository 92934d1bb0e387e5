// Where the telemetry may post: only the configured host, over https (plain
// http only to this machine), and only with a write key of its form.

#include <gtest/gtest.h>

#include <string>

#include "services/telemetry/telemetry_target.h"

namespace telemetry_target_test {

constexpr const char* kGoodKey = "1234/0123456789abcdef0123456789abcdef01234567";

struct HostCase {
  const char* host;
  const char* url;  // empty: refused
};

class TelemetryHostTable : public ::testing::TestWithParam<HostCase> {};

TEST_P(TelemetryHostTable, GivesThePostbackUrlOrRefuses) {
  std::string refusal;
  const TelemetryTarget target = MakeTelemetryTarget(GetParam().host, kGoodKey, &refusal);
  EXPECT_EQ(target.postbackUrl, GetParam().url);
  if (target.postbackUrl.empty()) {
    EXPECT_FALSE(refusal.empty());
    EXPECT_TRUE(target.writeKeyHeader.empty());
  } else {
    EXPECT_TRUE(refusal.empty()) << refusal;
    EXPECT_EQ(target.writeKeyHeader, std::string("X-TD-Write-Key: ") + kGoodKey);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, TelemetryHostTable,
    ::testing::Values(HostCase{"collector.example", "https://collector.example/postback/v3/event/vorn/stable"},
                      HostCase{"collector.example:8443", "https://collector.example:8443/postback/v3/event/vorn/stable"},
                      HostCase{"https://collector.example", "https://collector.example/postback/v3/event/vorn/stable"},
                      HostCase{"http://127.0.0.1:8080", "http://127.0.0.1:8080/postback/v3/event/vorn/stable"},
                      // Plain http to anything but this machine's loopback address.
                      HostCase{"http://collector.example", ""}, HostCase{"http://localhost:8080", ""},
                      HostCase{"http://127.0.0.2", ""}, HostCase{"ftp://collector.example", ""},
                      HostCase{"file:///etc/passwd", ""},
                      // Only a host and a port: the path is the collector's own.
                      HostCase{"collector.example/other/path", ""}, HostCase{"collector.example?x=1", ""},
                      HostCase{"user:pw@collector.example", ""},
                      // A header or a second host cannot be slipped in.
                      HostCase{"collector.example\r\nX-Evil: 1", ""}, HostCase{"collector .example", ""}));

TEST(TelemetryTarget, NoHostMeansNothingIsPostedAndNothingIsRefused) {
  std::string refusal = "stale";
  const TelemetryTarget target = MakeTelemetryTarget("", kGoodKey, &refusal);
  EXPECT_TRUE(target.postbackUrl.empty());
  EXPECT_TRUE(refusal.empty());
}

TEST(TelemetryTarget, AKeyNotOfItsFormIsRefusedWithoutBeingQuoted) {
  for (const std::string& key : {std::string(), std::string("1234/0123456789ABCDEF0123456789abcdef01234567"),
                                std::string("123/0123456789abcdef0123456789abcdef012345678"),
                                std::string("1234/0123456789abcdef0123456789abcdef0123456"),
                                std::string("1234/0123456789abcdef0123456789abcdef012345\r\n")}) {
    std::string refusal;
    const TelemetryTarget target = MakeTelemetryTarget("collector.example", key, &refusal);
    EXPECT_TRUE(target.postbackUrl.empty()) << key;
    EXPECT_FALSE(refusal.empty()) << key;
    if (!key.empty()) {
      EXPECT_EQ(refusal.find(key.substr(5, 10)), std::string::npos) << refusal;
    }
  }
}

}  // namespace telemetry_target_test
