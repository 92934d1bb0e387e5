/*
 * Keeps the GUID-to-file map, counts running accesses so that the last one to finish can be
 * signalled, and holds the listeners. Its tree form turns file events into lists of added, changed
 * and removed entries, which are only recorded here; callers fetch copies and the tree itself
 * stays as it was. The map and the access count share one mutex, the base listener list has its
 * own, and the recorded events have a third.
 */
#include "resources/resource_db.h"

#include <algorithm>

namespace zrn {

// ---- ListenerList -------------------------------------------------------------

void ListenerList::Add(EventHandler& listener) {
  // A null owner marks a listener the list must not delete. Duplicates are not checked, so a
  // listener added twice needs two Remove calls.
  entries_.push_back({&listener, nullptr});
}

void ListenerList::Add(std::unique_ptr<EventHandler> listener) {
  if (listener == nullptr) return;
  // The raw pointer is what Remove and Contains compare, for owned and unowned listeners alike.
  EventHandler* const kept = listener.get();
  entries_.push_back({kept, std::move(listener)});
}

void ListenerList::Remove(const EventHandler* listener) {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [listener](const Entry& entry) { return entry.listener == listener; });
  if (found == entries_.end()) return;
  // Order is not kept: removing A from A, B, C leaves C, B. The move assignment also deletes the
  // listener owned by the overwritten entry.
  if (&*found != &entries_.back()) *found = std::move(entries_.back());
  entries_.pop_back();
}

void ListenerList::RemoveAll() {
  // The owned listeners die with this local, when entries_ is already empty, so their destructors
  // never see a half-cleared list.
  std::vector<Entry> entries = std::move(entries_);
  entries_.clear();
}

bool ListenerList::Contains(const EventHandler* listener) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [listener](const Entry& entry) { return entry.listener == listener; });
}

// ---- ResourceDB ---------------------------------------------------------------

ResourceDB::ResourceDB() = default;

ResourceDB::~ResourceDB() {
  Stop();
  const std::lock_guard<std::mutex> hold(listenerLock_);
  listeners_.RemoveAll();
}

void ResourceDB::AddListener(EventHandler& listener) {
  const std::lock_guard<std::mutex> hold(listenerLock_);
  listeners_.Add(listener);
}

void ResourceDB::AddListener(std::unique_ptr<EventHandler> listener) {
  const std::lock_guard<std::mutex> hold(listenerLock_);
  listeners_.Add(std::move(listener));
}

void ResourceDB::RemoveListener(const EventHandler* listener) {
  const std::lock_guard<std::mutex> hold(listenerLock_);
  listeners_.Remove(listener);
}

void ResourceDB::RemoveAllListeners() {
  const std::lock_guard<std::mutex> hold(listenerLock_);
  listeners_.RemoveAll();
}

size_t ResourceDB::ListenerCount() const {
  const std::lock_guard<std::mutex> hold(listenerLock_);
  return listeners_.Size();
}

void ResourceDB::BeginAccess(bool wait) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    accessRequested_.store(1, std::memory_order_release);
    // Only the step from 0 to 1 resets the event; nested accesses join the running one. Counting
    // and resetting under one lock keeps an EndAccess on another thread from signalling in
    // between.
    if (accessCount_++ == 0) ResetEventHandle(accessEnded_);
  }
  if (!wait) return;
  // The wait runs after lock_ is released, so other threads can still begin and end accesses
  // meanwhile.
  SetEventHandle(wake_);
  WaitHandle(workerIdle_);
  ResetEventHandle(wake_);
}

void ResourceDB::EndAccess() {
  const std::lock_guard<std::mutex> hold(lock_);
  // A surplus call is ignored. At -1 the next BeginAccess would step to 0 without resetting the
  // event.
  if (accessCount_ <= 0) return;
  if (accessCount_-- == 1) {
    accessRequested_.store(0, std::memory_order_release);
    SetEventHandle(accessEnded_);
  }
}

bool ResourceDB::IsBusy() const {
  return accessRequested_.load(std::memory_order_acquire) == 1 &&
         workerBusy_.load(std::memory_order_acquire) == 1;
}

int32_t ResourceDB::AccessCount() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return accessCount_;
}

bool ResourceDB::AccessEndedSignalled() {
  return IsHandleSignalled(accessEnded_);
}

void ResourceDB::SetFile(uint64_t guid, std::string path) {
  const std::lock_guard<std::mutex> hold(lock_);
  const auto [at, added] = files_.insert_or_assign(guid, SingleFile{std::move(path)});
  (void)at;
  // Replacing the path of a known GUID leaves the count alone: setting GUID 5 twice counts one
  // file.
  if (added) fileCount_.fetch_add(1, std::memory_order_relaxed);
}

const ResourceDB::SingleFile* ResourceDB::FindFile(uint64_t guid) const {
  const std::lock_guard<std::mutex> hold(lock_);
  const auto found = files_.find(guid);
  return found != files_.end() ? &found->second : nullptr;
}

void ResourceDB::Stop() {
  SetEventHandle(wake_);
  if (IsBusy()) EndAccess();
  // No worker thread runs; the flag tells one that would to end.
  stopFlag_.store(1, std::memory_order_release);
}

// ---- RDBTreeEntry -------------------------------------------------------------

