// The material bank: tracked links by (name, type) and the cache of unused
// materials. The lock is held only around the map and the cache; materials
// are made, read and deleted outside it, since reading a definition asks the
// bank for its next pass and deleting one releases that pass.

#include <cstdint>
#include <cstdio>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/memory/free_on_demand.h"
#include "core/strings/c_string.h"
#include "textures/lower_case_name.h"
#include "textures/tex_material.h"

namespace {

// Starting bucket count. AddLinkLocked doubles it from here, so the count runs 15, 30, 60 and so
// on.
constexpr int32_t kInitialBuckets = 15;

// A material by name of the normal type; another type derives from it, and
// the plain one made only to be copied goes.
std::unique_ptr<TexMaterial> Create(const MaterialRequest& key) {
  auto plain =
      std::make_unique<TexMaterial>(MaterialRequest(key.name, NormalMaterialType()), false);
  if (key.type->IsEqual(*NormalMaterialType())) return plain;
  // The new material is copied from the plain one, which the constructor reads first. The plain
  // one never enters the bank, so a request for the normal type still makes its own.
  return std::make_unique<TexMaterial>(key, *plain);
}

}  // namespace

TexMaterialBank::TexMaterialBank() : buckets_(kInitialBuckets) {
  RegisterFreeOnDemand(this);
}

TexMaterialBank::~TexMaterialBank() {
  const std::lock_guard<std::mutex> hold(lock_);
  cache_.Forget();
  buckets_.assign(kInitialBuckets, {});
  entries_ = 0;
}

std::string TexMaterialBank::LowerName(const char* name) {
  return LowerCaseName(name);
}

// Names are interned: one text, one block, so the block's address is as
// good a key as the text and hashing it reads no character.
uint32_t TexMaterialBank::Hash(const char* text) {
  // Works only on interned text: the same name in another buffer would hash to another bucket. The
  // shifts drop the low four bits and fold higher ones in, so address 0x12345670 gives 0x1234567 ^
  // 0x123 = 0x1234444.
  const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text));
  return static_cast<uint32_t>((address >> 4) ^ (address >> 20));
}

// The type takes no part in the hash, so all types of one name share a bucket and Matches tells
// them apart. An entry whose link has gone null is passed over and the search goes on.
TexMaterial* TexMaterialBank::FindLocked(const MaterialRequest& key) const {
  const auto& bucket = buckets_[Hash(key.name.CStr()) % buckets_.size()];
  for (const Entry& entry : bucket) {
    if (!key.Matches(entry.name, *entry.type)) continue;
    if (TexMaterial* const material = entry.link.Get()) return material;
  }
  return nullptr;
}

// The reference is made while the caller holds the lock, so no release can judge the material
// unused between finding it and counting it.
Ref<TexMaterial> TexMaterialBank::TakeLocked(TexMaterial& material) {
  if (FramedIdleList<TexMaterial>::Contains(material)) {
    // It must leave the cache before it is handed out, because FreeOneItem deletes the oldest
    // cached material without looking at its reference count.
    cache_.Leave(material);
  } else if (material.RefCounter() == 0) {
    // Its last release has not reached the lock yet: that release must
    // leave it alone.
    ++material.revivals_;
  }
  return Ref<TexMaterial>(&material);
}

void TexMaterialBank::AddLinkLocked(TexMaterial& material) {
  auto& bucket = buckets_[Hash(material.name.CStr()) % buckets_.size()];
  for (Entry& entry : bucket) {
    // Enter comes here only after FindLocked found nothing under the same lock, so an entry with
    // an equal key has a null link. Its slot is reused and entries_ stays as it is.
    if (entry.name == material.name && material.type->IsEqual(*entry.type)) {
      entry.type = material.type;
      entry.link = &material;
      return;
    }
  }
  bucket.push_back(Entry{material.name, material.type, LLink<TexMaterial>(&material)});
  ++entries_;
  // Keeps the load under about 32 entries a bucket. With 15 buckets the limit is 15 * 32 - 16 =
  // 464, so the 464th entry (464 + 1 > 464) doubles them to 30, which last until the 944th.
  size_t count = buckets_.size();
  while (count * 32 - 16 < static_cast<size_t>(entries_) + 1) count *= 2;
  if (count == buckets_.size()) return;
  std::vector<std::vector<Entry>> grown(count);
  for (auto& old : buckets_) {
    // A bucket index depends on the bucket count, so each entry is placed anew before the swap.
    for (Entry& entry : old) grown[Hash(entry.name.CStr()) % count].push_back(std::move(entry));
  }
  buckets_.swap(grown);
}

