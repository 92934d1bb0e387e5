#pragma once
// A central economy over a fake world and a fake hive, with the process's
// settings restored afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_class.h"
#include "economy/economy_hive.h"
#include "economy/economy_storage_writer.h"
#include "economy/economy_world.h"

// The report log's lines, and the error funnel's, while it is installed.
class ReportLogLines : public AppFrameFunctions {
 public:
  void LstF(const char* format, va_list args) override {
    char line[4096];
    std::vsnprintf(line, sizeof line, format, args);
    lines.emplace_back(line);
  }
  void ErrF(const char* format, va_list args) override {
    char line[4096];
    std::vsnprintf(line, sizeof line, format, args);
    errors.emplace_back(line);
  }
  std::vector<std::string> lines;
  std::vector<std::string> errors;
};

// Stands for an entity of the world: the economy only hands entity pointers
// back to the world, which here is the fake below.
struct FakeEntity {
  Vector3 position{0.0f, 0.0f, 0.0f};
  bool inventoryItem = true;
  std::string name = "item";
  bool dead = false;
  int32_t brainLifeState = 0;
  // The classes the object's class test accepts.
  std::vector<EconomyEntityClass> classes;
  // An entity with an inventory, whose type name is its name.
  bool entityAI = true;
  std::vector<FakeEntity*> cargo;
  std::vector<FakeEntity*> attached;
};

inline FakeEntity EntityAt(float x) {
  FakeEntity entity;
  entity.position = Vector3(x, 0.0f, 0.0f);
  return entity;
}
inline FakeEntity Person(std::string name) {
  FakeEntity person;
  person.inventoryItem = false;
  person.name = std::move(name);
  return person;
}

inline Entity& AsEntity(FakeEntity& fake) {
  return *reinterpret_cast<Entity*>(&fake);
}
inline FakeEntity& AsFake(const Entity& entity) {
  return *reinterpret_cast<FakeEntity*>(const_cast<Entity*>(&entity));
}

class FakeEconomyWorld final : public IEconomyWorld {
 public:
  EconomyWorldDate WorldDate() const override { return date; }
  void RestoreWorldDate(const std::string& text) override { restoredDate = text; }
  EconomyWorldDate date;
  std::string restoredDate;
  float TerrainWorldSize() const override { return worldSize; }
  void VisitEntities(EconomyEntityVisitor& visitor) override {
    ++walks;
    for (FakeEntity& entity : entities) visitor.Visit(AsEntity(entity), entity.position);
  }
  EconomyEntityFacts Facts(const Entity& entity) const override {
    const FakeEntity& fake = AsFake(entity);
    return EconomyEntityFacts{fake.inventoryItem, fake.name, fake.position};
  }
  std::string_view StatisticsTypeName(const Entity& entity) const override {
    const FakeEntity& fake = AsFake(entity);
    return fake.entityAI ? std::string_view(fake.name) : std::string_view();
  }
  void VisitContents(Entity& entity, EconomyContentVisitor& visitor) override {
    for (FakeEntity* content : AsFake(entity).cargo) visitor.Visit(AsEntity(*content), false);
    for (FakeEntity* content : AsFake(entity).attached) visitor.Visit(AsEntity(*content), true);
  }
  bool IsKindOf(const Entity& entity, EconomyEntityClass kind) const override {
    const std::vector<EconomyEntityClass>& classes = AsFake(entity).classes;
    return std::find(classes.begin(), classes.end(), kind) != classes.end();
  }
  bool IsServer() const override { return server; }
  std::vector<EconomyPlayer> Players() const override {
    std::vector<EconomyPlayer> players;
    for (FakeEntity* person : playerPersons) {
      players.push_back(person == nullptr ? EconomyPlayer{}
                                          : EconomyPlayer{&AsEntity(*person), person->dead,
                                                          person->brainLifeState});
    }
    return players;
  }
  void SetPersonVariable(Entity& person, const char* name, bool value) override {
    variables.push_back(AsFake(person).name + ":" + name + "=" + (value ? "true" : "false"));
  }
  std::string MissionName() const override { return missionName; }
  std::string WorldName() const override { return worldName; }

