#pragma once
// The newer engine's records of loaded addons and mods, with the script
// module definitions each one carries. A record owns its definitions and
// texts; the addon manager owns the records.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/zrn/short_string.h"

namespace zrn {

// One script module definition of a record: the module's name, an optional
// value (null when not given) and its source files in order.
struct AddonDef {
  ShortString name;
  ShortString value;
  std::vector<ShortString> files;
};

class CPlugin {
 public:
  CPlugin() = default;
  virtual ~CPlugin() = default;
  CPlugin(const CPlugin&) = delete;
  CPlugin& operator=(const CPlugin&) = delete;

  virtual bool IsAddon() const { return false; }
  virtual bool IsMod() const { return false; }

  // The first definition whose name equals the given one exactly, or null.
  const AddonDef* FindDef(const char* name) const;

  std::vector<std::unique_ptr<AddonDef>> defs;
  // Ids of the addons this record needs, in the order given.
  std::vector<ShortString> dependencies;
  bool enabled = true;
  int32_t extra = 0;
  ShortString id;
  ShortString author;
  ShortString authorID;
  ShortString version;
  ShortString name;
};

class CAddon final : public CPlugin {
 public:
  bool IsAddon() const override { return true; }
};

class CMod final : public CPlugin {
 public:
  bool IsMod() const override { return true; }

  // The folder of the mod the record came from.
  ShortString folder;
};

}  // namespace zrn
