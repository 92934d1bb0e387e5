/*
 * Keeps the queue of autotest nodes and runs them from the economy's tick. The constructor builds
 * the keyword table once, and each node points into it, so the table must not change while nodes
 * exist. Tick counts a node down and hands it to Execute, which rearms the delay only when
 * Dispatch reports success. DeleteFinished then drops nodes that ran and do not repeat.
 */
#include "economy/economy_debug/economy_debug.h"

#include <array>
#include <utility>

#include "economy/central_economy.h"
#include "economy/log_with_flags.h"

namespace economy_debug {

// Registration order is lookup order.
constexpr std::array<const char*, 33> kKeywordNames = {
    "types",           "massrespawn",      "range",           "export",
    "platformstat",    "lifetime",         "savetest",        "msgtest",
    "dynevent",        "loot",             "grouptest",       "resourcecount",
    "timeshift",       "spawn_dynamic",    "spawn_static",    "spawn_containers",
    "spawn_vehicles",  "spawn_buildings",  "spawn",           "avoidance_invert",
    "spawn_analyze",   "close_proxy",      "building_status", "new_proxy_checks",
    "new_restock",     "mark_surface_proxy", "mark_close_proxy", "mark_coincide_proxy",
    "remove_invalid_proxy", "log",         "observe",         "map",
    "output"};

}  // namespace economy_debug

EconomyDebug::EconomyDebug(float worldSize) : projection_(worldSize) {
  SetArea(0.0f, 0.0f, worldSize, worldSize);
  keywords_.reserve(economy_debug::kKeywordNames.size());
  // A keyword's id is its position, from 0 for "types" to 32 for "output"; inserting a name in the
  // middle shifts all later ids.
  for (size_t id = 0; id < economy_debug::kKeywordNames.size(); ++id)
    keywords_.push_back(AutoTestKeyword{static_cast<int32_t>(id), economy_debug::kKeywordNames[id]});
}

EconomyDebug::~EconomyDebug() = default;

int32_t EconomyDebug::FindKeyword(std::string_view name) const {
  for (const AutoTestKeyword& keyword : keywords_) {
    if (keyword.name == name) return keyword.id;
  }
  return kUnknownKeyword;
}

AutoTest* EconomyDebug::AddNode(int32_t id) {
  if (nodes_.size() >= kMaxQueuedNodes) return nullptr;
  const AutoTestKeyword* found = nullptr;
  for (const AutoTestKeyword& keyword : keywords_) {
    if (keyword.id == id) found = &keyword;
  }
  if (found == nullptr) return nullptr;
  auto node = std::make_unique<AutoTest>();
  node->keyword = found;
  nodes_.push_back(std::move(node));
  // The node is owned through a unique_ptr, so this pointer survives growth of the vector, but not
  // the node's removal by DeleteFinished.
  return nodes_.back().get();
}

void EconomyDebug::Tick(CentralEconomy& economy, float timeStep) {
  // By index: a command may not queue nodes, but the vector must not be
  // walked by iterators that a push could invalidate.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    AutoTest& node = *nodes_[i];
    // With 5 left and steps of 2, the node runs on the third tick, at -1.
    if (node.countdown > 0.0f) {
      node.countdown -= timeStep;
      if (node.countdown <= 0.0f) Execute(economy, node);
    } else {
      Execute(economy, node);
    }
  }
}

void EconomyDebug::Execute(CentralEconomy& economy, AutoTest& node) {
  // On failure the countdown stays at or below zero, so the next tick tries again.
  if (Dispatch(economy, node)) node.countdown = node.delay;
}

void EconomyDebug::DeleteFinished() {
  // Walking backwards makes the swap work: the last node, moved into the gap, has already been
  // checked. The queue's order is not kept.
  for (size_t i = nodes_.size(); i-- > 0;) {
    const AutoTest& node = *nodes_[i];
    if (node.repeating || node.executions <= 0) continue;
    const char* const keyword = node.keyword->name.c_str();
    if (!node.name.empty()) {
      LogWithFlags(1, "  Deleting AutoTest \"%s\":\"%s\" ", keyword, node.name.c_str());
    } else {
      LogWithFlags(1, "  Deleting AutoTest \"%s\"", keyword);
    }
    nodes_[i] = std::move(nodes_.back());
    nodes_.pop_back();
  }
}