  float worldSize = 1200.0f;
  std::vector<FakeEntity> entities;
  int walks = 0;
  bool server = true;
  std::vector<FakeEntity*> playerPersons;
  std::vector<std::string> variables;
  std::string missionName = "mission";
  std::string worldName = "world";
};

class FakeEconomyHive final : public IEconomyHive {
 public:
  bool SeparateData() const override { return separateData; }
  bool IsReady() const override { return ready; }
  bool Sync() override {
    ++syncs;
    return true;
  }
  bool StoreCharacterAlive(Entity& person) override {
    stored.push_back(AsFake(person).name);
    return true;
  }
  void TickEvents(float step) override { eventSteps.push_back(step); }
  bool ReadTypes() override {
    calls.push_back("read types");
    return true;
  }
  bool ExportTypes() override {
    calls.push_back("export types");
    return true;
  }

  bool separateData = false;
  bool ready = true;
  int syncs = 0;
  std::vector<std::string> stored;
  std::vector<float> eventSteps;
  std::vector<std::string> calls;
};

// Records the files a save writes, in order.
class RecordingStorageWriter final : public EconomyStorageWriter {
 public:
  explicit RecordingStorageWriter(std::vector<std::string>& log) : log_(log) {}
  bool SaveCategories(int32_t flags) override {
    log_.push_back("categories:" + std::to_string(flags));
    return true;
  }
  bool SaveCoreFile() override { return Saved("core"); }
  bool SaveTypesFile() override { return Saved("types"); }
  bool SaveDynamicEventsFile() override { return Saved("events"); }
  bool SaveBaseFile() override { return Saved("base"); }

 private:
  bool Saved(const char* file) {
    log_.push_back(file);
    return true;
  }
  std::vector<std::string>& log_;
};

class EconomyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = GetCentralEconomySettings();
    savedConfiguration_ = TheEconomySettings();
    // A storage instance, so that making the economy warns of nothing.
    TheEconomySettings().instanceId = 1;
    previousWorld_ = InstallEconomyWorld(&world_);
    previousHive_ = InstallEconomyHive(&hive_);
  }
  void TearDown() override {
    CentralEconomy::Destroy();
    InstallEconomyHive(previousHive_);
    InstallEconomyWorld(previousWorld_);
    GetCentralEconomySettings() = savedSettings_;
    TheEconomySettings() = savedConfiguration_;
  }
  CentralEconomy& Economy() {
    CentralEconomy& economy = CentralEconomy::Create();
    if (!writerSet_) {
      economy.SetStorageWriter(std::make_unique<RecordingStorageWriter>(saves_));
      writerSet_ = true;
    }
    return economy;
  }
  // A public class of that name below the root (made when missing), with
  // its type record.
  WRClass& AddPublicClass(const std::string& name, int32_t kind = 1) {
    CentralEconomy& economy = Economy();
    WRClass* root = economy.RootClass();
    if (root == nullptr) root = &economy.CreateRootClass();
    auto record = std::make_unique<WRClass>();
    record->name = name;
    record->flags = WRClass::kPublic;
    record->storageCategory = kind;
    record->parent = root;
    record->level = WRClass::kTopLevel;
    WRClass& added = *record;
    root->children.push_back(&added);
    economy.AddClass(std::move(record));
    return added;
  }
  // The next economy made gets a recording writer again.
  void ResetWriter() { writerSet_ = false; }

  FakeEconomyWorld world_;
  FakeEconomyHive hive_;
  std::vector<std::string> saves_;

 private:
  CentralEconomySettings savedSettings_;
  EconomySettings savedConfiguration_;
  IEconomyWorld* previousWorld_ = nullptr;
  IEconomyHive* previousHive_ = nullptr;
  bool writerSet_ = false;
};
