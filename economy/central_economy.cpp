/*
 * Runs the loot economy as one process-wide object that owns its parts, drives them from a job
 * tree and sends their state to disk. Create applies the server's settings, builds the object and
 * hooks it to the core and to the physics listener; Destroy takes the hooks off before deleting
 * it. Tick moves the time on and runs the jobs, which count the world's entities, clean up, update
 * events and save. A save goes from Save through SaveFiles to a replaceable storage writer, while
 * handingOver_ makes SaveWriter offer the writer thread. Entities entering or leaving the world
 * occupy or release loot points.
 */
#include "economy/central_economy.h"

#include <utility>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/cleanup_queue.h"
#include "economy/dynamic_events.h"
#include "economy/economy_class.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/economy_entity_store.h"
#include "economy/economy_hive.h"
#include "entities/economy_link.h"
#include "economy/economy_players.h"
#include "economy/economy_storage_writer.h"
#include "economy/economy_tracker.h"
#include "economy/economy_variables.h"
#include "economy/economy_world.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"
#include "economy/name_hash.h"
#include "economy/name_table.h"
#include "economy/storage_category.h"
#include "economy/storage_file_writer.h"
#include "economy/storage_state.h"
#include "landscape/resting_entities.h"
#include "world/missing_step.h"

namespace {

// An item whose body came to rest in the landscape's physics world is
// counted where it lies, as any item the world adds.
class RestingItemCounter final : public RestingEntityListener {
 public:
  void EntityCameToRest(Entity& entity) override {
    // The counter is a static object and can outlive the economy, so a notice that arrives while
    // there is none is dropped.
    if (CentralEconomy* const economy = CentralEconomy::Get()) economy->OnObjectAdded(entity);
  }
};

// One object for the whole process: Destroy compares addresses with it to learn whether the
// economy's listener is still the installed one.
RestingItemCounter& RestingItems() {
  static RestingItemCounter counter;
  return counter;
}

// The listener the economy replaced, given back when it goes.
RestingEntityListener*& ListenerBefore() {
  // Handed out by reference, so that Create can store the previous listener here and Destroy can
  // clear it.
  static RestingEntityListener* before = nullptr;
  return before;
}

// Built at first use, so it does not depend on the order in which other files' globals are set up.
std::unique_ptr<CentralEconomy>& Instance() {
  static std::unique_ptr<CentralEconomy> instance;
  return instance;
}

// The band of a repeating job's turn: [step / repeat, step / repeat + 1 / repeat).
struct TurnBand {
  // With 3 repeats, step 0 gives [0, 1/3), step 1 gives [1/3, 2/3) and step 2 gives [2/3, 1). A
  // job without repeats gets the whole range [0, 1) in one turn, and the test for 0 also keeps the
  // division from dividing by zero.
  explicit TurnBand(const EconomyJob& job)
      : start(job.Repeat() > 0 ? static_cast<float>(job.Step()) / static_cast<float>(job.Repeat())
                               : 0.0f),
        end(job.Repeat() > 0 ? start + 1.0f / static_cast<float>(job.Repeat()) : start + 1.0f) {}
  float start;
  float end;
};

}  // namespace

// Writes through the economy's own parts.
class CentralEconomy::OwnStorageWriter final : public EconomyStorageWriter {
 public:
  // Keeps only a reference. The economy owns this writer, and each call looks the part up anew
  // through the economy's accessors.
  explicit OwnStorageWriter(CentralEconomy& economy) : economy_(economy) {}
  bool SaveCategories(int32_t flags) override { return economy_.Storage().SaveCategories(flags); }
  bool SaveCoreFile() override { return economy_.SaveCoreFile(); }
  bool SaveTypesFile() override { return economy_.ClassHierarchy().SaveTypesFile(); }
  bool SaveDynamicEventsFile() override { return economy_.Events().SaveFile(); }
  bool SaveBaseFile() override { return economy_.SaveBaseFile(); }

 private:
  CentralEconomy& economy_;
};

