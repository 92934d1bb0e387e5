// The seed inputs of the dynamic events' fuzz targets, made by the
// registry's own writers: state files of an empty and of a filled registry
// (a chained event with positions and children), the back end's event
// record and the positions file the registry writes. Every seed is checked
// to read as its target reads it; with VORN_WRITE_FUZZ_SEEDS naming a
// folder, they are also written there, into <target>_seeds/ (the committed
// corpora beside the targets came from this).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value_pack.h"
#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"
#include "economy/name_hash.h"
#include "tests/support/fuzz_seed_writer.h"

namespace event_fuzz_seeds {

using Bytes = std::vector<uint8_t>;

Bytes Taken(const ValuePackWriter& writer) {
  return Bytes(writer.Data(), writer.Data() + writer.Size());
}

// A chained crash site with two positions and two children, the infected
// it chains to and a loot crate with one position.
void Fill(DynamicEvents& events) {
  DynamicEventType& heli = events.FindOrAddType("StaticHeliCrash");
  heli.chainedNameHash = EconomyNameHash("InfectedArmy");
  heli.nominal = 3;
  heli.minimum = 1;
  heli.maximum = 5;
  heli.lifetime = 2700.0f;
  heli.restock = 600.0f;
  heli.safeRadius = 1000.0f;
  heli.distanceRadius = 1000.0f;
  heli.positions = {{1200.5f, 0.0f, 3400.25f, -1.0f}, {7000.0f, 0.0f, 9100.0f, 270.0f}};
  for (const char* name : {"Wreck_Heli", "Wreck_Heli_Tail"}) {
    DynamicEventChild child;
    child.type = EconomyNameHash(name);
    child.minimum = 1;
    child.maximum = 1;
    child.lootMinimum = 5;
    child.lootMaximum = 10;
    heli.AddChild(child);
  }
  DynamicEventType& army = events.FindOrAddType("InfectedArmy");
  army.nominal = 10;
  army.maximum = 15;
  DynamicEventType& crate = events.FindOrAddType("LootCrate");
  crate.positions = {{50.0f, 0.0f, 60.0f, 0.0f}};
  ASSERT_TRUE(events.ChainEvents());
}

std::vector<Bytes> StateFileSeeds() {
  std::vector<Bytes> seeds;
  DynamicEvents empty(&GetCentralEconomySettings());
  DynamicEvents filled(&GetCentralEconomySettings());
  Fill(filled);
  filled.currentSpawnId = 42;
  for (const DynamicEvents* events : {&empty, &filled}) {
    ValuePackWriter out;
    events->WriteState(out);
    seeds.push_back(Taken(out));
  }
  return seeds;
}

// The record as the back end sends it: a raw count, per event its name,
// ten values and a raw child count, six values per child.
Bytes EventRecord(bool withChildren) {
  ValuePackWriter record;
  record.WriteRawInt32(2);
  record.WriteString("StaticHeliCrash");
  for (const int32_t value : {1, 3, 1, 5, 2700, 600, 1000, 1000, 50, 0}) record.WriteInt(value);
  record.WriteRawInt32(withChildren ? 2 : 0);
  if (withChildren) {
    for (const char* name : {"Wreck_Heli", "Wreck_Heli_Tail"}) {
      record.WriteInt(static_cast<int32_t>(EconomyNameHash(name)));
      for (const int32_t value : {1, 1, 5, 10, 0}) record.WriteInt(value);
    }
  }
  record.WriteString("InfectedArmy");
  for (const int32_t value : {0, 10, 0, 15, 1800, 0, 0, 0, 0, 0x20}) record.WriteInt(value);
  record.WriteRawInt32(0);
  return Taken(record);
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

TEST(EventFuzzSeeds, StateFilesReadBackWithTheirEvents) {
  const std::vector<Bytes> seeds = StateFileSeeds();
  const std::vector<int32_t> counts = {0, 3};
  for (size_t n = 0; n < seeds.size(); ++n) {
    DynamicEvents events(&GetCentralEconomySettings());
    ValuePackReader in(seeds[n].data(), seeds[n].size());
    ASSERT_TRUE(events.ReadState(in, 0, "events.bin"));
    EXPECT_EQ(events.TypeCount(), counts[n]);
  }
  vorn::test::WriteFuzzSeedsOnRequest("event_state_file_fuzz", seeds);
}

TEST(EventFuzzSeeds, BackEndRecordsReadWhole) {
  const std::vector<Bytes> seeds = {EventRecord(true), EventRecord(false)};
  for (const Bytes& seed : seeds) {
    DynamicEvents events(&GetCentralEconomySettings());
    ValuePackReader reader(seed.data(), seed.size());
    ASSERT_TRUE(events.ReadTypesRecord(reader));
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(events.TypeCount(), 2);
  }
  vorn::test::WriteFuzzSeedsOnRequest("events_record_fuzz", seeds);
}

TEST(EventFuzzSeeds, WrittenPositionsFileReadsBackItsPositions) {
  DynamicEvents written(&GetCentralEconomySettings());
  Fill(written);
  const std::vector<Bytes> seeds = {Text(written.EventSpawnsXmlText()), Text("<eventposdef/>")};
  DynamicEvents events(&GetCentralEconomySettings());
  for (const char* name : {"StaticHeliCrash", "InfectedArmy", "LootCrate"})
    events.FindOrAddType(name);
  ASSERT_TRUE(events.ChainEvents());
  const std::string text(seeds[0].begin(), seeds[0].end());
  ASSERT_TRUE(events.LoadEventSpawnsXmlText(text));
  ASSERT_EQ(events.Type(0).positions.size(), 2u);
  EXPECT_EQ(events.Type(0).positions[1].angle, 270.0f);
  EXPECT_EQ(events.Type(2).positions.size(), 1u);
  vorn::test::WriteFuzzSeedsOnRequest("event_spawns_xml_fuzz", seeds);
}

}  // namespace event_fuzz_seeds