void TexMaterialBank::RemoveLinkLocked(const TexMaterial& material) {
  auto& bucket = buckets_[Hash(material.name.CStr()) % buckets_.size()];
  for (size_t i = 0; i < bucket.size(); ++i) {
    const TexMaterial* const linked = bucket[i].link.Get();
    // Only entries of other live materials stay; entries with a null link are swept out of the
    // bucket along the way.
    if (linked != &material && linked != nullptr) continue;
    bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
    --entries_;
    // Steps back so that the entry moved into this slot is looked at too. At i = 0 the unsigned
    // value wraps round and the loop's ++i brings it back to 0.
    --i;
  }
}

Ref<TexMaterial> TexMaterialBank::Enter(std::unique_ptr<TexMaterial> made) {
  Ref<TexMaterial> result;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // Looked up again because the material was made without the lock, and another thread may have
    // entered the same key since the caller's own search.
    if (TexMaterial* const found = FindLocked(MaterialRequest(made->name, made->type))) {
      result = TakeLocked(*found);
    } else {
      result = made.release();
      // An unnamed material gets no entry, so no later request finds it and each unnamed request
      // makes a new one.
      if (!result->name.IsEmpty()) AddLinkLocked(*result);
    }
  }
  // A material made twice at once: the second is deleted, unseen.
  made.reset();
  return result;
}

Ref<TexMaterial> TexMaterialBank::Request(const MaterialRequest& key) {
  Ref<TexMaterial> found;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (TexMaterial* const material = FindLocked(key)) found = TakeLocked(*material);
  }
  if (found) {
    // Called after the lock is released, as a revived material may need its file request made
    // again.
    found->EnsureRequested();
    return found;
  }
  return Enter(Create(key));
}

Ref<TexMaterial> TexMaterialBank::NewDerived(TexMaterial& material,
                                             const Ref<TexMaterialType>& type) {
  // The key pairs the source's name with the wanted type, so a second call for the same pair finds
  // the first result while that is live or cached.
  const MaterialRequest key(material.name, type);
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (TexMaterial* const found = FindLocked(key)) return TakeLocked(*found);
  }
  return Enter(std::make_unique<TexMaterial>(key, material));
}

Ref<TexMaterial> TexMaterialBank::NewFromStream(const char* name, SerializeBinStream& stream,
                                                const char* tag, bool* refused,
                                                MaterialRecordMemo* memo) {
  (void)tag;
  const MaterialRequest key(LowerCaseName(name).c_str());
  Ref<TexMaterial> found;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (TexMaterial* const material = FindLocked(key)) found = TakeLocked(*material);
  }
  if (found) {
    // The record is read even though the material is already here, since the stream must end up
    // behind it for whatever follows. The memo goes along because later records may refer to names
    // this one holds.
    const bool read = TexMaterial::SkipBin(stream, memo);
    if (refused != nullptr) *refused = !read;
    return found;
  }
  bool recordRefused = false;
  auto made = std::make_unique<TexMaterial>(key, stream, &recordRefused, memo);
  // Tells about the record, not the material: after a refusal the material has fallen back to its
  // name and is still returned.
  if (refused != nullptr) *refused = recordRefused;
  return Enter(std::move(made));
}

