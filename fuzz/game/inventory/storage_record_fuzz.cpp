// Arbitrary bytes as a stored object's storage record, read by a survivor
// whose children are nested records of their own (an int32 end offset, the
// class name, the child's storage record), as the economy nests its item
// records. Reads stay inside the bytes; a
// record read whole is written again and read into a second survivor,
// which writes the same bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/value_pack.h"
#include "entities/entity_ai.h"
#include "fuzz/game/inventory/store_record_fuzz_fixture.h"
#include "fuzz/support/fuzz_entry.h"

namespace storage_record_fuzz {

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

class NestedChildren final : public StorageRecordChildren {
 public:
  void WriteChild(ValuePackWriter& out, EntityAI& item, EntityAI&) override {
    const size_t at = static_cast<size_t>(out.Buffer().Position());
    out.WriteRawInt32(-1);
    out.WriteRawString(item.GetAIType()->GetClassName().CStr());
    item.SaveStorage(out, *this);
    out.PatchInt32(at, out.Buffer().Position());
  }
  bool RestoreInCargo(ValuePackReader& in, EntityAI& parent, int32_t row, int32_t column) override {
    return Restore(in, parent, [&](EntityAI& item) { return parent.RestoreInCargo(item, row, column); });
  }
  bool RestoreInSlot(ValuePackReader& in, EntityAI& parent, int32_t slot) override {
    return Restore(in, parent, [&](EntityAI& item) { return parent.AddAttachment(item, slot); });
  }
  size_t FileOffset(const ValuePackReader& in) const override { return in.Position(); }
  bool SkipChild(ValuePackReader& in) override {
    ValuePackReader field = in;
    int32_t end = 0;
    if (!field.ReadRawInt32(end) || end < 0 || static_cast<size_t>(end) <= in.Position()) return false;
    return in.Skip(static_cast<size_t>(end) - in.Position());
  }
  // A kept child is only ever skipped by its own end, which moves with it.
  void WriteKeptChild(ValuePackWriter& out, std::span<const uint8_t> record, size_t) override {
    const size_t at = out.Size();
    out.WriteRawBytes(record.data(), record.size());
    if (record.size() >= 4) out.PatchInt32(at, static_cast<int32_t>(at + record.size()));
  }

 private:
  template <typename Place>
  bool Restore(ValuePackReader& in, EntityAI& parent, Place place) {
    const size_t start = in.Position();
    int32_t end = 0;
    if (!in.ReadRawInt32(end) || end < 0 || static_cast<size_t>(end) <= start ||
        static_cast<size_t>(end) - start > in.Remaining() + 4 || depth_ >= StoreRecordLimits::kMaxDepth) {
      return false;
    }
    const std::string name = in.ReadRawString();
    const Ref<EntityAI> item(name.size() < 64 ? store_record_fuzz_fixture::TheFixture().types.New(name) : nullptr);
    ++depth_;
    if (item != nullptr && item->GetAIType() != nullptr && place(*item)) static_cast<void>(item->LoadStorage(in, *this));
    --depth_;
    // A child that read past its own end leaves nothing behind it to trust.
    if (in.Position() > static_cast<size_t>(end)) return false;
    return in.Skip(static_cast<size_t>(end) - in.Position());
  }
  int32_t depth_ = 0;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(storage_record_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  auto& fixture = store_record_fuzz_fixture::TheFixture();
  NestedChildren children;
  const Ref<EntityAI> first(fixture.types.New("Survivor"));
  ValuePackReader in(data, size);
  const bool read = first->LoadStorage(in, children);
  if (in.Position() > size) __builtin_trap();
  if (read) {
    ValuePackWriter out;
    first->SaveStorage(out, children);
    const Ref<EntityAI> second(fixture.types.New("Survivor"));
    ValuePackReader again(out.Data(), out.Size());
    if (!second->LoadStorage(again, children) || again.Remaining() != 0) __builtin_trap();
    ValuePackWriter twice;
    second->SaveStorage(twice, children);
    if (std::vector<uint8_t>(out.Data(), out.Data() + out.Size()) !=
        std::vector<uint8_t>(twice.Data(), twice.Data() + twice.Size())) {
      __builtin_trap();
    }
  }
  return 0;
}

}  // namespace storage_record_fuzz
