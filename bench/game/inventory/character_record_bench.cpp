// A character's item records: a survivor whose crate holds 180 tins and a
// box of 18 more on its side (200 items, four levels), written and
// read (every item made again) beside the compact value writer and reader
// on the same values without the tree; and the storage record of a crate
// of 10,000 tins beside writing the same bytes field by field.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/value_pack.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_store_record.h"
#include "fuzz/game/inventory/store_record_fuzz_fixture.h"

namespace {

// Builds entity trees from a small class config and times writing and reading them, pairing each
// record path with a hand-written loop over the same values. One scene, made on first use,
// supplies the types, world and slots, and has to exist before an entity is created. The write
// loops rewind one buffer every pass, while the read loops parse a record written once before
// timing. The hand-written storage loop also compares its first pass with the real record, so a
// change of layout there shows up as a benchmark error.
constexpr const char* kBenchConfig = R"(
class CfgVehicles {
  class Survivor { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Back"}; storeVariables[] = {}; };
  class Crate { scope = 2; simulation = "scripted"; model = ""; inventorySlot[] = {"Back"}; itemSize[] = {1, 1};
    itemsCargoSize[] = {100, 100}; attachments[] = {"Hips"}; storeVariables[] = {}; };
  class Box { scope = 2; simulation = "scripted"; model = ""; inventorySlot[] = {"Hips"}; itemSize[] = {1, 1};
    itemsCargoSize[] = {10, 10}; storeVariables[] = {}; };
  class Beans { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1};
    storeVariables[] = {"quantity", "list"}; };
};)";

// Members are built in declaration order, so types has to stay ahead of world, which is
// constructed from it. The constructor installs the addresses of world and slots, so a Scene has
// to stay in place for as long as entities are used.
struct Scene {
  store_record_fuzz_fixture::Types types{kBenchConfig};
  store_record_fuzz_fixture::MakingWorld world{types};
  store_record_fuzz_fixture::Slots slots;
  Scene() {
    SetLogsSilenced(true);
    InstallEntityWorld(&world);
    InstallInventorySlots(&slots);
  }
};

// Never destroyed: the type bank outlives it and still holds its types.
Scene& TheScene() {
  static Scene& scene = *new Scene;
  return scene;
}

// The new tin is used at once, so the holder must still have a free 1 by 1 place. Box offers 100
// of them and Crate 10,000.
EntityAI* Tin(EntityAI& holder) {
  EntityAI* const tin = holder.CreateEntityInCargo("Beans");
  tin->SetVariable("quantity", GameValue(3.0f));
  GameArrayType list;
  list.Add(GameValue(0.5f));
  list.Add(GameValue("label"));
  tin->SetVariable("list", GameValue(list));
  tin->SetDamageRaw(0.25f);
  return tin;
}

// The nesting is survivor, crate, box, tins. Below the survivor that makes 1 + 1 + 18 + 180 = 200
// items, the number BM_PlainValuesReadAndMake reserves for.
Ref<EntityAI> Character() {
  Scene& scene = TheScene();
  Ref<EntityAI> survivor(scene.types.New("Survivor"));
  EntityAI* const crate = survivor->CreateAttachmentEx("Crate", 1);
  EntityAI* const box = crate->CreateAttachmentEx("Box", 2);
  for (int tin = 0; tin < 18; ++tin) Tin(*box);
  for (int tin = 0; tin < 180; ++tin) Tin(*crate);
  return survivor;
}