Ref<TexMaterial> TexMaterialBank::LoadTextureToMaterial(const Texture* texture) {
  if (texture == nullptr) return nullptr;
  const ParamEntryPtr materials = GlobalConfig().FindEntry("CfgMaterials");
  if (!materials) return nullptr;
  const ParamEntryPtr table = GlobalConfig().GetEntry("CfgTextureToMaterial");
  if (!table || !table->IsClass()) return nullptr;
  const char* const textureName = texture->GetName().CStr();
  for (int i = 0; i < table->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = table->GetEntryByIndex(i);
    if (!entry || !entry->IsClass()) continue;
    const ParamEntryPtr textures = entry->FindEntry("textures");
    const ParamEntryPtr material = entry->FindEntry("material");
    if (!textures || !textures->IsArray() || !material) continue;
    for (int k = 0; k < textures->GetSize(); ++k) {
      // Names compare without regard to case, and the first match in table order decides.
      if (StrICmp(textures->GetItem(k).GetValue().CStr(), textureName) != 0) continue;
      return Request(MaterialRequest(LowerCaseName(material->GetValueString().CStr()).c_str()));
    }
  }
  return nullptr;
}

void TexMaterialBank::Unused(TexMaterial& material) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // Tested before the count. Say thread A drops the last reference, B takes the material
    // (revivals_ 1) and drops it again before A gets the lock: two calls arrive with the count at
    // 0. The first uses up the revival, the second caches or deletes; without this a "$" material
    // would be deleted by one call and touched by the other.
    if (material.revivals_ > 0) {
      --material.revivals_;
      return;
    }
    if (material.RefCounter() > 0 || FramedIdleList<TexMaterial>::Contains(material)) return;
    const char first = material.name.CStr()[0];
    // A material the bank does not list under its key, such as the loser of a race in Enter, could
    // never be found again, so it is deleted instead of cached.
    const bool cacheable = first != '\0' && first != '$' &&
                           FindLocked(MaterialRequest(material.name, material.type)) == &material;
    if (cacheable) {
      cache_.Enter(material, TexMaterial::kCachedSize);
      return;
    }
    // Unlinked under the lock and deleted after it, so no other thread can find the material while
    // it is being destroyed.
    RemoveLinkLocked(material);
  }
  delete &material;
}

size_t TexMaterialBank::FreeOneItem() {
  TexMaterial* oldest = nullptr;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    oldest = cache_.Oldest();
    if (oldest == nullptr) return 0;
    cache_.Leave(*oldest);
    // Cache and map are both left in one hold of the lock; otherwise a request could revive a
    // material about to be deleted.
    RemoveLinkLocked(*oldest);
  }
  delete oldest;
  return TexMaterial::kCachedSize;
}

// Runs until FreeOneItem answers 0 for an empty cache. Deleting a material may drop the last
// reference to its next pass, which then enters the cache and is freed by a later turn.
size_t TexMaterialBank::FreeAll() {
  size_t released = 0;
  while (const size_t one = FreeOneItem()) released += one;
  return released;
}

size_t TexMaterialBank::MemoryControlled() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return static_cast<size_t>(cache_.Bytes(2));
}

size_t TexMaterialBank::MemoryControlledRecent() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return static_cast<size_t>(cache_.Bytes(1));
}

void TexMaterialBank::OnFrame() {
  const std::lock_guard<std::mutex> hold(lock_);
  cache_.NextFrame();
}

size_t TexMaterialBank::CachedCount() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return static_cast<size_t>(cache_.Count(2));
}

bool TexMaterialBank::IsCached(const TexMaterial& material) const {
  const std::lock_guard<std::mutex> hold(lock_);
  return FramedIdleList<TexMaterial>::Contains(material);
}

// A snapshot: the references are gathered under the lock and visited after it, so a visitor may
// call the bank. A material with no references that is not cached is left out, since its release
// is still on the way.
std::vector<Ref<TexMaterial>> TexMaterialBank::Live() {
  std::vector<Ref<TexMaterial>> listed;
  const std::lock_guard<std::mutex> hold(lock_);
  for (const auto& bucket : buckets_) {
    for (const Entry& entry : bucket) {
      TexMaterial* const material = entry.link.Get();
      // A cached one is visited in place: dropping the visit's reference
      // finds it cached and leaves it there.
      if (material != nullptr &&
          (material->RefCounter() > 0 || FramedIdleList<TexMaterial>::Contains(*material))) {
        listed.emplace_back(material);
      }
    }
  }
  return listed;
}

TexMaterialBank& GetMaterialBank() {
  // Never destroyed: materials held by other objects of static duration
  // are released after every destructor has run.
  static TexMaterialBank* const bank = new TexMaterialBank;
  return *bank;
}