// A second call answers the existing economy and neither applies the configuration nor installs
// the listener again.
CentralEconomy& CentralEconomy::Create() {
  std::unique_ptr<CentralEconomy>& instance = Instance();
  if (instance == nullptr) {
    // Must come before the constructor, because BuildJobTree reads job periods from these
    // settings.
    GetCentralEconomySettings().ApplyServerConfiguration(TheEconomySettings());
    // The constructor finishes before the pointer is stored, so Get() still answers null to code
    // that runs during construction.
    instance.reset(new CentralEconomy());
    SetCentralEconomy(instance.get());
    ListenerBefore() = InstallRestingEntityListener(&RestingItems());
  }
  return *instance;
}

void CentralEconomy::Destroy() {
  std::unique_ptr<CentralEconomy>& instance = Instance();
  if (instance == nullptr) return;
  SetCentralEconomy(nullptr);
  // If someone else has installed a listener since Create, that one stays in place.
  if (&TheRestingEntityListener() == &RestingItems()) InstallRestingEntityListener(ListenerBefore());
  ListenerBefore() = nullptr;
  // The pointer is cleared before the object is deleted, so Get() is already null while the
  // destructor runs.
  instance.reset();
}

CentralEconomy* CentralEconomy::Get() {
  return Instance().get();
}

const char* CentralEconomy::KindName(int32_t kind) {
  static constexpr std::array<const char*, 13> kNames = {
      "invalid",   "dynamic", "static", "animal",   "zombie", "vehicle", "wreck",
      "container", "random",  "custom", "building", "door",   "player"};
  // Kind 5 answers "vehicle" and 12 answers "player"; 0, -1 and 13 all answer "invalid". The range
  // is tested before the cast, so a negative kind never becomes a huge index.
  return kind >= 1 && kind < static_cast<int32_t>(kNames.size()) ? kNames[static_cast<size_t>(kind)]
                                                                 : "invalid";
}

int32_t CentralEconomy::ReadQueueTimeSameServer(CentralEconomySettings& settings,
                                                const EconomyVariables& globals) {
  settings.queueTimeSameServerSeconds = globals.GetInt("QueueTimeSameServer", 30);
  return settings.queueTimeSameServerSeconds;
}

// The order matters: the world size is read before the loot manager and the debug object that take
// it, and SetWorldSize uses debug_, so it can only be called once that exists.
CentralEconomy::CentralEconomy() {
  for (const WRStorageCategory& category : DefaultStorageCategories()) {
    storageCategories_.push_back(std::make_unique<WRStorageCategory>(category));
  }
  UpdateStoragePaths();
  BuildJobTree();
  worldSize_ = TheEconomyWorld().TerrainWorldSize();
  baseFileToken_ = std::make_unique<EconomyBaseFileToken>();
  loot_ = std::make_unique<WRLoot>(worldSize_);
  storage_ = std::make_unique<WRStorage>();
  classHierarchy_ = std::make_unique<WRClassHierarchy>();
  dynamicEvents_ = std::make_unique<DynamicEvents>(&GetCentralEconomySettings());
  tracker_ = std::make_unique<EconomyTracker>();
  // Players who connected before the economy existed are entered here.
  for (const int32_t player : TheEconomyPlayerList().Connected()) tracker_->AddPlayer(player);
  cleanupQueue_ = std::make_unique<CleanupQueue>();
  debug_ = std::make_unique<EconomyDebug>(worldSize_);
  categoryNames_ = std::make_unique<WRNameTable>();
  tagNames_ = std::make_unique<WRNameTable>();
  classNames_ = std::make_unique<WRNameTable>();
  SetWorldSize(worldSize_);
  storageWriter_ = std::make_unique<OwnStorageWriter>(*this);
  fileWriter_ = std::make_unique<StorageFileWriter>();
}

CentralEconomy::~CentralEconomy() {
  // What is still queued goes to disk (or is named in the log) first.
  fileWriter_.reset();
  // The job callbacks capture this and use the parts below, so the jobs go before them.
  jobs_.reset();
  storageCategories_.clear();
  baseFileToken_.reset();
  loot_.reset();
  storage_.reset();
  classHierarchy_.reset();
  dynamicEvents_.reset();
  tracker_.reset();
  cleanupQueue_.reset();
  debug_.reset();
  categoryNames_.reset();
  tagNames_.reset();
  classNames_.reset();
  while (!classes_.empty()) classes_.pop_back();
  classes_.shrink_to_fit();
  // The root pointer and the lookup do not own their classes. Both are cleared because the objects
  // they point to are gone by now.
  rootClass_ = nullptr;
  classLookup_ = IntKeyHashMap<WRClass>();
}

