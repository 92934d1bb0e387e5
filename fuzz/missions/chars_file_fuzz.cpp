// Any bytes as the character list's file, read with a record kind that
// stores a length and its bytes (a zero length counts as damaged): nothing
// reads outside the file or a record's own bytes, the list never holds more
// records than the file could, the last played index lies in the list (or
// is -1), and what is saved reads back as the same list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "missions/menu_data.h"

namespace chars_file_fuzz {

class LengthRecord final : public MenuCharacterRecord {
 public:
  bool Load(MenuDataReader& in, int32_t) override {
    int32_t length = 0;
    if (!in.ReadInt32(length) || length <= 0 || static_cast<size_t>(length) > in.Remaining()) return false;
    identifier_.resize(static_cast<size_t>(length));
    return in.ReadBytes(identifier_.data(), identifier_.size());
  }
  void Save(std::vector<uint8_t>& out) const override {
    AppendInt32(out, static_cast<int32_t>(identifier_.size()));
    out.insert(out.end(), identifier_.begin(), identifier_.end());
  }
  std::string Identifier() const override { return identifier_; }
  void Fill(const MenuCharacterUpdate& update) override { identifier_ = update.identifier; }
  Entity* CreatePerson() override { return nullptr; }

 private:
  std::string identifier_;
};

class LengthRecords final : public MenuCharacterRecords {
 public:
  std::unique_ptr<MenuCharacterRecord> Create(const std::string&) override {
    return std::make_unique<LengthRecord>();
  }
};

std::vector<std::string> Names(const MenuData& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list.Record(i).Identifier());
  return names;
}

}  // namespace chars_file_fuzz

extern "C" int VORN_FUZZ_ENTRY(chars_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static chars_file_fuzz::LengthRecords records;
  InstallMenuCharacterRecords(&records);
  const std::vector<uint8_t> bytes(data, data + size);
  MenuData list(nullptr);
  list.LoadBytes(bytes, true);
  if (!list.Loaded()) std::abort();
  if (static_cast<size_t>(list.Count()) * 4 > size) std::abort();
  if (list.LastPlayed() < -1 || list.LastPlayed() >= list.Count()) std::abort();
  if (list.Count() == 0 && list.LastPlayed() != -1) std::abort();
  MenuData again(nullptr);
  again.LoadBytes(list.SaveBytes(), true);
  if (chars_file_fuzz::Names(again) != chars_file_fuzz::Names(list) || again.LastPlayed() != list.LastPlayed())
    std::abort();
  InstallMenuCharacterRecords(nullptr);
  return 0;
}
