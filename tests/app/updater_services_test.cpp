#include "app/updater/updater_services.h"

#include <gtest/gtest.h>

#include <string>

#include "app/updater/auto_updater_client.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

TEST(UpdaterServicesTest, ReadsTheConnectToEntryOfTheUpdaterConfiguration) {
  struct Case {
    const char* name;
    const char* content;  // null: no file
    bool found;
    const char* text;
  };
  const Case cases[] = {
      {"text", "connectTo = \"admin@10.0.0.1:2400\";\n", true, "admin@10.0.0.1:2400"},
      {"amongOthers", "a = 1;\nclass Inner { connectTo = \"no\"; };\nconnectTo = \"host\";\n", true,
       "host"},
      {"noEntry", "other = \"x\";\n", false, ""},
      {"aClass", "class connectTo {};\n", false, ""},
      {"noFile", nullptr, false, ""},
  };
  vorn::test::RecordingFrameFunctions frames;  // a missing file is reported, not fatal
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("config.cfg").string();
    if (c.content != nullptr) dir.Write("config.cfg", c.content);
    std::string text;
    EXPECT_EQ(ReadUpdaterConfigText(path, "connectTo", &text), c.found);
    EXPECT_EQ(text, c.text);
  }
}

TEST(UpdaterServicesTest, SplitsTheAddressIntoTheClientsRecord) {
  struct Case {
    const char* text;
    const char* name;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"me@10.0.0.1:2400", "me", "10.0.0.1", 2400},
      {"host", "", "host", 2302},
  };
  for (const Case& c : cases) {
    UpdaterServerAddress address;
    ParseUpdaterServerAddress(c.text, &address);
    EXPECT_EQ(address.name, c.name) << c.text;
    EXPECT_EQ(address.host, c.host) << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
  }
}

}  // namespace