// Builds the fixed jobs. "update", "save" and "stats" have no callback of their own and only group
// their children; the callbacks capture this, so the tree must not outlive the economy.
void CentralEconomy::BuildJobTree() {
  // The two periods cast to float below are read once, so changing those settings later does not
  // alter a tree already built.
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  constexpr bool kPending = true;
  constexpr bool kNotPending = false;
  constexpr bool kAtEnd = false;
  constexpr int32_t kOnce = EconomyJob::kOnce;
  jobs_ = std::make_unique<EconomyJob>(kRootJob, "root", kPending, kOnce, 0.0f, nullptr);
  EconomyJob& root = *jobs_;
  root.AddChild(kEstimateJob, "estimate", kPending, kAtEnd, 3, 0.0f,
                [this](float elapsed, EconomyJob& job) { return RunEstimate(elapsed, job); });
  root.AddChild(kCleanupJob, "cleanup", kNotPending, kAtEnd, 3, 1.0f,
                [this](float elapsed, EconomyJob& job) { return RunCleanup(elapsed, job); });
  EconomyJob& update =
      root.AddChild(kUpdateJob, "update", kNotPending, kAtEnd, kOnce, 0.0f, nullptr);
  update.AddChild(kDynamicEventsJob, "de", kNotPending, kAtEnd, kOnce, 0.0f,
                  [this](float elapsed, EconomyJob&) {
                    const ProfilerScope scope("LocalDynamicEvents", "ceDEUpdate");
                    dynamicEvents_->Tick(elapsed);
                    return true;
                  });
  EconomyJob& save = root.AddChild(kSaveJob, "save", kNotPending, kAtEnd, kOnce, 1.0f, nullptr);
  save.AddChild(kSaveContentJob, "save_content", kNotPending, kAtEnd, kOnce, 2.0f,
                [this](float, EconomyJob&) {
                  const ProfilerScope scope("LocalCallSaveContent", "ceSaveContent");
                  // These flags contain kSaveFromRotation, so SaveFiles drops the other bits and
                  // takes a single entry of the rotation. One turn therefore writes one kind of
                  // data, and a full round takes 16 turns.
                  return Save(kSaveContentFlags);
                });
  save.AddChild(kSaveBaseJob, "save_base", kPending, kAtEnd, kOnce,
                static_cast<float>(settings.baseSavePeriodSeconds), [this](float, EconomyJob&) {
                  const ProfilerScope scope("LocalCallSaveBase", "ceSaveBase");
                  return Save(kSaveBaseFlags);
                });
  save.AddChild(kSavePlayerJob, "save_player", kNotPending, kAtEnd, kOnce, 120.0f,
                [this](float, EconomyJob&) { return RunSavePlayers(); });
  EconomyJob& stats = root.AddChild(kStatsJob, "stats", kNotPending, kAtEnd, kOnce, 1.0f, nullptr);
  stats.AddChild(kDatabaseSyncJob, "dbsync", kPending, kAtEnd, kOnce,
                 static_cast<float>(settings.shardSyncTimerSeconds),
                 [this](float, EconomyJob&) { return RunDatabaseSync(); });
  stats.AddChild(kStatisticsSyncJob, "statsync", kPending, kAtEnd, kOnce,
                 settings.StatisticsSyncPeriod(), [this](float, EconomyJob&) {
                   classHierarchy_->RequestStatisticsSync();
                   return true;
                 });
}

void CentralEconomy::AddBeginJob() {
  // Adding the job is skipped while the tree still holds one, so repeated requests do not pile up.
  if (jobs_->Find(kBeginJob) != nullptr) return;
  // The second true stands where BuildJobTree passes kAtEnd, which is false: this job is not put
  // at the end of the root's children as the others are.
  jobs_->AddChild(kBeginJob, "begin", true, true, EconomyJob::kOnce, 0.0f,
                  [this](float, EconomyJob&) { return RunCycleReport(); });
}

