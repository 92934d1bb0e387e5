#include "banks/url_fetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "core/global_heap.h"
#include "tests/banks/loopback_http_server.h"

namespace {

using vorn::test::LoopbackHttpServer;

std::string BodyText(const UrlBody& body) {
  return body.IsNull() ? std::string()
                       : std::string(reinterpret_cast<const char*>(body.Data()), body.Size());
}

// A made-up environment for the proxy settings, so that the tests never
// depend on or change the process environment.
const std::map<std::string, std::string>* gFakeEnvironment = nullptr;

const char* FakeEnvironment(const char* name) {
  if (gFakeEnvironment == nullptr) return nullptr;
  const auto found = gFakeEnvironment->find(name);
  return found != gFakeEnvironment->end() ? found->second.c_str() : nullptr;
}

class ScopedFakeEnvironment {
 public:
  explicit ScopedFakeEnvironment(std::map<std::string, std::string> variables)
      : variables_(std::move(variables)) {
    gFakeEnvironment = &variables_;
  }
  ~ScopedFakeEnvironment() { gFakeEnvironment = nullptr; }

 private:
  std::map<std::string, std::string> variables_;
};

// Options for the tests: short time-outs and an empty environment, so that
// a proxy set on the machine never takes part.
UrlFetchOptions TestOptions() {
  UrlFetchOptions options;
  options.connectTimeoutMs = 2000;
  options.totalTimeoutMs = 5000;
  options.environment = &FakeEnvironment;
  return options;
}

struct AnswerCase {
  const char* name;
  std::string answer;
  bool succeeds;
  std::string body;
};

TEST(UrlFetch, OnlyTwoHundredAnswersGiveABody) {
  const AnswerCase cases[] = {
      {"200 with body", LoopbackHttpServer::Response(200, "texture bytes"), true, "texture bytes"},
      {"200 empty", LoopbackHttpServer::Response(200, ""), true, ""},
      {"204", "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n", true, ""},
      {"200 until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nno length", true,
       "no length"},
      {"403", LoopbackHttpServer::Response(403, "denied page"), false, ""},
      {"404", LoopbackHttpServer::Response(404, "missing page"), false, ""},
      {"500", LoopbackHttpServer::Response(500, "error page"), false, ""},
      {"302 without location", LoopbackHttpServer::Response(302, "moved"), false, ""},
      {"not http", "SSH-2.0-OpenSSH\r\n\r\n", false, ""},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server([&](const std::string&) { return c.answer; });
    ASSERT_TRUE(server.IsListening());
    size_t size = 12345;
    const UrlBody body = FetchUrl(server.Url("/tex/sky.jpg").c_str(), size, TestOptions());
    EXPECT_EQ(!body.IsNull(), c.succeeds);
    EXPECT_EQ(BodyText(body), c.body);
    EXPECT_EQ(size, c.body.size());
  }
}

TEST(UrlFetch, SendsAPlainGetWithTheEngineUserAgent) {
  LoopbackHttpServer server(
      [](const std::string&) { return LoopbackHttpServer::Response(200, "x"); });
  size_t size = 0;
  ASSERT_FALSE(FetchUrl(server.Url("/a/b.jpg?v=2").c_str(), size, TestOptions()).IsNull());
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("GET /a/b.jpg?v=2 HTTP/1.1\r\n", 0), 0u) << requests[0];
  EXPECT_NE(requests[0].find("\r\nUser-Agent: KvGameEngine"), std::string::npos) << requests[0];
}

TEST(UrlFetch, BlockStartsAt64KiBAndDoubles) {
  struct GrowthCase {
    size_t bodySize;
    size_t capacity;
  };
  const GrowthCase cases[] = {{1, 65536}, {65536, 65536}, {65537, 131072}, {300000, 524288}};
  for (const GrowthCase& c : cases) {
    SCOPED_TRACE(c.bodySize);
    std::string payload(c.bodySize, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 131 + i / 256);
    LoopbackHttpServer server(
        [&](const std::string&) { return LoopbackHttpServer::Response(200, payload); });
    size_t size = 0;
    const UrlBody body = FetchUrl(server.Url("/big").c_str(), size, TestOptions());
    ASSERT_FALSE(body.IsNull());
    EXPECT_EQ(size, c.bodySize);
    EXPECT_EQ(body.Capacity(), c.capacity);
    EXPECT_TRUE(BodyText(body) == payload);
  }
}

