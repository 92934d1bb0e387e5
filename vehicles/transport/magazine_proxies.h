#pragma once
// The missiles a vehicle model shows at its missile proxies. The proxies
// form runs, each starting at its missile's first proxy; every magazine of
// a guided missile seen adds its type's count to its run. A query walks the
// primary gunner's magazines, then the vehicle's own, and the first
// magazine whose part of a run holds the asked proxy answers it: the
// missile's model while the magazine still holds that round, an empty
// proxy once it has been fired.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "entities/weapons_state.h"

class LODShape;

class MagazineProxyRanges {
 public:
  MagazineProxyRanges() : runs_(kBuckets) {}
  // The run's count once the magazine joined it; none for a magazine of no
  // guided missile or with a first proxy below 0.
  std::optional<int32_t> Add(const MissileMagazineFacts& magazine);

 private:
  static constexpr size_t kBuckets = 15;
  struct Run {
    int32_t count = 0;
    int32_t start = 0;
  };
  std::unordered_map<int32_t, Run> runs_;
};

// One query of the proxy `index`, offered the magazines in walk order.
class MissileProxyLookup {
 public:
  explicit MissileProxyLookup(int32_t index) : index_(index) {}
  // True once the magazine has answered the query. A primary gunner's
  // magazine answers only for the proxies from its run's start to its
  // end; a vehicle's own for every proxy up to its end. A magazine whose
  // missile has no model answers nothing.
  bool Offer(const MissileMagazineFacts& magazine, bool gunnersMagazine);
  // The missile shown; null for an empty proxy or one no magazine filled.
  const LODShape* Shown() const { return shown_; }
  bool Answered() const { return answered_; }

 private:
  const int32_t index_;
  MagazineProxyRanges ranges_;
  const LODShape* shown_ = nullptr;
  bool answered_ = false;
};