int32_t RDBTreeEntry::Release() const {
  // fetch_sub returns the old count, so 2 gives 1 left and 1 gives 0. Exactly one thread sees 0
  // and deletes; acquire-release ordering makes the other threads' earlier writes visible to it
  // first.
  const int32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

// ---- ResourceDBWithTree -------------------------------------------------------

ResourceDBWithTree::ResourceDBWithTree()
    : root_(CountedRef<RDBTreeEntry>::Adopt(new RDBTreeEntry("", ~uint64_t{0}, RDBTreeEntry::kFolder))) {
  // The tree's own entry makes TreeListenerCount start at 1, and RemoveAllListeners drops it too.
  treeListeners_.Add(*this);
}

ResourceDBWithTree::~ResourceDBWithTree() {
  treeListeners_.RemoveAll();
}

// The four overrides use treeListeners_, so the base list and ListenerCount don't see these
// listeners.
void ResourceDBWithTree::AddListener(EventHandler& listener) {
  treeListeners_.Add(listener);
}

void ResourceDBWithTree::AddListener(std::unique_ptr<EventHandler> listener) {
  treeListeners_.Add(std::move(listener));
}

void ResourceDBWithTree::RemoveListener(const EventHandler* listener) {
  treeListeners_.Remove(listener);
}

void ResourceDBWithTree::RemoveAllListeners() {
  treeListeners_.RemoveAll();
}

// Takes no lock itself: OnEvent calls it with treeLock_ held, and that mutex must not be locked
// twice by one thread.
RDBTreeEntry* ResourceDBWithTree::FindEntry(uint64_t guid) const {
  // Depth first without recursion: a deep tree costs heap, not stack.
  std::vector<RDBTreeEntry*> pending{root_.Get()};
  while (!pending.empty()) {
    RDBTreeEntry* const entry = pending.back();
    pending.pop_back();
    if (entry->Guid() == guid) return entry;
    const RefArray<RDBTreeEntry>& children = entry->Children();
    // Pushed last to first, so the first child is popped next and its whole subtree is searched
    // before its siblings.
    for (size_t i = children.Size(); i-- > 0;)
      if (children[i] != nullptr) pending.push_back(children[i]);
  }
  return nullptr;
}

int32_t ResourceDBWithTree::OnEvent(const Event& event) {
  if (event.IsKindOf(&OnFileAddedEvent::kTypeInfo)) {
    const auto& added = static_cast<const OnFileAddedEvent&>(event);
    const size_t slash = added.path.find_last_of('/');
    const std::string_view leaf =
        slash == std::string_view::npos ? added.path : added.path.substr(slash + 1);
    const size_t dot = leaf.rfind('.');
    // Only the last path part decides: "art/wood.edds" is a file, while "art.v2/wood" and ".cache"
    // count as folders.
    const bool folder = dot == std::string_view::npos || dot == 0;
    auto* const entry =
        new RDBTreeEntry(added.path, added.guid, folder ? RDBTreeEntry::kFolder : 0, added.info);
    const std::lock_guard<std::mutex> hold(treeLock_);
    // The list takes over the one reference the entry was created with.
    added_.Adopt(entry);
    return 1;
  }
  if (event.IsKindOf(&OnFileChangedEvent::kTypeInfo)) {
    const auto& changed = static_cast<const OnFileChangedEvent&>(event);
    const std::lock_guard<std::mutex> hold(treeLock_);
    // Entries in added_ are not searched, so a change to a new file is ignored until its entry
    // hangs in the tree.
    RDBTreeEntry* const entry = FindEntry(changed.guid);
    if (entry == nullptr) return 0;
    // The entry keeps its old Info; the new record goes only into changedInfo_. Both arrays must
    // grow together under the lock, because ChangedEntries pairs them by index.
    changed_.Add(entry);
    changedInfo_.push_back(changed.info);
    return 1;
  }
  if (event.IsKindOf(&OnFileRemovedEvent::kTypeInfo)) {
    const auto& removed = static_cast<const OnFileRemovedEvent&>(event);
    const std::lock_guard<std::mutex> hold(treeLock_);
    RDBTreeEntry* const entry = FindEntry(removed.guid);
    if (entry == nullptr) return 0;
    // The entry stays in the tree, so FindEntry still returns it afterwards.
    removed_.Add(entry);
    return 1;
  }
  return 0;
}

namespace {

// Call with treeLock_ held. The references taken here keep the entries alive once the caller has
// let go of the lock.
std::vector<CountedRef<RDBTreeEntry>> SharedEntries(const RefArray<RDBTreeEntry>& entries) {
  std::vector<CountedRef<RDBTreeEntry>> copies;
  for (RDBTreeEntry* entry : entries) copies.push_back(CountedRef<RDBTreeEntry>::Share(entry));
  return copies;
}

}  // namespace

std::vector<CountedRef<RDBTreeEntry>> ResourceDBWithTree::AddedEntries() const {
  const std::lock_guard<std::mutex> hold(treeLock_);
  return SharedEntries(added_);
}

std::vector<CountedRef<RDBTreeEntry>> ResourceDBWithTree::RemovedEntries() const {
  const std::lock_guard<std::mutex> hold(treeLock_);
  return SharedEntries(removed_);
}

std::vector<std::pair<CountedRef<RDBTreeEntry>, FindData>> ResourceDBWithTree::ChangedEntries()
    const {
  const std::lock_guard<std::mutex> hold(treeLock_);
  std::vector<std::pair<CountedRef<RDBTreeEntry>, FindData>> entries;
  for (size_t i = 0; i < changed_.Size(); ++i)
    entries.emplace_back(CountedRef<RDBTreeEntry>::Share(changed_[i]), changedInfo_[i]);
  return entries;
}

}  // namespace zrn