TEST(UrlFetch, ReleasedBlockBelongsToTheCaller) {
  LoopbackHttpServer server(
      [](const std::string&) { return LoopbackHttpServer::Response(200, "abc"); });
  size_t size = 0;
  UrlBody body = FetchUrl(server.Url("/").c_str(), size, TestOptions());
  uint8_t* const block = body.Release();
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(body.IsNull());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), "abc");
  GlobalHeapFree(block);
}

TEST(UrlFetch, BodyPastTheCapFails) {
  UrlFetchOptions options = TestOptions();
  options.maxBodyBytes = 1000;
  struct CapCase {
    const char* name;
    std::string answer;
    bool succeeds;
  };
  const std::string chunkedHead =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  const CapCase cases[] = {
      {"at the cap", LoopbackHttpServer::Response(200, std::string(1000, 'a')), true},
      {"announced past the cap", LoopbackHttpServer::Response(200, std::string(1001, 'a')), false},
      {"chunked past the cap",
       chunkedHead + "258\r\n" + std::string(600, 'b') + "\r\n258\r\n" + std::string(600, 'c') +
           "\r\n0\r\n\r\n",
       false},
      {"unannounced past the cap",
       "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'd'), false},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server([&](const std::string&) { return c.answer; });
    size_t size = 0;
    const UrlBody body = FetchUrl(server.Url("/").c_str(), size, options);
    EXPECT_EQ(!body.IsNull(), c.succeeds);
    EXPECT_EQ(size, c.succeeds ? 1000u : 0u);
  }
}

TEST(UrlFetch, StalledServerEndsInTheTotalTimeOut) {
  LoopbackHttpServer server([](const std::string&) { return std::nullopt; });
  UrlFetchOptions options = TestOptions();
  options.totalTimeoutMs = 200;
  const auto start = std::chrono::steady_clock::now();
  size_t size = 0;
  EXPECT_TRUE(FetchUrl(server.Url("/").c_str(), size, options).IsNull());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(UrlFetch, FollowsAFewRedirectsWithinHttp) {
  LoopbackHttpServer server([](const std::string& head) -> std::optional<std::string> {
    // /hop/N redirects to /hop/N-1; /hop/0 answers.
    const size_t at = head.find("/hop/");
    if (at == std::string::npos) return LoopbackHttpServer::Response(404, "");
    const int n = std::stoi(head.substr(at + 5));
    if (n == 0) return LoopbackHttpServer::Response(200, "arrived");
    return LoopbackHttpServer::Response(302, "",
                                        "Location: /hop/" + std::to_string(n - 1) + "\r\n");
  });
  UrlFetchOptions options = TestOptions();
  options.maxRedirects = 3;
  size_t size = 0;
  EXPECT_EQ(BodyText(FetchUrl(server.Url("/hop/3").c_str(), size, options)), "arrived");
  EXPECT_EQ(server.Requests().size(), 4u);
  EXPECT_TRUE(FetchUrl(server.Url("/hop/4").c_str(), size, options).IsNull());
  EXPECT_EQ(size, 0u);
}

TEST(UrlFetch, RedirectsLeavingHttpAreRefused) {
  for (const char* target : {"file:///etc/hostname", "ftp://127.0.0.1/x", "dict://127.0.0.1/x"}) {
    SCOPED_TRACE(target);
    LoopbackHttpServer server([&](const std::string&) {
      return LoopbackHttpServer::Response(302, "", std::string("Location: ") + target + "\r\n");
    });
    size_t size = 0;
    EXPECT_TRUE(FetchUrl(server.Url("/").c_str(), size, TestOptions()).IsNull());
    EXPECT_EQ(size, 0u);
  }
}

TEST(UrlFetch, OnlyHttpAndHttpsUrlsAreFetched) {
  LoopbackHttpServer server(
      [](const std::string&) { return LoopbackHttpServer::Response(200, "x"); });
  const std::string port = std::to_string(server.Port());
  const std::string urls[] = {
      "file:///etc/hostname",
      "ftp://127.0.0.1:" + port + "/x",
      "gopher://127.0.0.1:" + port + "/x",
      "127.0.0.1:" + port + "/no-scheme",
      "http://127.0.0.1:" + port + "/with space",
      "http://",
      "",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    size_t size = 7;
    EXPECT_TRUE(FetchUrl(url.c_str(), size, TestOptions()).IsNull());
    EXPECT_EQ(size, 0u);
  }
  size_t size = 0;
  EXPECT_TRUE(FetchUrl(nullptr, size, TestOptions()).IsNull());
  EXPECT_TRUE(server.Requests().empty());
}

TEST(UrlFetch, ProxyFromTheEnvironment) {
  // The proxy is a loopback server; nothing listens on port 1, so a request
  // that goes direct fails and one that goes through the proxy succeeds.
  LoopbackHttpServer proxy(
      [](const std::string&) { return LoopbackHttpServer::Response(200, "via proxy"); });
  const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
  const char* target = "http://127.0.0.1:1/tex/sky.jpg";
  struct ProxyCase {
    const char* name;
    std::map<std::string, std::string> environment;
    bool proxied;
  };
  const ProxyCase cases[] = {
      {"http_proxy", {{"http_proxy", proxyAddress}}, true},
      {"all_proxy", {{"ALL_PROXY", "http://" + proxyAddress}}, true},
      {"upper-case HTTP_PROXY is ignored", {{"HTTP_PROXY", proxyAddress}}, false},
      {"https proxy is for https", {{"https_proxy", proxyAddress}}, false},
      {"bypassed by no_proxy",
       {{"http_proxy", proxyAddress}, {"no_proxy", "localhost,127.0.0.1"}},
       false},
      {"bypassed by NO_PROXY", {{"http_proxy", proxyAddress}, {"NO_PROXY", "*"}}, false},
      {"no proxy", {}, false},
  };
  size_t expectedRequests = 0;
  for (const ProxyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFakeEnvironment environment(c.environment);
    size_t size = 0;
    const UrlBody body = FetchUrl(target, size, TestOptions());
    EXPECT_EQ(!body.IsNull(), c.proxied);
    if (c.proxied) {
      EXPECT_EQ(BodyText(body), "via proxy");
      ++expectedRequests;
      const auto requests = proxy.Requests();
      ASSERT_EQ(requests.size(), expectedRequests);
      EXPECT_EQ(requests.back().rfind("GET http://127.0.0.1:1/tex/sky.jpg HTTP/1.1\r\n", 0), 0u)
          << requests.back();
    }
    EXPECT_EQ(proxy.Requests().size(), expectedRequests);
  }
}

TEST(UrlFetch, ProxySettingsPerScheme) {
  struct SettingsCase {
    const char* name;
    const char* scheme;
    std::map<std::string, std::string> environment;
    std::string server;
    std::string bypass;
  };
  const SettingsCase cases[] = {
      {"nothing set", "http", {}, "", ""},
      {"http", "http", {{"http_proxy", "p:1"}}, "p:1", "<local>"},
      {"http ignores upper case", "http", {{"HTTP_PROXY", "p:1"}}, "", ""},
      {"https lower", "https", {{"https_proxy", "s:1"}, {"HTTPS_PROXY", "S:2"}}, "s:1", "<local>"},
      {"https upper", "https", {{"HTTPS_PROXY", "S:2"}}, "S:2", "<local>"},
      {"all as fall-back",
       "https",
       {{"all_proxy", "a:1"}, {"http_proxy", "p:1"}},
       "a:1",
       "<local>"},
      {"scheme proxy wins",
       "http",
       {{"all_proxy", "a:1"}, {"http_proxy", "p:1"}},
       "p:1",
       "<local>"},
      {"empty is unset", "http", {{"http_proxy", ""}, {"ALL_PROXY", "A:1"}}, "A:1", "<local>"},
      {"bypass list",
       "http",
       {{"http_proxy", "p:1"}, {"no_proxy", "a.com,b.org"}},
       "p:1",
       "a.com,b.org"},
      {"bypass upper", "http", {{"http_proxy", "p:1"}, {"NO_PROXY", "c.net"}}, "p:1", "c.net"},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFakeEnvironment environment(c.environment);
    const ProxySettings settings = ReadProxySettings(c.scheme, &FakeEnvironment);
    EXPECT_EQ(settings.server, c.server);
    EXPECT_EQ(settings.bypass, c.bypass);
  }
}

TEST(UrlFetch, ProxyBypassList) {
  struct BypassCase {
    const char* host;
    const char* bypass;
    bool bypassed;
  };
  const BypassCase cases[] = {
      {"texserver", "<local>", true},
      {"texserver.example.com", "<local>", false},
      {"127.0.0.1", "<local>", false},
      {"[::1]", "<local>", false},
      {"cdn.example.com", "example.com", true},
      {"CDN.Example.COM", ".example.com", true},
      {"example.com", ".example.com", true},
      {"badexample.com", "example.com", false},
      {"example.com.evil.net", "example.com", false},
      {"anything", "*", true},
      {"a.b", "x.org, <local> b", true},
      {"local", "x.org, <local>", true},
      {"x.org", "", false},
  };
  for (const BypassCase& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " / " + c.bypass);
    EXPECT_EQ(BypassesProxy(c.host, c.bypass), c.bypassed);
  }
}

}  // namespace
