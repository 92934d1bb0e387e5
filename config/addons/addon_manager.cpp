/*
 * Holds the loaded addons and mods and finds both through one shared name index. Adding a record
 * appends it to its list and indexes it under its lower-cased id. The lists own the records while
 * the index holds plain pointers to them, so a record must leave the index before it is deleted.
 * CheckDependencies works in a fixed order: it disables addons with unmet dependencies, removes
 * the disabled ones, then sorts what is left.
 */
#include "config/addons/addon_manager.h"

#include <cstdarg>
#include <cstdio>

#include "core/diagnostics.h"

namespace zrn {

namespace {

void LogToReport(int, uint32_t, const char* text) {
  // The text is passed as an argument because it can carry percent signs from addon ids, which
  // must not be read as a format.
  LstF("%s", text);
}

std::string NameKey(const char* id) {
  std::string key = id;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

const TypeInfo AddonManager::kTypeInfo{"AddonManager"};

AddonManager::AddonManager() : log_(&LogToReport) {}

AddonManager::~AddonManager() {
  Clear();
}

void AddonManager::Clear() {
  // The index is emptied first, since its pointers would dangle once the lists delete their
  // records.
  names_.clear();
  addons_.clear();
  mods_.clear();
  value_ = kInitialValue;
}

void AddonManager::SetLog(LogFunction log) {
  log_ = log != nullptr ? log : &LogToReport;
}

CAddon& AddonManager::AddAddon(std::unique_ptr<CAddon> addon) {
  CAddon& record = *addon;
  addons_.push_back(std::move(addon));
  Register(record);
  return record;
}

CMod& AddonManager::AddMod(std::unique_ptr<CMod> mod) {
  CMod& record = *mod;
  mods_.push_back(std::move(mod));
  Register(record);
  return record;
}

CPlugin* AddonManager::FindPlugin(const char* name) const {
  if (name == nullptr) return nullptr;
  const auto found = names_.find(NameKey(name));
  return found != names_.end() ? found->second : nullptr;
}

CAddon* AddonManager::FindAddon(const char* name) const {
  CPlugin* const record = FindPlugin(name);
  // A mod that took the name first hides an addon of the same id here, and the result is null.
  return record != nullptr && record->IsAddon() ? static_cast<CAddon*>(record) : nullptr;
}

void AddonManager::Register(CPlugin& record) {
  // emplace leaves an existing entry alone: with "Core" and then "CORE" added, the key "core"
  // keeps leading to the first.
  names_.emplace(NameKey(record.id.Chars()), &record);
}

void AddonManager::Unregister(const CPlugin& record) {
  const std::string key = NameKey(record.id.Chars());
  const auto found = names_.find(key);
  // A record whose id was already taken is not in the index, and removing it must leave the
  // holder's entry in place.
  if (found == names_.end() || found->second != &record) return;
  names_.erase(found);
  // A record that shares the id takes the name over, so that no listed
  // record becomes impossible to find.
  for (const std::unique_ptr<CAddon>& addon : addons_) {
    if (addon.get() != &record && NameKey(addon->id.Chars()) == key) {
      names_.emplace(key, addon.get());
      return;
    }
  }
  for (const std::unique_ptr<CMod>& mod : mods_) {
    if (mod.get() != &record && NameKey(mod->id.Chars()) == key) {
      names_.emplace(key, mod.get());
      return;
    }
  }
}

void AddonManager::Log(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log_(kLogLevel, kLogChannel, text);
}

void AddonManager::CheckDependencies() {
  // Dropping one addon can leave another without its dependency, wherever
  // the two stand in the list, so the marking repeats until nothing changes.
  while (MarkMissingDependencies()) {
  }
  RemoveDisabledAddons();
  OrderByDependencies();
}

// Each pass that returns true has disabled at least one addon and none is enabled again, so the
// caller's loop ends. With A needing B, B needing an absent C, and A listed first, pass one drops
// B, pass two drops A and pass three finds nothing.
bool AddonManager::MarkMissingDependencies() {
  bool dropped = false;
  for (const std::unique_ptr<CAddon>& addon : addons_) {
    if (!addon->enabled) continue;
    for (const ShortString& dependency : addon->dependencies) {
      const CAddon* const found = FindAddon(dependency.Chars());
      if (found != nullptr && found->enabled) continue;
      Log("!!! AddonManager:: Addon \"%s\" missing dependency \"%s\" and will not be loaded!",
          addon->id.Chars(), dependency.Chars());
      addon->enabled = false;
      dropped = true;
    }
  }
  return dropped;
}

// Walks backwards and fills each gap with the last addon, which has already been checked, so none
// is skipped. This changes the list order, so the sorting has to come afterwards.
void AddonManager::RemoveDisabledAddons() {
  for (size_t i = addons_.size(); i-- > 0;) {
    if (addons_[i]->enabled) continue;
    // Keeps the record alive to the end of the round, because the index and the file system are
    // still given its id.
    const std::unique_ptr<CAddon> dropped = std::move(addons_[i]);
    if (i + 1 != addons_.size()) addons_[i] = std::move(addons_.back());
    addons_.pop_back();
    Unregister(*dropped);
    if (fileSystem_ != nullptr) fileSystem_->RemoveMount(dropped->id.Chars());
  }
}

void AddonManager::OrderByDependencies() {
  // A depth-first walk in list order that places each addon after its
  // dependencies, in the order they are named. A list that is already in
  // order stays as it is.
  enum class State : uint8_t { New, Open, Placed };
  struct Frame {
    size_t index;
    size_t nextDependency;
  };
  const size_t count = addons_.size();
  std::unordered_map<const CPlugin*, size_t> positions;
  // Positions are taken up front, since placing an addon empties its slot in addons_.
  for (size_t i = 0; i < count; ++i) positions.emplace(addons_[i].get(), i);
  std::vector<State> states(count, State::New);
  std::vector<std::unique_ptr<CAddon>> ordered;
  ordered.reserve(count);
  std::vector<Frame> stack;

  for (size_t root = 0; root < count; ++root) {
    if (states[root] != State::New) continue;
    states[root] = State::Open;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      CAddon& addon = *addons_[frame.index];
      if (frame.nextDependency == addon.dependencies.size()) {
        states[frame.index] = State::Placed;
        ordered.push_back(std::move(addons_[frame.index]));
        stack.pop_back();
        continue;
      }
      const ShortString& name = addon.dependencies[frame.nextDependency++];
      const CAddon* const dependency = FindAddon(name.Chars());
      if (dependency == nullptr || dependency == &addon) continue;
      const auto position = positions.find(dependency);
      if (position == positions.end()) continue;
      const size_t next = position->second;
      if (states[next] == State::Placed) continue;
      if (states[next] == State::Open) {
        // With A and B needing each other and A listed first, the walk opens A, then B, finds A
        // still open, logs B and places B before A.
        Log("!!! AddonManager:: Addon \"%s\" depends on \"%s\" in a dependency cycle and is loaded "
            "before it!",
            addon.id.Chars(), name.Chars());
        continue;
      }
      states[next] = State::Open;
      // The push can move the frames, so the frame reference must not be used after it.
      stack.push_back({next, 0});
    }
  }
  addons_ = std::move(ordered);
}

}  // namespace zrn
