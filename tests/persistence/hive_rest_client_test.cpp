/*
 * Covers the client side of the back end's HTTP interface in two parts. The first needs no
 * network: hosts and kinds become URLs, and parameters are escaped and joined, with the shard at
 * the end. The second sends real requests to a fake back end and checks what arrives, what is
 * handed back and which text a failure leaves. A request yields a status number, with 500 also
 * standing for failures that never got an HTTP answer, so the error text has to tell them apart.
 */
#include "persistence/hive_rest_client.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "tests/persistence/fake_back_end.h"

namespace {

// The three ordinary kinds use the active host, while the two environment kinds have hosts of
// their own. A kind outside the enum gives an empty URL, and an empty name leaves the path ending
// in its slash.
TEST(HiveRestClientUrlTest, HostsAndKindsGiveTheServiceUrls) {
  HiveRestClient client;
  client.SetPrimaryHost("https://primary.example/");
  client.SetSecondaryHost("https://secondary.example/");
  client.SetHost("https://active.example/", false);
  struct Case {
    HiveUrlKind kind;
    const char* name;
    const char* url;
  };
  const Case longPaths[] = {
      {HiveUrlKind::kIntern, "status", "https://active.example/0062/rest/intern/status"},
      {HiveUrlKind::kPlayers, "get", "https://active.example/0062/rest/players/get"},
      {HiveUrlKind::kInit, "sync", "https://active.example/0062/rest/init/sync"},
      {HiveUrlKind::kPrimaryInit, "enviroment", "https://primary.example/0062/rest/init/enviroment"},
      {HiveUrlKind::kSecondaryInit, "enviroment",
       "https://secondary.example/0062/rest/init/enviroment"},
      {HiveUrlKind::kPlayers, "", "https://active.example/0062/rest/players/"},
      {static_cast<HiveUrlKind>(9), "get", ""},
  };
  for (const Case& c : longPaths) EXPECT_EQ(client.BuildUrl(c.kind, c.name), c.url) << c.name;

  // With true the version prefix "0062/rest" is dropped from the paths of the active host.
  client.SetHost("http://127.0.0.1:8080/", true);
  EXPECT_EQ(client.BuildUrl(HiveUrlKind::kIntern, "types/get"), "http://127.0.0.1:8080/intern/types/get");
  EXPECT_EQ(client.BuildUrl(HiveUrlKind::kPlayers, "process"), "http://127.0.0.1:8080/players/process");
  EXPECT_EQ(client.BuildUrl(HiveUrlKind::kInit), "http://127.0.0.1:8080/init/");
  // The versioned init of the environment call never takes the short form.
  EXPECT_EQ(client.BuildUrl(HiveUrlKind::kPrimaryInit, "x"), "https://primary.example/0062/rest/init/x");
}

TEST(HiveRestClientUrlTest, EscapeKeepsTheUnreservedCharactersOnly) {
  // A blank becomes a plus sign and other reserved bytes become lower-case hex. The case with a
  // zero byte gives its length, since a plain literal would end at that byte.
  const std::pair<std::string, std::string> cases[] = {
      {"a b", "a+b"},
      {"/", "%2f"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"&shard=2", "%26shard%3d2"},
      {std::string("\xff\x00", 2), "%ff%00"},
      {"", ""},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(UrlEscape(text), escaped) << text;
}

// The first parameter brings the question mark and later ones an ampersand, so the same calls work
// on an empty and on a started query.
TEST(HiveRestClientUrlTest, QueriesJoinParametersAndEndInTheShard) {
  std::string query;
  AppendQueryInt(query, "instance", -7);
  AppendQueryString(query, "name", "my host/1");
  EXPECT_EQ(query, "?instance=-7&name=my+host%2f1");

  HiveRestClient client;
  client.SetHost("https://hive.example/", false);
  std::string uid;
  AppendQueryString(uid, "uid", "123");
  EXPECT_EQ(HiveRequestUrl(client.BuildUrl(HiveUrlKind::kPlayers, "get"), uid, ""),
            "https://hive.example/0062/rest/players/get/?uid=123&shard=");
  // The shard is sent even when it is empty, and a slash goes between the path and the query. The
  // shard value is escaped as well: "1&b" becomes "1%26b".
  EXPECT_EQ(HiveRequestUrl("https://hive.example/x", "", ""), "https://hive.example/x/?shard=");
  EXPECT_EQ(HiveRequestUrl("https://hive.example/x", "", "7"), "https://hive.example/x/?shard=7");
  EXPECT_EQ(HiveRequestUrl("https://hive.example/x", "?a=1", "1&b"), "https://hive.example/x/?a=1&shard=1%26b");
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each test gets its own back end. The shard "shard/1" holds a slash, so it reads "shard%2f1" in a
// URL and has to arrive decoded as "shard/1".
class HiveRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(backEnd_.Running()); }
  FakeBackEnd backEnd_;
  HiveRequestSettings settings_{"shard/1", 0};
  std::string error_;
  std::vector<uint8_t> answer_;
};

// Body and answer both hold a zero byte, and the body also 0xff, which shows that neither is
// handled as text that ends at zero.
TEST_F(HiveRequestTest, PostCarriesTheBodyAndItsTypeAndGivesTheAnswer) {
  backEnd_.Answer(200, std::string("\x01\x00\x02", 3));
  const std::vector<uint8_t> body = {0, 1, 2, 0xff};
  const int status = SendHiveRequest(HiveMethod::kPost, backEnd_.BaseUrl() + "/players/process", "",
                                     settings_, error_, answer_, body);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(Text(answer_), std::string("\x01\x00\x02", 3));
  const auto requests = backEnd_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/players/process/");
  EXPECT_EQ(requests[0].contentType, "application/octet-stream");
  EXPECT_EQ(requests[0].body, std::string("\x00\x01\x02\xff", 4));
  EXPECT_EQ(requests[0].arguments, (std::map<std::string, std::string>{{"shard", "shard/1"}}));
}

TEST_F(HiveRequestTest, GetSendsTheEscapedQueryAndTheShard) {
  backEnd_.Answer(200, "character");
  std::string query;
  AppendQueryString(query, "uid", "id&shard=9 /x");
  EXPECT_EQ(SendHiveRequest(HiveMethod::kGet, backEnd_.BaseUrl() + "/players/get", query, settings_,
                            error_, answer_),
            200);
  EXPECT_EQ(Text(answer_), "character");
  const auto requests = backEnd_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].body, "");
  // The uid cannot add or replace a parameter.
  EXPECT_EQ(requests[0].arguments,
            (std::map<std::string, std::string>{{"uid", "id&shard=9 /x"}, {"shard", "shard/1"}}));
}