// The values one item record carries, written as plain compact values.
void WritePlainItem(ValuePackWriter& out, const EntityAI& item, const char* slot, int32_t row, int32_t column) {
  // The order of these writes is the format. BM_PlainValuesReadAndMake reads the fields back in
  // the same sequence, so a change here needs the same change there.
  out.WriteString(item.GetAIType()->GetClassName().CStr());
  out.WriteInt(row);
  out.WriteInt(column);
  out.WriteInt(-1);
  out.WriteString(slot);
  out.WriteBool(true);
  out.WriteFloat(item.GetDamageClamped());
  out.WriteBool(true);
  // The values are the entity's, looked up as the record looks them up.
  GameValue quantity;
  GameValue list;
  // Crate and Box are never given these variables, so they get a header of 0 and no values.
  const bool tin = item.Variables().VarGet("quantity", quantity) && item.Variables().VarGet("list", list);
  out.WriteContainerHeader(tin ? 2 : 0);
  if (tin) {
    out.WriteString("quantity");
    // The scalar 3.0 is stored as the integer 3, which drops any fraction. The reader casts it
    // back to float.
    out.WriteInt(static_cast<int32_t>(quantity.GetScalar()));
    out.WriteString("list");
    const GameArrayType& elements = list.GetArray();
    out.WriteContainerHeader(static_cast<uint32_t>(elements.Size()));
    out.WriteFloat(elements[0].GetScalar());
    out.WriteString(elements[1].GetString().CStr());
  }
  if (const Cargo* const cargo = item.GetCargo()) {
    // Children follow their parent directly, cargo before attachments, with no child count or end
    // mark. The reader therefore gets a flat run of items and stops when the bytes run out.
    for (const CargoEntry& entry : cargo->Entries()) WritePlainItem(out, *entry.item, "cargo", entry.row, entry.column);
  }
  for (const EntityAttachment& attachment : item.Attachments()) WritePlainItem(out, *attachment.item, "hips", -1, -1);
}

void BM_CharacterRecordWrite(benchmark::State& state) {
  const Ref<EntityAI> survivor = Character();
  ValuePackBuffer buffer;
  buffer.Init(1 << 16);
  for (auto _ : state) {
    // Rewinding makes each pass overwrite the same memory; without it the buffer would grow with
    // every iteration.
    buffer.Seek(0, 0);
    ValuePackWriter out(buffer);
    survivor->SaveCharacterChildren(out, survivor.Get(), false);
    benchmark::DoNotOptimize(buffer.Data());
  }
}
BENCHMARK(BM_CharacterRecordWrite);

void BM_PlainValuesWrite(benchmark::State& state) {
  const Ref<EntityAI> survivor = Character();
  ValuePackBuffer buffer;
  buffer.Init(1 << 16);
  for (auto _ : state) {
    buffer.Seek(0, 0);
    ValuePackWriter out(buffer);
    // Starts at the survivor's attachments, so the survivor gets no entry of its own.
    for (const EntityAttachment& attachment : survivor->Attachments()) WritePlainItem(out, *attachment.item, "back", -1, -1);
    benchmark::DoNotOptimize(buffer.Data());
  }
}
BENCHMARK(BM_PlainValuesWrite);

// Turns a stored hash back into a class name by hashing each candidate and comparing. An item
// class added to the bench tree has to be added to this list too, or its hash finds no match and
// className is left unchanged.
class NameHooks final : public EntityStoreHooks {
 public:
  bool ClassNameOfHash(int32_t hash, std::string& className) const override {
    for (const char* name : {"Crate", "Box", "Beans"}) {  // the bench's item classes
      if (StoredClassHash(name) == hash) {
        className = name;
        return true;
      }
    }
    return false;
  }
};

void BM_CharacterRecordRead(benchmark::State& state) {
  const Ref<EntityAI> survivor = Character();
  ValuePackWriter out;
  survivor->SaveCharacterChildren(out, survivor.Get(), false);
  static const NameHooks hooks;
  // The hooks object is static, so the installed pointer stays valid through the loop; it is taken
  // out again afterwards.
  InstallEntityStoreHooks(&hooks);
  for (auto _ : state) {
    // A fresh survivor each pass keeps one load from adding to the last. Making it and releasing
    // the loaded tree both count towards the measured time.
    const Ref<EntityAI> loaded(TheScene().types.New("Survivor"));
    QuickBarPairs quickBar;
    ValuePackReader in(out.Data(), out.Size());
    loaded->LoadCharacterChildren(in, loaded.Get(), quickBar, false);
    benchmark::DoNotOptimize(loaded->AttachmentsCount());
  }
  InstallEntityStoreHooks(nullptr);
}
BENCHMARK(BM_CharacterRecordRead)->Unit(benchmark::kMicrosecond);

