// Loads arbitrary bytes as a saved archive (text or binarized, chosen by the
// first byte) into an object holding every kind of member, in both loading
// passes. What loads must save as text that loads again and, once its
// numbers have settled, saves the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/math/color.h"
#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/strings/enum_name_table.h"
#include "fuzz/support/fuzz_entry.h"

namespace param_archive_fuzz {

namespace {

const EnumName kStances[] = {{0, "stand"}, {1, "crouch"}, {2, "prone"}, {0, RString()}};

class Item : public RefCount, public SerializeClass {
 public:
  // Exact, case-sensitive match: "Tool" makes an Item of that type, while "tool" or an empty name
  // gives null, so a type name read from damaged input can yield no object.
  static Item* CreateObject(const char* typeName) {
    const std::string type(typeName);
    return type == "Item" || type == "Tool" ? new Item(typeName) : nullptr;
  }
  explicit Item(const char* type) : type_(type) {}
  LSError Serialize(ParamArchive& archive) override {
    // The type name is written here but not read back: when loading, type_ already holds the name
    // that CreateObject was given, so a loaded "Tool" saves as "Tool" again.
    if (archive.IsSaving()) {
      if (const LSError r = archive.SerializeString("typeInfoName", type_, 0)) return r;
    }
    return archive.SerializeInt("count", count, 0);
  }
  int32_t count = 0;

 private:
  RString type_;
};

struct Stats final : SerializeClass {
  int32_t kills = 0;
  int64_t id = 0;
  // Both fields must be zero, the same defaults that Serialize passes for them; if the two
  // disagreed, an object taken for default could lose a value.
  bool IsDefaultValue(ParamArchive&) const override { return kills == 0 && id == 0; }
  LSError Serialize(ParamArchive& archive) override {
    if (const LSError r = ParamArchive::SerializeTemplate(archive, "kills", kills, 0, 0)) return r;
    return ParamArchive::SerializeTemplate(archive, "id", id, 0, 0);
  }
};

struct Everything final : SerializeClass {
  int32_t number = 0;
  bool flag = false;
  float ratio = 0;
  RString name;
  int64_t big = 0;
  int32_t stance = 0;
  AutoArray<float> weights;
  Vector3 position;
  Color color;
  float quad[4] = {};
  Matrix3 orientation;
  Matrix4 transform;
  AutoArray<Color> palette;
  Stats stats;
  Stats optional;
  Ref<Item> held;
  AutoArray<Ref<Item>> items;

  LSError Serialize(ParamArchive& archive) override {
    // Every member is tried: a damaged one must not keep the others unread.
    LSError first = LSOK;
    // Keeps the earliest failure and ignores later results, so the return value is LSOK only if no
    // member failed.
    auto keep = [&first](LSError result) {
      if (first == LSOK) first = result;
    };
    keep(archive.SerializeInt("number", number, 0));
    keep(archive.SerializeBool("flag", flag, 0));
    keep(archive.SerializeFloat("ratio", ratio, 0));
    keep(archive.SerializeString("name", name, 0));
    keep(archive.SerializeInt64("big", big, 1));
    keep(archive.SerializeEnum("stance", stance, 0, kStances));
    keep(archive.SerializeFloatArray("weights", weights, 0));
    keep(archive.SerializeVector3("position", position, 0));
    keep(archive.SerializeColor("color", color, 0));
    keep(archive.SerializeFloat4("quad", quad, 0));
    keep(archive.SerializeOrientation("orientation", orientation, 0));
    keep(archive.SerializeMatrix4("transform", transform, 0));
    keep(archive.SerializeColorArray("palette", palette, 0));
    keep(archive.SerializeObject("stats", stats, 0));
    keep(archive.SerializeObjectDef("optional", optional, 0));
    keep(archive.SerializeObjectRef("held", held, 0));
    keep(archive.SerializeItemArray("items", items, 0));
    return first;
  }
};

// Runs both passes over the same object and archive. The result is that of the first pass alone;
// the second still runs after a failed first, and its result is dropped.
bool Load(const char* data, size_t size, bool binarized, Everything& object) {
  QIStrStream in(data, static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, binarized)) return false;
  const bool read = object.Serialize(load) == LSOK;
  load.SetPass(2);
  object.Serialize(load);
  // The error context is static, shared by all archives, so it is cleared before the next load.
  ParamArchive::ClearErrorContext();
  return read;
}

// Takes a non-const object because the same Serialize both reads and writes members. A failure
// aborts, since callers pass only objects whose first loading pass succeeded.
std::string SaveText(Everything& object) {
  ParamArchiveSave save(3);
  if (object.Serialize(save) != LSOK) std::abort();
  QOStrStream out;
  if (!save.SaveStream(out, false)) std::abort();
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(param_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // The first byte is the format selector, so one byte is the minimum and leaves an empty archive.
  // The cap of 1,048,576 bytes keeps the size well within the int32_t that Load casts it to.
  if (size < 1 || size > (1u << 20)) return 0;
  const bool binarized = (data[0] & 1) != 0;
  Everything loaded;
  if (!Load(reinterpret_cast<const char*>(data + 1), size - 1, binarized, loaded)) return 0;

  const std::string first = SaveText(loaded);
  // Each load fills a fresh object, so a member lost in the text shows up as its default instead
  // of keeping an earlier value.
  Everything again;
  if (!Load(first.data(), first.size(), false, again)) std::abort();
  const std::string second = SaveText(again);
  Everything settled;
  if (!Load(second.data(), second.size(), false, settled)) std::abort();
  // The comparison starts from the second text: first and second may differ, for instance where a
  // float changed when printed and read back.
  if (SaveText(settled) != second) std::abort();
  return 0;
}

}  // namespace param_archive_fuzz