// The text names the full URL with its query, not just the base that was passed in. Only 404 is
// worded as "not found"; the other statuses share one form.
TEST_F(HiveRequestTest, FailedStatusesGiveTheirTextAndNoAnswer) {
  const std::string base = backEnd_.BaseUrl() + "/players/get";
  const std::string url = base + "/?shard=shard%2f1";
  struct Case {
    unsigned status;
    std::string error;
  };
  const Case cases[] = {
      {404, "HTTP error 404: '" + url + "' not found"},
      {400, "HTTP error 400: URL '" + url + "'"},
      {503, "HTTP error 503: URL '" + url + "'"},
  };
  for (const Case& c : cases) {
    backEnd_.Answer(c.status, "must not be handed over");
    // Filled beforehand so that the check below shows the old answer being cleared, and the body
    // of the failed response not being handed over.
    answer_ = {9};
    error_.clear();
    EXPECT_EQ(SendHiveRequest(HiveMethod::kGet, base, "", settings_, error_, answer_),
              static_cast<int>(c.status));
    EXPECT_EQ(error_, c.error);
    EXPECT_TRUE(answer_.empty()) << c.status;
  }
}

// This variant has a single output string: the body on success and the error text on failure. It
// therefore needs the status to be read correctly.
TEST_F(HiveRequestTest, JsonRequestCarriesItsTypeAndAnswersText) {
  backEnd_.Answer(201, "{\"ok\":true}");
  std::string out;
  EXPECT_EQ(SendHiveJsonRequest(HiveMethod::kPost, out, backEnd_.BaseUrl() + "/intern/autotest", "",
                                settings_, "{\"step\":1}"),
            201);
  EXPECT_EQ(out, "{\"ok\":true}");
  const auto requests = backEnd_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].contentType, "application/json");
  EXPECT_EQ(requests[0].body, "{\"step\":1}");

  backEnd_.Answer(404, "");
  EXPECT_EQ(SendHiveJsonRequest(HiveMethod::kPost, out, backEnd_.BaseUrl() + "/x", "", settings_), 404);
  EXPECT_NE(out.find("not found"), std::string::npos) << out;
}

