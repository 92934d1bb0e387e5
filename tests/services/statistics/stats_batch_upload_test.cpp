/*
 * Checks two functions behind a batch upload: one builds the address to post to, the other judges
 * the body of the response. Both work on plain strings, so no connection is opened. The response
 * tests also capture the statistics log, where a body that cannot be parsed is reported.
 */
#include "services/statistics/stats_services/batch/stats_batch_upload.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/services/statistics/stats_log_capture.h"

namespace StatisticsLib {
namespace {

TEST(StatsBatchTargetUrl, EndsWithTheMd5HexOfTheTextFollowedByTheKey) {
  // MD5("abc") and MD5("") are the well-known test vectors: the key is
  // appended to the text before hashing, with nothing between.
  EXPECT_EQ(BuildBatchTargetUrl("https://c.example/collect/", "a", "bc"),
            "https://c.example/collect/900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(BuildBatchTargetUrl("https://c.example/collect/", "", "abc"),
            "https://c.example/collect/900150983cd24fb0d6963f7d28e17f72");
}

// The key decides: without it no hash is appended, not even that of the text.
TEST(StatsBatchTargetUrl, WithoutAKeyTheUrlIsTheCollectUrl) {
  EXPECT_EQ(BuildBatchTargetUrl("https://c.example/collect/", "{\"eventList\":[]}", ""),
            "https://c.example/collect/");
}

// The status must be a string in a top-level object and match ok in full, so okay, 1 and an array
// fail; so does a body cut off before its closing brace.
TEST(StatsBatchResponse, AcceptsAnEmptyBodyOrAnOkStatusInAnyCase) {
  vorn::test::StatsLogCapture log;
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {R"({"status":"ok"})", true},
      {R"({"status":"OK"})", true},
      {R"({"status":"Ok","other":[1,2]})", true},
      {R"({"status":"okay"})", false},
      {R"({"status":1})", false},
      {R"({"status":null})", false},
      {R"({"state":"ok"})", false},
      {R"(["status","ok"])", false},
      {"not json", false},
      {R"({"status":"ok")", false},
  };
  for (const auto& [body, accepted] : cases) EXPECT_EQ(CheckBatchResponseBody(body), accepted) << body;
}

TEST(StatsBatchResponse, NestingPastTheCapIsRefusedWithoutRecursingThroughIt) {
  vorn::test::StatsLogCapture log;
  // The text is valid JSON with an ok status, so its depth of 100000 is the sole ground for
  // refusal.
  const std::string deep = "{\"status\":\"ok\",\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_FALSE(CheckBatchResponseBody(deep));
  EXPECT_TRUE(log.Has("Error parsing http response"));
}

}  // namespace
}  // namespace StatisticsLib
