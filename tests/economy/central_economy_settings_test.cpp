/*
 * Checks the defaults of the economy's settings record and how a server configuration is copied
 * into it. The configuration tests install a line-collecting report first, so they can compare
 * both the resulting values and what was reported. Copying depends on two conditions: a valid
 * shard id for the environment and an instance id for storage tracking.
 */
#include "economy/central_economy_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"

namespace {

TEST(CentralEconomySettingsTest, TheEnvironmentIsKnownByItsLowerCaseName) {
  struct Case {
    int32_t typeBefore;
    const char* name;
    int32_t type;
    const char* stored;
  };
  // A known name sets the type whatever it was before. The unknown "Staging" ends with no type and
  // an empty name when the type was 0, but with 2 before, the type is experimental and the
  // lower-case name is stored.
  for (const Case c : {Case{0, "Stable", kEnvironmentStable, "stable"},
                       Case{0, "INTERNAL", kEnvironmentInternal, "internal"},
                       Case{3, "experimental", kEnvironmentExperimental, "experimental"},
                       Case{0, "Staging", kEnvironmentNotSet, ""},
                       Case{2, "Staging", kEnvironmentExperimental, "staging"}}) {
    SCOPED_TRACE(c.name);
    CentralEconomySettings settings;
    settings.environmentType = c.typeBefore;
    settings.SetEnvironment(c.name);
    EXPECT_EQ(settings.environmentType, c.type);
    EXPECT_EQ(settings.environmentName, c.stored);
  }
}

TEST(CentralEconomySettingsTest, DefaultsOfTheRecordAndItsKinds) {
  const CentralEconomySettings settings;
  EXPECT_EQ(settings.shardSyncTimerSeconds, 1800);
  EXPECT_EQ(settings.baseSavePeriodSeconds, 60);
  EXPECT_EQ(settings.instanceId, -1);
  EXPECT_TRUE(settings.storageTracking);
  EXPECT_FALSE(settings.economyActive);
  EXPECT_EQ(settings.StatisticsSyncPeriod(), 60.0f);
  const EconomyBackendSetup& setup = settings.backend;
  EXPECT_EQ(setup.programVersion.minor, 62);
  EXPECT_EQ(setup.programVersion.build, 142963);
  ASSERT_EQ(setup.kindCount, 13);
  EXPECT_EQ(setup.kinds[0].name, "***");
  EXPECT_EQ(setup.kinds[12].name, "Player");
  // 87 is 23 plus 64, so kind 1 differs from the later kinds by one extra flag bit as well as by
  // its larger grid.
  EXPECT_EQ(setup.kinds[1].flags, 87);
  EXPECT_EQ(setup.kinds[1].gridCellsPerSide, 3);
  for (int i = 2; i < setup.kindCount; ++i) {
    EXPECT_EQ(setup.kinds[i].flags, 23) << i;
    EXPECT_EQ(setup.kinds[i].gridCellsPerSide, 1) << i;
  }
}

class SettingsReport final : public AppFrameFunctions {
 public:
  // Keeps each formatted line instead of passing it on; text beyond 1023 characters is cut.
  void LstF(const char* format, va_list args) override {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    lines.emplace_back(line);
  }
  std::vector<std::string> lines;
};

TEST(CentralEconomySettingsTest, TheServerConfigurationFillsTheEconomysKeys) {
  EconomySettings configuration;
  configuration.serverName = std::string(80, 'h');
  configuration.shard = ValidateShardId("abc123");
  configuration.environmentType = "Experimental";
  configuration.shardInitRetryCount = 4;
  configuration.shardSyncTimer = 900;
  configuration.instanceId = 7;
  configuration.lootHistory = 3;
  configuration.storageAutoFix = false;
  CentralEconomySettings settings;
  SettingsReport report;
  AppFrameFunctions* const previous = InstallFrameFunctions(&report);
  settings.ApplyServerConfiguration(configuration);
  // The report lives on this test's stack, so the previous functions go back before anything else
  // can log through it.
  InstallFrameFunctions(previous);
  // The host name is cut to 64 characters: 80 go in and the first 64 stay.
  EXPECT_EQ(settings.hostName, std::string(64, 'h'));
  EXPECT_EQ(settings.shard.Text(), "ABC123");
  EXPECT_EQ(settings.environmentType, kEnvironmentExperimental);
  EXPECT_EQ(settings.shardInitRetryCount, 4);
  EXPECT_EQ(settings.shardSyncTimerSeconds, 900);
  EXPECT_EQ(settings.instanceId, 7);
  EXPECT_EQ(settings.lootHistory, 3);
  EXPECT_FALSE(settings.storageAutoFix);
  EXPECT_TRUE(settings.storageTracking);
  EXPECT_TRUE(report.lines.empty());
}

TEST(CentralEconomySettingsTest, WithoutAnInstanceIdStorageIsNotTrackedAndOneLineSaysWhy) {
  EconomySettings configuration;
  configuration.environmentType = "stable";
  CentralEconomySettings settings;
  SettingsReport report;
  AppFrameFunctions* const previous = InstallFrameFunctions(&report);
  settings.ApplyServerConfiguration(configuration);
  InstallFrameFunctions(previous);
  // Tracking defaults to true, so this false comes from the missing id. The single line must name
  // both the setting and the folder storage_-1 that the default id of -1 would lead to.
  EXPECT_FALSE(settings.storageTracking);
  // The environment is taken only with a valid shard id.
  EXPECT_EQ(settings.environmentType, kEnvironmentNotSet);
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_NE(report.lines[0].find("instanceId"), std::string::npos) << report.lines[0];
  EXPECT_NE(report.lines[0].find("storage_-1"), std::string::npos) << report.lines[0];
}

}  // namespace
