/*
 * Moves rounds in and out of an array whose last element is the top, so adding and taking there
 * shifts nothing else. Counts are held against the capacity before the array changes, and a
 * request that is too large is cut down or refused rather than reported as an error. Transfers
 * between two magazines relocate the rounds with their ammunition references, while the single
 * takes hand back a copy made before the slot goes. The damage methods treat the array as one heap
 * with a mean.
 */
#include "game/inventory/magazine_cartridges.h"

#include <algorithm>

void MagazineCartridges::SetAmmoCount(int32_t n, const ObjectType* ammo, float damage) {
  // The inner max matters because std::clamp needs its lower bound not above the upper one; a
  // negative capacity therefore gives 0 rounds.
  n = std::clamp(n, 0, std::max(capacity_, 0));
  const Ref<ObjectType> kind(const_cast<ObjectType*>(ammo != nullptr ? ammo : ammo_.Get()));
  const int32_t before = items.Size();
  items.Resize(n);
  // Rounds already there keep their damage and ammunition. When the count shrinks, `before` is at
  // least n and the loop does not run.
  for (int32_t i = before; i < n; ++i) items[i] = Cartridge{damage, kind};
}

void MagazineCartridges::TakeCartridgesFrom(MagazineCartridges& source, int32_t n) {
  // Source and target must differ: growing this array could move the storage that the source
  // pointers below refer to.
  if (&source == this || (n < 0 && n != -1)) return;
  const int32_t available = source.items.Size();
  const int32_t room = std::max(capacity_ - items.Size(), 0);
  // With capacity 30, 25 rounds here and 10 in the source, -1 gives room 5 and moves 5, leaving 5
  // behind.
  const int32_t wanted = n == -1 ? room : std::min(n, room);
  const int32_t most = std::min(wanted, available);
  if (most <= 0) return;
  // Slots for the most that can go, then one pass from the source's top
  // that relocates each round as bytes (no count, no reference touched)
  // and stops where the rounds stop fitting; the unused slots and the
  // source's taken top are cut once, with nothing left to destroy: a slot
  // without ammunition holds no reference.
  const int32_t before = items.Size();
  Cartridge* const first = items.AddUnconstructed(most);
  Cartridge* const full = first + most;
  Cartridge* const bottom = source.items.Data();
  Cartridge* top = bottom + available;
  const ObjectType* const own = ammo_.Get();
  const bool pile = pile_;
  Cartridge* out = first;
  while (out != full && top != bottom) {
    Cartridge* const next = top - 1;
    const ObjectType* const kind = next->ammo.Get();
    // Breaking before `top` moves leaves the round that does not match in the source, along with
    // those beneath it.
    if (pile && (kind == nullptr || kind != own)) break;
    top = next;
    // A slot without ammunition is dropped from the source but not counted as moved. From {A,
    // none, B} with room for 3, B and A arrive and the source ends empty.
    if (kind == nullptr) continue;
    auto_array_detail::Relocate(out, next, 1);
    ++out;
  }
  items.CutGivenUp(before + static_cast<int32_t>(out - first));
  source.items.CutGivenUp(static_cast<int32_t>(top - bottom));
}

void MagazineCartridges::RemoveCartridges(int32_t n) {
  if (n <= 0) return;
  items.Resize(items.Size() - std::min(items.Size(), n));
}

bool MagazineCartridges::HasLiveCartridge() const {
  return std::any_of(items.begin(), items.end(), IsLiveCartridge);
}

const ObjectType* MagazineCartridges::TopAmmo() const {
  return items.Empty() ? nullptr : items[items.Size() - 1].ammo.Get();
}

float MagazineCartridges::AmmoFraction() const {
  return capacity_ > 0 ? static_cast<float>(items.Size()) / static_cast<float>(capacity_) : 0.0f;
}

float MagazineCartridges::PileDamage() const {
  float sum = 0.0f;
  int32_t counted = 0;
  for (const Cartridge& cartridge : items) {
    // Negative values mark spent rounds and stay out of the mean: 0.2, -1 and 0.4 give 0.3.
    if (cartridge.value < 0.0f) continue;
    sum += cartridge.value;
    ++counted;
  }
  return counted > 0 ? sum / static_cast<float>(counted) : -1.0f;
}

void MagazineCartridges::SpreadDamage(float d, float current, const RandomSource& random) {
  const int32_t n = items.Size();
  if (n == 0) return;
  // Written as a negation so that a NaN also ends here.
  if (!(d > 0.0f)) {
    for (Cartridge& cartridge : items) cartridge.value = 0.0f;
    return;
  }
  if (d >= 1.0f) {
    for (Cartridge& cartridge : items) cartridge.value = 1.0f;
    return;
  }
  if (n == 1) {
    items[0].value = std::clamp(d, 0.0f, 1.0f);
    return;
  }
  const float diff = d - current;
  float sum = 0.0f;
  for (int32_t i = 1; i < n; ++i) {
    const float noise = (random() * 2.0f - 1.0f) * 0.05f;
    items[i].value = std::clamp(items[i].value + diff + noise, 0.0f, 1.0f);
    sum += noise;
  }
  // The first round takes back the summed noise, so the mean shifts by exactly `diff` unless a
  // clamp cuts in. Three rounds at 0.2 going to 0.5 with noise 0.04 and -0.01 become 0.47, 0.54
  // and 0.49.
  items[0].value = std::clamp(items[0].value + diff - sum, 0.0f, 1.0f);
}

Cartridge MagazineCartridges::TakeTopCartridge() {
  if (items.Empty()) return EmptyCartridge();
  const Cartridge top = items[items.Size() - 1];
  items.Resize(items.Size() - 1);
  return top;
}

Cartridge MagazineCartridges::TakeBestCartridge() {
  int32_t best = -1;
  float bestDamage = 1.0f;
  for (int32_t i = 0; i < items.Size(); ++i) {
    if (items[i].ammo == nullptr) continue;
    // The strict comparison lets the lowest index win a tie.
    if (items[i].value < bestDamage) {
      bestDamage = items[i].value;
      best = i;
    }
  }
  if (best < 0) return Cartridge{1.0f, Ref<ObjectType>()};
  const Cartridge chosen = items[best];
  items.Delete(best);
  return chosen;
}

bool MagazineCartridges::AddCartridge(const Cartridge& cartridge) {
  if (items.Size() >= capacity_) return false;
  items.Add(cartridge);
  return true;
}
