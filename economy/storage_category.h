#pragma once
// The economy's storage categories: one kind of storage file each, in index
// order, with the label and version its files are framed with. Category 16
// holds no storage file; its folder receives the text output files.
//
// Paths are engine paths below the storage root
// "storage_<instance>\<mission>.<world>\" (backslashes): a rotated category's files go into the copy folders
// "000\", "001\" ... (one per copy of the loot history), the others into the
// root itself.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct WRStorageCategory {
  static constexpr int32_t kCount = 17;

  int32_t index = 0;
  std::string name;
  std::string label;
  int32_t version = 0;
  // The files go into numbered copy folders.
  bool rotated = false;
  // The copy folder written next.
  int32_t rotationStep = 0;
  std::string currentFilePath;
  std::string currentAreaPath;
  // The storage root the paths are built from; empty: no paths.
  std::string root;
  // A load found the category's file there (a copy or a cell's) and could
  // read no copy of it: the storage must not be written over. Loads see the
  // category as const and only report this.
  mutable bool unreadable = false;

  // Takes the root and recomputes the current file path.
  void UpdatePath(std::string_view storageRoot);
  void UpdatePath();
  // Cell < 0: the current file path. Otherwise, with recompute, the area
  // file of that cell, kept as the current area path; without, the kept one.
  const std::string& GetPath(int32_t cell, bool recompute);
  // The file of a cell (or the whole file for cell < 0) in a copy folder.
  std::string PathOfCopy(int32_t step, int32_t cell) const;
  // After a rotated category's file was written: the next copy folder.
  void Advance(int32_t lootHistory);
  // Makes the copy folders 0 to lootHistory - 1 of a rotated category; true
  // when they all exist afterwards (always for a category not rotated).
  bool CreateFolders(int32_t lootHistory) const;
  // Opens the current file, checks its header and closes it: the check
  // result. A file that is there and refused is named in one line.
  int32_t CheckHeader(bool strict, bool autoFix) const;
};

// The 17 categories as the economy creates them, in index order.
std::array<WRStorageCategory, WRStorageCategory::kCount> DefaultStorageCategories();

// "storage_<instance>\<mission>.<world>\"; empty when the mission names no
// folder.
std::string StorageRoot(int32_t instanceId);

// Moves the storage set of the root aside whole, to the root's folder name
// followed by "-<UTC date and time>" (a number after it when that is taken),
// so that nothing of it is written over and an admin can bring it back.
// The folder moved to, as an engine path; empty when it could not be moved.
std::string MoveStorageSetAside(std::string_view storageRoot);

// The names of the text output files in the folder tree of a root:
// "<root><sub>\<name>.<ext>", without a sub-folder "<root><name>.<ext>", and
// with a sequence number (not negative) "_%04d" after the name.
std::string StorageTextFilePath(std::string_view root, std::string_view subFolder,
                                std::string_view name, std::string_view extension,
                                int32_t sequence);