void CentralEconomy::AddMassRespawnJob() {
  EconomyJob* const cleanup = jobs_->Find(kCleanupJob);
  if (cleanup == nullptr) return;
  cleanup->AddChild(kMassRespawnJob, "dbg_massrespawn", true, false, EconomyJob::kOnce, 0.0f,
                    [this](float elapsed, EconomyJob&) { return RunMassRespawn(elapsed); });
}

// Also changes the strips of the estimate, since EstimateStep scales its bands by worldSize_.
void CentralEconomy::SetWorldSize(float size) {
  worldSize_ = size;
  debug_->SetArea(0.0f, 0.0f, size, size);
}

void CentralEconomy::AddClass(std::unique_ptr<WRClass> economyClass) {
  // Hash and name test are taken before the pointer is moved away. A class without a name is
  // stored too, but gets no lookup key and can be reached only by its index or a kept pointer.
  const uint32_t hash = EconomyNameHash(economyClass->name);
  const bool named = !economyClass->name.empty();
  AppendClass(std::move(economyClass), named, hash);
}

void CentralEconomy::AddClassWithHash(std::unique_ptr<WRClass> economyClass, uint32_t hash) {
  AppendClass(std::move(economyClass), true, hash);
}

// Takes ownership. The reference stays valid after the move because only the pointer changes
// hands, not the object.
void CentralEconomy::AppendClass(std::unique_ptr<WRClass> economyClass, bool hasKey,
                                 uint32_t hash) {
  WRClass& added = *economyClass;
  // The count before the insertion is the new position: with 4 classes held, the next one gets
  // index 4. GetClass relies on this, so classes must not be removed from the middle or reordered.
  added.index = ClassCount();
  classes_.push_back(std::move(economyClass));
  // The first class of a hash keeps it.
  if (hasKey) {
    added.nameHash = hash;
    // The lookup has signed keys, so hash 0xFFFFFFFF is stored as -1. FindClassByHash uses the
    // same cast and both must stay alike. A later class with a hash already taken remains in
    // classes_ and is found by index.
    classLookup_.Insert(static_cast<int32_t>(hash), &added);
  }
  // Registered last, when index, hash and lookup entry are already set.
  if ((added.flags & (WRClass::kCrafted | WRClass::kPublic)) != 0) classHierarchy_->Register(added);
}

// Appends like any other class, so the root has index 0 only if it is created first. Another call
// would add another class and make that one the root.
WRClass& CentralEconomy::CreateRootClass() {
  AddClass(std::make_unique<WRClass>());
  rootClass_ = classes_.back().get();
  return *rootClass_;
}

WRClass* CentralEconomy::GetClass(int32_t index) const {
  if (index < 0 || index >= ClassCount()) return nullptr;
  return classes_[static_cast<size_t>(index)].get();
}

WRClass* CentralEconomy::FindClass(std::string_view name) const {
  return FindClassByHash(EconomyNameHash(name));
}

WRClass* CentralEconomy::FindClassByHash(uint32_t hash) const {
  return classLookup_.Find(static_cast<int32_t>(hash));
}

// Compares the category's own index, which need not equal its position in the list.
WRStorageCategory* CentralEconomy::FindStorageCategory(int32_t index) const {
  for (const std::unique_ptr<WRStorageCategory>& category : storageCategories_) {
    if (category->index == index) return category.get();
  }
  return nullptr;
}

std::unique_ptr<EconomyLink> CentralEconomy::CreateItemLink(std::string_view typeName) {
  WRStatItem* const type = classHierarchy_->FindType(typeName);
  return type != nullptr ? CreateItemLink(*type) : nullptr;
}

std::unique_ptr<EconomyLink> CentralEconomy::CreateItemLink(WRStatItem& type) {
  auto link = std::make_unique<EconomyLink>();
  // The link only points to the record and does not own it, so the type must outlive the link.
  link->type = &type;
  return link;
}

