// The sample's template mission in the running server: the mission cycle
// reads "demo2.SampleIsland"'s "mission.sqm" (its addons present, its unit
// and two markers read, its own 2010 date) and plays it; played from its
// bank, a client receives the markers with the bank; a client that joins
// receives the mission's vehicle.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "banks/bank.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "network/messages/network_bodies.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/bank_writer/bank_writer.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

// A port range of this run's own, clear of the other process tests'.
// The generator is an AI entity: it travels in the AI entity's creation.
constexpr int32_t kTemplateCreateVehicle = 55;

uint16_t TemplateRunPort() {
  return static_cast<uint16_t>(38000 + (::getpid() % 1500) * 12);
}

// The copied configuration plays the template mission only.
void PlayOnlyTheTemplateMission(const TempDir& dir) {
  std::string config = TempDir::Read(dir.File("server.cfg"));
  config = config.substr(0, config.find("class Missions"));
  config +=
      "class Missions\n{\n\tclass Demo2\n\t{\n\t\ttemplate = \"demo2.SampleIsland\";\n"
      "\t\tdifficulty = \"Regular\";\n\t};\n};\n";
  std::ofstream(dir.File("server.cfg"), std::ios::trunc) << config;
}

// The creation of an entity of the class, as the client received it.
bool CreatesA(const RecordedMessage& message, const char* className) {
  if (message.type != kTemplateCreateVehicle) return false;
  const auto* const type = static_cast<const RString*>(
      MessageItemField(*message.record, kTemplateCreateVehicle, "type", NetworkDataType::String));
  return type != nullptr && std::strcmp(type->CStr(), className) == 0;
}