// The plain values read back, and the 200 entities made with their
// variables set, as the tree read makes them.
void BM_PlainValuesReadAndMake(benchmark::State& state) {
  const Ref<EntityAI> survivor = Character();
  ValuePackBuffer buffer;
  buffer.Init(1 << 16);
  ValuePackWriter out(buffer);
  for (const EntityAttachment& attachment : survivor->Attachments()) WritePlainItem(out, *attachment.item, "back", -1, -1);
  for (auto _ : state) {
    ValuePackReader in(buffer.Data(), static_cast<size_t>(buffer.Size()));
    std::vector<Ref<EntityAI>> made;
    made.reserve(200);
    while (in.Remaining() > 0) {
      const std::string name = in.ReadString();
      // Row, column and the constant -1 are read just to step past them. Leaving one out would
      // misalign every later read.
      in.ReadInt();
      in.ReadInt();
      in.ReadInt();
      const std::string slot = in.ReadString();
      in.ReadBool();
      const float damage = in.ReadFloat();
      in.ReadBool();
      const ValuePackValue count = in.ReadValue();
      made.emplace_back(TheScene().types.New(name));
      made.back()->SetDamageRaw(damage);
      for (uint64_t i = 0; i < count.unsignedValue; ++i) {
        const std::string variable = in.ReadString();
        const ValuePackValue value = in.ReadValue();
        // A container header here means the list variable. Its element count goes unused, because
        // a tin's list is one float followed by one string. The other case is quantity, where 3
        // becomes 3.0.
        if (value.kind == ValuePackValue::kContainerHeader) {
          GameArrayType list;
          list.Add(GameValue(in.ReadFloat()));
          list.Add(GameValue(in.ReadString().c_str()));
          made.back()->SetVariable(variable.c_str(), GameValue(list));
        } else {
          made.back()->SetVariable(variable.c_str(), GameValue(static_cast<float>(value.signedValue)));
        }
      }
    }
    benchmark::DoNotOptimize(made.size());
  }
}
BENCHMARK(BM_PlainValuesReadAndMake)->Unit(benchmark::kMicrosecond);

// Loot children written as nested records: an int32 end offset and the
// child's own storage record.
class FlatChildren final : public StorageRecordChildren {
 public:
  // The end is unknown until the child is written, so -1 holds its place and is then patched with
  // the absolute buffer position. With the placeholder at 13, an 87-byte tin starts at 17 and the
  // patched value is 104. Passing *this gives deeper children the same framing.
  void WriteChild(ValuePackWriter& out, EntityAI& item, EntityAI&) override {
    const size_t at = static_cast<size_t>(out.Buffer().Position());
    out.WriteRawInt32(-1);
    item.SaveStorage(out, *this);
    out.PatchInt32(at, out.Buffer().Position());
  }
  // The benchmarks using this class just write, so the restore and skip calls answer false and
  // consume nothing.
  bool RestoreInCargo(ValuePackReader&, EntityAI&, int32_t, int32_t) override { return false; }
  bool RestoreInSlot(ValuePackReader&, EntityAI&, int32_t) override { return false; }
  size_t FileOffset(const ValuePackReader& in) const override { return in.Position(); }
  bool SkipChild(ValuePackReader&) override { return false; }
};

// The tins fill the 100 by 100 cargo exactly, so a higher count would need a larger
// itemsCargoSize. Crate and tins each get an economy link because the field-by-field writer
// dereferences GetEconomyRecord().
Ref<EntityAI> LootCrate() {
  Ref<EntityAI> crate(TheScene().types.New("Crate"));
  crate->EnsureEconomyLink();
  for (int i = 0; i < 10000; ++i) Tin(*crate)->EnsureEconomyLink();
  return crate;
}

void BM_StorageRecordWrite(benchmark::State& state) {
  const Ref<EntityAI> crate = LootCrate();
  FlatChildren children;
  ValuePackBuffer buffer;
  // This is 4,194,304 bytes. The record takes about a quarter of it: 10,000 entries of 100 bytes,
  // plus 48 bytes for the crate itself.
  buffer.Init(1 << 22);
  for (auto _ : state) {
    buffer.Seek(0, 0);
    ValuePackWriter out(buffer);
    crate->SaveStorage(out, children);
    benchmark::DoNotOptimize(buffer.Data());
  }
}
BENCHMARK(BM_StorageRecordWrite)->Unit(benchmark::kMillisecond);

// The same bytes, field by field, from the same entities.
void WriteShort(ValuePackWriter& out, const char* text) {
  // The length prefix is 16 bits and no terminator is written, so text must stay below 65,536
  // characters. "list" takes 2 + 4 = 6 bytes.
  const auto length = static_cast<uint16_t>(std::strlen(text));
  out.WriteRawBytes(&length, 2);
  out.WriteRawBytes(text, length);
}