// Adds to out without clearing it, and the pointers remain owned by the economy.
void CentralEconomy::CollectLootClasses(const LootClassFilter& filter,
                                        std::vector<WRClass*>& out) const {
  const bool separateData = TheEconomyHive().SeparateData();
  for (const std::unique_ptr<WRClass>& economyClass : classes_) {
    const WRStatItem* const item = economyClass->statItem;
    if (item == nullptr || (item->flags & WRStatItem::kDoesNotSpawn) != 0) continue;
    // A nominal of 0 or less passes only with kCountsWithoutNominal; a nominal of 5 passes without
    // it.
    if (item->nominal <= 0 && (item->flags & WRStatItem::kCountsWithoutNominal) == 0) continue;
    if (economyClass->tags.empty()) continue;
    // With separate data the category comes from the class, otherwise from its type record. The
    // tags come from the class in both cases.
    const int32_t category = separateData ? economyClass->category : item->category;
    if (filter.Accepts(category, economyClass->tags)) out.push_back(economyClass.get());
  }
}

void CentralEconomy::ListClasses() const {
  for (const std::unique_ptr<WRClass>& economyClass : classes_) {
    if (economyClass->name.empty()) {
      LstF("%03d", economyClass->index);
    } else {
      LstF("%03d %s", economyClass->index, economyClass->name.c_str());
    }
  }
}

void CentralEconomy::OnObjectAdded(Entity& entity) {
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  if (!settings.storageTracking) return;
  const EconomyEntityFacts facts = TheEconomyWorld().Facts(entity);
  if (!facts.inventoryItem) return;
  if (settings.LogFlag(kLogAddedObjects)) {
    LogWithFlags(1, "  Adding %s at [%0.0f,%0.0f]", facts.debugName.c_str(),
                 static_cast<double>(facts.position.x), static_cast<double>(facts.position.z));
  }
  // Comes before the economySpawning test, so items the economy itself spawns mark the storage as
  // changed too, although their loot point is not touched here.
  storage_->MarkChanged();
  if (settings.economySpawning) return;
  if (WRLoot_Group* const group = loot_->FindGroupAt(facts.position)) {
    loot_->OccupyPointAt(*group, facts.position);
    // Clearing the flag lets the next OnObjectRemoved release the point again. Without it, an item
    // picked up and put back would keep its point occupied when it leaves a second time.
    if (EconomyLink* const link = TheEconomyEntityStore().Link(entity)) link->lootPointReleased = false;
  }
}

// Answers the loot group at the entity's position, or null when the point was already released,
// the entity is no inventory item or no group lies there.
WRLoot_Group* CentralEconomy::OnObjectRemoved(Entity& entity) {
  EconomyLink* const link = TheEconomyEntityStore().Link(entity);
  // Two removal notices for one stay must not release twice: by the second, another item may
  // occupy the same point.
  if (link != nullptr && link->lootPointReleased) return nullptr;
  // Only items occupy loot points: another entity leaving at one (an
  // item's animator, an animal) leaves the item lying there its point.
  const EconomyEntityFacts facts = TheEconomyWorld().Facts(entity);
  if (!facts.inventoryItem) return nullptr;
  const Vector3 position = facts.position;
  WRLoot_Group* const group = loot_->FindGroupAt(position);
  if (group != nullptr) loot_->ReleasePointAt(*group, position);
  // Set even when no group was found, so further notices for this item end at the first test until
  // OnObjectAdded clears the flag.
  if (link != nullptr) link->lootPointReleased = true;
  return group;
}

bool CentralEconomy::CleanupLifetimes(Entity& entity) {
  return cleanupQueue_->Visit(*this, entity, TheEconomyWorld().Position(entity));
}

void CentralEconomy::ReadCleanupGlobals(const EconomyVariables& globals) {
  cleanupQueue_->ReadGlobals(globals);
}

// The time, the type records and the player positions get their turn before the jobs, so a job
// that reads GetRunningTotal sees a time that includes this dt.
void CentralEconomy::Tick(float dt) {
  debug_->Tick(*this, dt);
  debug_->DeleteFinished();
  totalTime_ += dt;
  classHierarchy_->Tick(dt);
  tracker_->RefreshPlayerPositions(dt);
  jobs_->Advance(dt);
  jobs_->Run();
}

