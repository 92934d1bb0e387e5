#pragma once
// The newer engine's addon manager, as far as the game uses it: the lists of
// loaded addons and mods, a name map from record id to record (without
// regard to ASCII case), and the dependency check that drops addons whose
// dependencies are missing and orders the rest after what they need.
//
// It is an engine module: the engine registers a plain one at start-up and
// the application swaps in its own. It reaches the engine through two narrow
// links: the log its messages go to (the report log until one is set) and
// the file system whose mount of a dropped addon is removed (none until one
// is set).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/addons/addon_records.h"
#include "core/zrn/module.h"

namespace zrn {

// The part of the engine's file system the addon manager uses.
class AddonMountRemover {
 public:
  virtual ~AddonMountRemover() = default;
  // Removes the mount of that name (ASCII case-insensitive); false when there
  // is none.
  virtual bool RemoveMount(const char* name) = 0;
};

class AddonManager : public Module {
 public:
  static const TypeInfo kTypeInfo;
  // The value a manager starts with and returns to when its lists empty.
  static constexpr int32_t kInitialValue = 2000;

  // The engine log: level, channel mask and one formatted line.
  using LogFunction = void (*)(int level, uint32_t channel, const char* text);
  static constexpr int kLogLevel = 4;
  static constexpr uint32_t kLogChannel = 2;

  AddonManager();
  // Empties both lists (deleting every record) and the name index.
  ~AddonManager() override;
  AddonManager(const AddonManager&) = delete;
  AddonManager& operator=(const AddonManager&) = delete;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Module::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "AddonManager"; }

  // Null restores the report log.
  void SetLog(LogFunction log);
  void SetFileSystem(AddonMountRemover* fileSystem) { fileSystem_ = fileSystem; }

  // Appends a record to its list and registers it under its id. While an id
  // is taken, lookups keep finding the record that took it first.
  CAddon& AddAddon(std::unique_ptr<CAddon> addon);
  CMod& AddMod(std::unique_ptr<CMod> mod);

  const std::vector<std::unique_ptr<CAddon>>& Addons() const { return addons_; }
  const std::vector<std::unique_ptr<CMod>>& Mods() const { return mods_; }

  // The record registered under the name, or null.
  CPlugin* FindPlugin(const char* name) const;
  // The same, but only when that record is an addon.
  CAddon* FindAddon(const char* name) const;

  // Drops every addon with a dependency that no loadable addon satisfies
  // (mods satisfy none), repeating until no more are dropped, then orders
  // the rest so that each addon follows the addons it depends on. Addons
  // that depend on one another in a cycle keep a defined order: each is
  // placed before the one whose dependency on it closes the cycle, and the
  // cycle is logged.
  void CheckDependencies();

  // Deletes every record; the value returns to its start.
  void Clear();
  int32_t Value() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }

 private:
  void Register(CPlugin& record);
  void Unregister(const CPlugin& record);
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool MarkMissingDependencies();
  void RemoveDisabledAddons();
  void OrderByDependencies();

  std::vector<std::unique_ptr<CAddon>> addons_;
  std::vector<std::unique_ptr<CMod>> mods_;
  // Keys are lower-cased ids.
  std::unordered_map<std::string, CPlugin*> names_;
  LogFunction log_;
  AddonMountRemover* fileSystem_ = nullptr;
  int32_t value_ = kInitialValue;
};

}  // namespace zrn