// Writes 87 bytes for a tin: 63 up to the patched end and 24 of tail. The two leading zeros are
// its empty cargo and attachment counts, and the 2 after the placeholder counts its stored
// variables.
void WriteTinFields(ValuePackWriter& out, const EntityAI& tin) {
  out.WriteRawInt32(0);
  out.WriteRawInt32(0);
  const size_t endAt = static_cast<size_t>(out.Buffer().Position());
  out.WriteRawInt32(-1);
  out.WriteRawInt32(2);
  const uint8_t scalar = 3;
  out.WriteRawBytes(&scalar, 1);
  WriteShort(out, "quantity");
  GameValue value;
  tin.Variables().VarGet("quantity", value);
  out.WriteRawFloat(value.GetScalar());
  const uint8_t array = 5;
  out.WriteRawBytes(&array, 1);
  WriteShort(out, "list");
  tin.Variables().VarGet("list", value);
  out.WriteRawInt32(value.GetArray().Size());
  out.WriteRawBytes(&scalar, 1);
  out.WriteRawFloat(value.GetArray()[0].GetScalar());
  const uint8_t string = 4;
  out.WriteRawBytes(&string, 1);
  WriteShort(out, value.GetArray()[1].GetString().CStr());
  out.WriteRawInt32(0xFEED);
  out.WriteRawInt32(0x3333);
  // Patched before the tail is written, so the offset points at the first tail byte and not at the
  // end of the record. For the first tin, which starts at 17, the placeholder at 25 receives 80.
  out.PatchInt32(endAt, out.Buffer().Position());
  const EconomyLink& link = *tin.GetEconomyRecord();
  out.WriteRawFloat(tin.GetDamageClamped());
  out.WriteRawFloat(link.lifetime);
  out.WriteRawInt32(link.eventSpawnIndex);
  out.WriteRawInt32(link.sourceKind);
  // The copy fixes the width at the 8 bytes written next, whatever the field's own type.
  const int64_t id = link.persistentId;
  out.WriteRawBytes(&id, 8);
}

void BM_SameBytesWrite(benchmark::State& state) {
  const Ref<EntityAI> crate = LootCrate();
  ValuePackBuffer buffer;
  buffer.Init(1 << 22);
  ValuePackWriter ours;
  FlatChildren children;
  // The reference comes from the same crate, so ids and lifetimes match. Another crate could
  // differ in those fields even with an identical layout.
  crate->SaveStorage(ours, children);
  bool compared = false;
  for (auto _ : state) {
    buffer.Seek(0, 0);
    ValuePackWriter out(buffer);
    out.WriteRawInt32(crate->GetCargo()->Count());
    for (const CargoEntry& entry : crate->GetCargo()->Entries()) {
      // Each entry is 1 + 4 + 4 + 4 bytes of framing and 87 of tin, 100 in all.
      const uint8_t present = 1;
      out.WriteRawBytes(&present, 1);
      out.WriteRawInt32(entry.row);
      out.WriteRawInt32(entry.column);
      const size_t at = static_cast<size_t>(out.Buffer().Position());
      out.WriteRawInt32(-1);
      WriteTinFields(out, *entry.item);
      out.PatchInt32(at, out.Buffer().Position());
    }
    // The crate's own attachments (none), stored variables and tail.
    out.WriteRawInt32(0);
    const size_t endAt = static_cast<size_t>(out.Buffer().Position());
    out.WriteRawInt32(-1);
    out.WriteRawInt32(0);
    out.WriteRawInt32(0xFEED);
    out.WriteRawInt32(0x3333);
    out.PatchInt32(endAt, out.Buffer().Position());
    const EconomyLink& link = *crate->GetEconomyRecord();
    out.WriteRawFloat(crate->GetDamageClamped());
    out.WriteRawFloat(link.lifetime);
    out.WriteRawInt32(link.eventSpawnIndex);
    out.WriteRawInt32(link.sourceKind);
    const int64_t id = link.persistentId;
    out.WriteRawBytes(&id, 8);
    benchmark::DoNotOptimize(buffer.Data());
    if (!compared) {
      compared = true;
      // Sizes are compared first, so memcmp runs just when both sides hold the same number of
      // bytes. SkipWithError does not leave the loop by itself, hence the break.
      if (out.Size() != ours.Size() || std::memcmp(out.Data(), ours.Data(), ours.Size()) != 0) {
        state.SkipWithError("not the bytes the storage record writes");
        break;
      }
    }
  }
}
BENCHMARK(BM_SameBytesWrite)->Unit(benchmark::kMillisecond);

}  // namespace