// With a world edge of 12000 and three bands, the steps count the strips 0 to 4000, 4000 to 8000
// and 8000 to 12000. The totals are complete only when the steps run in order from the band at 0
// to the one that reaches 1.
bool CentralEconomy::EstimateStep(float elapsed, float start, float end) {
  if (!estimating_ && start > 0.0f) return true;
  // A band at 0 starts afresh even if a pass is under way: the counts are reset and IsReady() is
  // false until the pass ends.
  if (start == 0.0f) {
    estimating_ = true;
    ready_ = false;
    classHierarchy_->ResetCounts();
    // The events' cycle resets the tracker's tally too.
    dynamicEvents_->BeginCount();
  }
  // The World hands the band's entities to the type records' count
  // (WorldResScheduler::CountType) with its census kind, the place code of
  // an object on the map (WRClassHierarchy::kEstimateCount).
  TheEconomyWorld().CensusInStrip(elapsed, worldSize_ * start, worldSize_ * end);
  // The last band closes the pass. A call with the band 0 to 1 both opens and closes it, which
  // makes it a complete pass.
  if (end >= 1.0f) {
    classHierarchy_->ReportTotals();
    // And finishes it.
    dynamicEvents_->EndCount();
    estimating_ = false;
    ready_ = true;
  }
  return false;
}

bool CentralEconomy::Save(int32_t flags) {
  // An inactive economy counts as a success, and the save rotation does not move on.
  if (!GetCentralEconomySettings().economyActive) return true;
  // The files of this save are handed to the writer thread.
  handingOver_ = true;
  const bool saved = SaveFiles(flags);
  handingOver_ = false;
  return saved;
}

bool CentralEconomy::SaveAndWait(int32_t flags) {
  const bool saved = Save(flags);
  // Wait stands on the left so that it runs even when building a file failed. With the operands
  // swapped, a failure would return while other files are still being written.
  return fileWriter_->Wait() && saved;
}

StorageFileWriter* CentralEconomy::SaveWriter() const {
  return handingOver_ ? fileWriter_.get() : nullptr;
}

bool CentralEconomy::SaveFiles(int32_t flags) {
  if ((flags & kSaveFromRotation) != 0) {
    // Replaces whatever else the caller asked for. Step 15 picks kSaveCore, and (15 + 1) % 16 goes
    // back to step 0. The step moves on before anything is written, so a failed entry is not
    // repeated at once.
    flags = kSaveRotation[static_cast<size_t>(saveRotationStep_)];
    saveRotationStep_ = (saveRotationStep_ + 1) % static_cast<int32_t>(kSaveRotation.size());
  } else {
    flags |= kSaveBase;
  }
  bool saved = true;
  // In this and the lines below the save call stands left of &&, so one failure does not keep the
  // remaining files from being saved, yet the result stays false.
  if ((flags & kCategoryFlags) != 0) saved = storageWriter_->SaveCategories(flags) && saved;
  // Reached with category flags alone only from the rotation, since the other branch always adds
  // kSaveBase. Such a turn writes no base file.
  if ((flags & kFileFlags) == 0) return saved;
  if ((flags & kSaveCore) != 0) saved = storageWriter_->SaveCoreFile() && saved;
  if ((flags & kSaveTypes) != 0) saved = storageWriter_->SaveTypesFile() && saved;
  if ((flags & kSaveDynamicEvents) != 0) saved = storageWriter_->SaveDynamicEventsFile() && saved;
  // Last, so that a base file never names a copy whose file is not written.
  if ((flags & kSaveBase) != 0) saved = storageWriter_->SaveBaseFile() && saved;
  return saved;
}

void CentralEconomy::SetStorageWriter(std::unique_ptr<EconomyStorageWriter> writer) {
  storageWriter_ =
      writer != nullptr ? std::move(writer) : std::make_unique<OwnStorageWriter>(*this);
}

