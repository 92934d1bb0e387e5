#pragma once
// The database of resource files: which file holds each resource GUID, an
// access gate that loads pass through while they read files, and the
// listeners told of changes. The tree form adds the folders and files as
// entries with their GUIDs and records the file system's added, changed and
// removed files for whoever processes them later.
//
// No worker thread runs: nothing gives it work, so the worker is always
// idle and a waiting BeginAccess returns at once.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "resources/counted_ref.h"
#include "resources/sorted_arrays.h"
#include "src/system/engine_events.h"
#include "src/system/file_info.h"
#include "src/system/sync_handles.h"

namespace zrn {

// An event handler the database either owns or only knows.
class ListenerList {
 public:
  void Add(EventHandler& listener);
  void Add(std::unique_ptr<EventHandler> listener);
  // An owned listener is deleted; the last entry takes its place.
  void Remove(const EventHandler* listener);
  void RemoveAll();
  size_t Size() const { return entries_.size(); }
  bool Contains(const EventHandler* listener) const;

 private:
  struct Entry {
    EventHandler* listener;
    std::unique_ptr<EventHandler> owned;
  };
  std::vector<Entry> entries_;
};

class ResourceDB {
 public:
  // The file that holds a resource.
  struct SingleFile {
    std::string path;
  };

  ResourceDB();
  // Deletes the owned listeners and stops the worker.
  virtual ~ResourceDB();
  ResourceDB(const ResourceDB&) = delete;
  ResourceDB& operator=(const ResourceDB&) = delete;

  virtual void AddListener(EventHandler& listener);
  virtual void AddListener(std::unique_ptr<EventHandler> listener);
  virtual void RemoveListener(const EventHandler* listener);
  virtual void RemoveAllListeners();
  size_t ListenerCount() const;

  // A load is about to read files. With wait, also waits until the worker
  // is idle.
  void BeginAccess(bool wait);
  // The last access to end signals access ended.
  void EndAccess();
  // Whether an access is asked for while the worker is busy.
  bool IsBusy() const;
  int32_t AccessCount() const;
  // Whether access ended has been signalled since the first of the running
  // accesses began.
  bool AccessEndedSignalled();

  // The main map from GUID to its file.
  void SetFile(uint64_t guid, std::string path);
  const SingleFile* FindFile(uint64_t guid) const;
  uint32_t FileCount() const { return fileCount_.load(std::memory_order_relaxed); }

 private:
  void Stop();

  mutable std::mutex lock_;
  int32_t accessCount_ = 0;
  std::atomic<int32_t> accessRequested_{0};
  std::atomic<int32_t> workerBusy_{0};
  std::atomic<int32_t> stopFlag_{0};
  EventHandle accessEnded_{true, false};
  EventHandle workerIdle_{true, true};
  EventHandle wake_{true, false};
  std::unordered_map<uint64_t, SingleFile> files_;
  std::atomic<uint32_t> fileCount_{0};
  mutable std::mutex listenerLock_;
  ListenerList listeners_;
};

// A folder or file of the tree, counted by reference.
class RDBTreeEntry {
 public:
  static constexpr uint32_t kFolder = 1;

  RDBTreeEntry(std::string_view name, uint64_t guid, uint32_t flags, const FindData& info = {})
      : name_(name), info_(info), guid_(guid), flags_(flags) {}
  RDBTreeEntry(const RDBTreeEntry&) = delete;
  RDBTreeEntry& operator=(const RDBTreeEntry&) = delete;

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // At zero the entry and its references to its children go.
  int32_t Release() const;
  int32_t RefCount() const { return count_.load(std::memory_order_acquire); }

  const std::string& Name() const { return name_; }
  const FindData& Info() const { return info_; }
  uint64_t Guid() const { return guid_; }
  uint32_t Flags() const { return flags_; }
  bool IsFolder() const { return (flags_ & kFolder) != 0; }
  // Takes over the caller's reference.
  void AdoptChild(RDBTreeEntry* child) { children_.Adopt(child); }
  const RefArray<RDBTreeEntry>& Children() const { return children_; }

 private:
  ~RDBTreeEntry() = default;

  mutable std::atomic<int32_t> count_{1};
  std::string name_;
  std::string secondText_;
  FindData info_;
  uint64_t guid_;
  uint32_t flags_;
  RefArray<RDBTreeEntry> children_;
};

class ResourceDBWithTree final : public EventHandler, public ResourceDB {
 public:
  // The tree listens to itself, not owned.
  ResourceDBWithTree();
  ~ResourceDBWithTree() override;

  // The tree's own listeners.
  void AddListener(EventHandler& listener) override;
  void AddListener(std::unique_ptr<EventHandler> listener) override;
  void RemoveListener(const EventHandler* listener) override;
  void RemoveAllListeners() override;
  size_t TreeListenerCount() const { return treeListeners_.Size(); }

  // Records the file events; GUIDs no entry has are ignored.
  int32_t OnEvent(const Event& event) override;

  RDBTreeEntry& Root() { return *root_; }
  // The first entry with the GUID, depth first from the root; null when none.
  RDBTreeEntry* FindEntry(uint64_t guid) const;

  // Copies of the recorded events, each entry with a reference of its own.
  std::vector<CountedRef<RDBTreeEntry>> AddedEntries() const;
  std::vector<CountedRef<RDBTreeEntry>> RemovedEntries() const;
  std::vector<std::pair<CountedRef<RDBTreeEntry>, FindData>> ChangedEntries() const;

 private:
  CountedRef<RDBTreeEntry> root_;
  mutable std::mutex treeLock_;
  RefArray<RDBTreeEntry> added_;
  RefArray<RDBTreeEntry> removed_;
  // The changed entries and, at the same positions, their new records.
  RefArray<RDBTreeEntry> changed_;
  std::vector<FindData> changedInfo_;
  ListenerList treeListeners_;
};

}  // namespace zrn
