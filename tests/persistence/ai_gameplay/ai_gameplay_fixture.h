#pragma once
// An AI spawner over a fake AI world, a fake economy world with a central
// economy, territory files in a fake engine file system and a
// configuration parsed from text; the generator is seeded.

#include <gtest/gtest.h>

#include <string>

#include "config/param_file.h"
#include "core/random/random_generator.h"
#include "persistence/ai_gameplay/ai_spawner.h"
#include "tests/persistence/ai_gameplay/fake_ai_world.h"
#include "tests/src/system/support/fake_file.h"
#include "tests/support/temp_dir.h"

namespace ai_gameplay_test {

// A territory element with zones at (x, z) of radius r.
struct ZoneAt {
  float x;
  float z;
  float r;
};

inline std::string TerritoryXml(const std::vector<std::vector<ZoneAt>>& territories,
                                const char* kind = "Zone") {
  std::string text = "<territories>";
  for (const std::vector<ZoneAt>& zones : territories) {
    text += "<territory>";
    for (const ZoneAt& zone : zones) {
      text += "<zone name=\"" + std::string(kind) + "\" x=\"" + std::to_string(zone.x) +
              "\" z=\"" + std::to_string(zone.z) + "\" r=\"" + std::to_string(zone.r) + "\"/>";
    }
    text += "</territory>";
  }
  return text + "</territories>";
}

class AiGameplayFixture : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    previousAi_ = InstallAiWorld(&ai_);
    GlobalRandomGenerator().SetSeed(20261229);
    Economy();
    spawner_.SetAiWorld(ai_);
  }
  void TearDown() override {
    InstallAiWorld(previousAi_);
    EconomyFixture::TearDown();
  }

  // Parses "class TestSpawner { class AISpawnerParams { <params> }; };" and
  // configures the spawner with it.
  void Configure(const std::string& params) {
    const std::string text =
        "class TestSpawner\n{\n class AISpawnerParams\n {\n" + params + "\n };\n};\n";
    const std::string path = dir_.Write("spawner.cpp", text).string();
    ASSERT_EQ(config_.Parse(path.c_str()), LSOK);
    const ParamEntryPtr spawnerClass = config_.FindEntry("TestSpawner");
    ASSERT_TRUE(spawnerClass);
    spawner_.Configure(*spawnerClass);
  }
  void AddFile(const std::string& path, const std::string& text) { files_.files[path].bytes = text; }

  // A player's person at the position.
  void AddPlayer(const Vector3& position) {
    FakeEntity& person = players_.emplace_back(FakePersonEntity("player"));
    person.position = position;
    world_.playerPersons.push_back(&person);
  }
  // One step of every ambient-life spawner, then the fake AI world gives the
  // new entities their agents and drops the deleted ones.
  void Step(float dt = 0.1f) {
    spawner_.Simulate(dt);
    ai_.AdoptSpawned(store_, world_);
    ai_.Reap();
  }
  VXSpawner::AmbientLifeSpawnerHelper& OnlySpawner() {
    EXPECT_EQ(spawner_.Spawners().size(), 1u);
    return *spawner_.Spawners().front();
  }
  FakeGroup& NewGroup(VXSpawner::AmbientZone& zone) {
    zone.group = ai_.CreateGroup(std::nullopt);
    return AsGroup(*zone.group);
  }
  int32_t MembersOf(const VXSpawner::AmbientZone& zone) const {
    return zone.group != nullptr ? static_cast<int32_t>(AsGroup(*zone.group).members.size()) : 0;
  }

  FakeAiWorld ai_;
  zrn::test::FakeFileSystem files_;
  vorn::test::TempDir dir_;
  ParamFile config_;
  std::deque<FakeEntity> players_;
  VXSpawner::AISpawner spawner_;

 private:
  IAiWorld* previousAi_ = nullptr;
};

}  // namespace ai_gameplay_test