bool CentralEconomy::RunEstimate(float elapsed, EconomyJob& job) {
  const ProfilerScope scope("LocalCallEstimate", "ceEstimate");
  const TurnBand band(job);
  // True means this band belongs to a pass that is no longer running, for instance because a whole
  // pass by RunMassRespawn ended it. The job is then set to its last step, so the remaining bands
  // are not counted without a beginning.
  if (EstimateStep(elapsed, band.start, band.end))
    job.SetStep(job.Repeat() > 0 ? job.Repeat() - 1 : 0);
  return true;
}

bool CentralEconomy::RunCleanup(float elapsed, EconomyJob& job) {
  const ProfilerScope scope("LocalCallCleanup", "ceCleanup");
  if (GetCentralEconomySettings().economyActive) {
    const TurnBand band(job);
    // The slice has to be set before the pass is processed. With 3 repeats, each turn covers one
    // third.
    cleanupQueue_->SetTimeSlice(band.start, band.end);
    cleanupQueue_->PushPass(CleanupQueue::kLifetime, elapsed);
    cleanupQueue_->Process();
  }
  // Also runs while the economy is inactive, so requests queued by others are still worked off.
  cleanupQueue_->ProcessUntilEmpty();
  return true;
}

bool CentralEconomy::RunMassRespawn(float elapsed) {
  const ProfilerScope scope("LocalCallMassRespawn", "ceMassRespawn");
  if (GetCentralEconomySettings().economyActive) {
    cleanupQueue_->PushPass(CleanupQueue::kMarkAll, elapsed);
    cleanupQueue_->Process();
  }
  // Each call is a full count of the world in one go, not split into bands, and it also runs while
  // the economy is inactive.
  EstimateStep(elapsed, 0.0f, 1.0f);
  EstimateStep(elapsed, 0.0f, 1.0f);
  return true;
}

bool CentralEconomy::RunSavePlayers() {
  const ProfilerScope scope("LocalCallSavePlayer", "ceSavePlayer");
  // Offline characters are stored too; only a missing or unready storage
  // layer, or a process that is not the server, skips the saves.
  IEconomyHive& hive = TheEconomyHive();
  IEconomyWorld& world = TheEconomyWorld();
  if (!hive.IsReady() || !world.IsServer()) return false;
  const std::vector<EconomyNetworkPlayer> players = world.Players();
  LogWithFlags(1, "Processing %d saves for players...", static_cast<int>(players.size()));
  constexpr int32_t kUnconscious = 3;
  int saved = 0;
  for (const EconomyNetworkPlayer& player : players) {
    // Skipped players still count in the first log line: of 10 players with 2 dead and 1 without a
    // person, the log says 10 processed and 7 saved.
    if (player.person == nullptr || player.dead) continue;
    // Set before the character is stored, so that the stored state can carry it, and written as
    // false too, which replaces a true left by an earlier save.
    world.SetPersonVariable(*player.person, "unconscious", player.brainLifeState == kUnconscious);
    hive.StoreCharacterAlive(*player.person);
    ++saved;
  }
  LogWithFlags(1, "Saved %d players...", saved);
  return true;
}

bool CentralEconomy::RunDatabaseSync() {
  const ProfilerScope scope("LocalCallDBSync", "ceDBSync");
  // Without a back end there is nothing to sync and the job still answers true.
  if (GetCentralEconomySettings().backEndConnected) TheEconomyHive().Sync();
  return true;
}

bool CentralEconomy::RunCycleReport() {
  // The loot and clean-up figures belong to the whole economy, while the respawn count belongs to
  // the spawner. Without a loot spawner nothing is logged or reset, and the counts run on into the
  // next report.
  for (WRSpawnerLoot* spawner : dynamicEvents_->LootSpawners()) {
    LogWithFlags(1, "CycleUpdate Loot:%d, Cleanup:%d, Respawn:%d",
                 classHierarchy_->CountedInCycle(), cleanupQueue_->TotalDeleted(),
                 spawner->respawnedCount);
    classHierarchy_->ResetCountedInCycle();
    cleanupQueue_->ResetTotalDeleted();
    spawner->respawnedCount = 0;
  }
  return true;
}