TEST(TemplateMissionProcess, TheMissionCycleReadsTheTemplateWithItsUnitMarkersAndDate) {
  TempDir dir;
  CopySample(dir);
  PlayOnlyTheTemplateMission(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  constexpr const char* kRead =
      "Mission mpmissions\\demo2.SampleIsland\\mission.sqm: 1 units, 2 markers, starting 21/6/2010 5:45";
  ASSERT_TRUE(WaitForFileText(
      report, [&](const std::string& text) { return text.find(kRead) != std::string::npos; },
      std::chrono::seconds(60)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("Cannot load mission"), std::string::npos) << text;
  EXPECT_EQ(text.find("Missing addons detected"), std::string::npos) << text;
  EXPECT_EQ(text.find("no longer exists"), std::string::npos) << text;
  EXPECT_EQ(text.find("Vehicle type OutpostGenerator does not exist"), std::string::npos) << text;
  // The marker and vehicle classes the mission names are all configured.
  EXPECT_EQ(text.find("CfgMarker"), std::string::npos) << text;
  EXPECT_EQ(text.find("CfgVehicles/OutpostGenerator"), std::string::npos) << text;
}

// The template mission packed into its bank: a headless client plays it and
// holds the bank, whose "mission.sqm" carries the mission's two markers as
// the server read them; the mission's vehicle is announced through the
// network manager, not a stand-in.
TEST(TemplateMissionProcess, AClientReceivesTheTemplatesMarkersInItsBank) {
  TempDir dir;
  CopySample(dir);
  PlayOnlyTheTemplateMission(dir);
  const fs::path folder = dir.File("mpmissions") / "demo2.SampleIsland";
  bank_writer::Bank packed;
  packed.headerExtension = true;
  std::string error;
  ASSERT_TRUE(bank_writer::EntriesFromFolder(folder.string(), true, packed.entries, &error)) << error;
  const fs::path bankFile = dir.File("mpmissions") / "demo2.SampleIsland.pbo";
  ASSERT_TRUE(bank_writer::WriteBank(bankFile.string(), packed, &error)) << error;
  fs::remove_all(folder);

  ServerProcess server(dir.Path(), SampleArgumentsOnPort(TemplateRunPort()));
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, std::chrono::seconds(60));
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  constexpr const char* kRead =
      "Mission mpmissions\\__cur_mp.SampleIsland\\mission.sqm: 1 units, 2 markers, starting 21/6/2010 5:45";
  ASSERT_TRUE(WaitForFileText(
      report, [&](const std::string& text) { return text.find(kRead) != std::string::npos; },
      std::chrono::seconds(60)))
      << TempDir::Read(report);

  UseOwnClientPort(static_cast<uint16_t>(TemplateRunPort() + 6));
  std::vector<std::pair<std::string, std::string>> markers;
  {
    HeadlessClientOptions options;
    options.name = "Template player";
    options.idText = "76561190000000160";
    HeadlessClient client(options);
    ASSERT_TRUE(ConnectUntilPlaying(client, *port, std::chrono::seconds(60), report));
    const std::optional<fs::path> copy = FindFile(client.DataFolder(), "__cur_mp.SampleIsland");
    ASSERT_TRUE(copy) << client.DataFolder();
    // A bank file is opened by its name without ".pbo".
    const fs::path opened = dir.File("received");
    fs::copy_file(*copy, opened.string() + ".pbo");
    const Ref<QFBank> bank = new QFBank();
    ASSERT_TRUE(bank->OpenBankFile(opened.string().c_str(), nullptr, nullptr) && bank->LoadHeaders());
    ParamFile mission;
    ASSERT_EQ(mission.ParseBank(*bank, "mission.sqm"), LSOK);
    const ParamEntryPtr found = mission.FindEntry("Mission");
    const ParamEntryPtr list = found ? found->FindEntry("Markers") : ParamEntryPtr();
    ASSERT_TRUE(list && list->IsClass());
    for (int i = 0; i < list->GetEntryCount(); ++i) {
      const ParamEntryPtr item = list->GetEntryByIndex(i);
      if (!item->IsClass()) continue;
      const ParamEntryPtr shape = item->FindEntry("markerType");
      markers.emplace_back(item->FindEntry("name")->GetValueText().CStr(),
                           shape ? shape->GetValueText().CStr() : "");
    }
    client.Disconnect();
  }
  StopClientsAndServer(server);
  EXPECT_EQ(TempDir::Read(report).find("Announce a mission vehicle to the network"), std::string::npos);
  EXPECT_EQ(markers, (std::vector<std::pair<std::string, std::string>>{
                         {"respawn_west", ""}, {"outpost_area", "RECTANGLE"}}));
}

// The template's generator is created as the mission starts, while the
// server's own client already holds the mission, and so reaches a client
// that joins later: its creation names the class and the recorded place
// (no placement radius), and the client keeps an object for it.
TEST(TemplateMissionProcess, AJoiningClientReceivesTheMissionsVehicle) {
  TempDir dir;
  CopySample(dir);
  PlayOnlyTheTemplateMission(dir);
  // The ports of the test before, whose server and client are gone.
  const uint16_t basePort = TemplateRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, std::chrono::seconds(60));
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  {
    HeadlessClientOptions options;
    options.name = "Generator watcher";
    options.idText = "76561190000000161";
    HeadlessClient client(options);
    ASSERT_TRUE(ConnectUntilPlaying(client, *port, std::chrono::seconds(60), report));
    const RecordedMessage* const created = client.WaitFor(
        kTemplateCreateVehicle, [](const RecordedMessage& message) { return CreatesA(message, "OutpostGenerator"); },
        30000);
    ASSERT_NE(created, nullptr) << TempDir::Read(report);
    const std::optional<Vector3> at = MessageVectorItem(*created->record, kTemplateCreateVehicle, "position");
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->x, 512.0f, 0.05f);
    EXPECT_NEAR(at->z, 512.0f, 0.05f);
    const std::optional<NetworkId> id = ObjectMessageId(*created->record);
    ASSERT_TRUE(id);
    EXPECT_NE(client.RemoteObject(*id), nullptr);
    client.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(text.find("Announce a mission vehicle to the network"), std::string::npos) << text;
  EXPECT_EQ(text.find("OnClientStateChanged state"), std::string::npos) << text;
}

}  // namespace