TEST_F(HiveRequestTest, ClosedPortIsATransportFailureWithTheLibraryText) {
  // The address is taken while the back end still runs; after Stop its port is closed and the
  // connection is refused.
  const std::string base = backEnd_.BaseUrl() + "/intern/status";
  backEnd_.Stop();
  // No HTTP answer exists here, so 500 is the client's own result, and the library's text shows
  // that it was not sent by a server.
  EXPECT_EQ(SendHiveRequest(HiveMethod::kPost, base, "", settings_, error_, answer_), 500);
  EXPECT_EQ(error_, curl_easy_strerror(CURLE_COULDNT_CONNECT));
  EXPECT_TRUE(answer_.empty());
}

TEST_F(HiveRequestTest, AnswerAboveTheCapStopsTheTransfer) {
  // One byte above the cap is enough. The transfer ends as a failure with an empty answer, not
  // with a shortened one.
  backEnd_.Answer(200, std::string(kMaxHiveAnswerBytes + 1, 'x'));
  EXPECT_EQ(SendHiveRequest(HiveMethod::kGet, backEnd_.BaseUrl() + "/players/get", "", settings_,
                            error_, answer_),
            500);
  EXPECT_NE(error_.find("refused"), std::string::npos) << error_;
  EXPECT_TRUE(answer_.empty());
}

TEST_F(HiveRequestTest, UnsafeTargetsAreRefusedBeforeAnyRequest) {
  std::string longQuery;
  // The uid alone is as long as the whole URL may be, so the base and the parameter name push it
  // over the limit.
  AppendQueryString(longQuery, "uid", std::string(kMaxHiveUrlLength, 'u'));
  struct Case {
    std::string base;
    std::string query;
    const char* why;
  };
  // Plain http is accepted for the fake back end's own numeric address only. substr(16) cuts the
  // scheme (7 characters) and that address (9) and keeps the port, so the localhost case differs
  // in the host name alone. The next case has the accepted address as its beginning, so a
  // comparison of prefixes would let it through.
  const Case cases[] = {
      {backEnd_.BaseUrl() + "/players/get", longQuery, "longer than"},
      {"http://localhost" + backEnd_.BaseUrl().substr(16), "", "neither https"},
      {"http://127.0.0.10/x", "", "neither https"},
      {"ftp://127.0.0.1/x", "", "neither https"},
  };
  for (const Case& c : cases) {
    error_.clear();
    EXPECT_EQ(SendHiveRequest(HiveMethod::kGet, c.base, c.query, settings_, error_, answer_), 500)
        << c.base;
    EXPECT_NE(error_.find(c.why), std::string::npos) << error_;
  }
  // The refusals have to come before anything is sent, and the localhost case would otherwise have
  // reached this back end.
  EXPECT_TRUE(backEnd_.Requests().empty());
}

// Formats each report line at once, because the va_list is valid only during the call. The lock
// keeps the list whole if lines come from several threads.
class RecordingReport : public AppFrameFunctions {
 public:
  void LstF(const char* format, va_list args) override {
    char line[4096];
    // vsnprintf cuts a longer line to fit the buffer and still ends it with a zero, so
    // emplace_back can read it.
    std::vsnprintf(line, sizeof line, format, args);
    const std::lock_guard lock(mutex);
    lines.emplace_back(line);
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

TEST_F(HiveRequestTest, TraceFlagWritesTheUrlAndTheResult) {
  RecordingReport report;
  AppFrameFunctions* previous = InstallFrameFunctions(&report);
  backEnd_.Answer(200, "");
  const std::string base = backEnd_.BaseUrl() + "/intern/status";
  // The first request runs without flags and must write nothing; the second differs only in 0x800,
  // so the two lines come from that flag.
  SendHiveRequest(HiveMethod::kPost, base, "", HiveRequestSettings{"", 0}, error_, answer_);
  EXPECT_TRUE(report.lines.empty());
  SendHiveRequest(HiveMethod::kPost, base, "", HiveRequestSettings{"", 0x800}, error_, answer_);
  // The earlier functions return before ASSERT_EQ, which can leave the test at once. The report is
  // a local object, and the installed pointer must not outlive it.
  InstallFrameFunctions(previous);
  ASSERT_EQ(report.lines.size(), 2u);
  EXPECT_EQ(report.lines[0], "Http GetResponse " + base + "/?shard=");
  // The time between the two parts changes from run to run, so only the beginning and the end are
  // compared.
  EXPECT_TRUE(report.lines[1].starts_with("Http finished in ")) << report.lines[1];
  EXPECT_TRUE(report.lines[1].ends_with(" result 200")) << report.lines[1];
}

}  // namespace
