#pragma once
// Start-up steps that application initialisation runs once, in ascending
// priority; among equal priorities the step registered last runs first.
// Steps are registered by explicit calls from the start-up code, never by
// static initializers: the linker drops an object file of a static library
// that nothing references, and its registration with it.
//
//   void InitSoundTables();
//   InitFunctionRecord& SoundTablesInit() {
//     static InitFunctionRecord record(200, &InitSoundTables);
//     return record;
//   }
//   ... RegisterInitFunction(SoundTablesInit());   // in the layer's start-up file

#include <cstdint>

using InitFunction = void (*)();

class InitFunctionRecord {
 public:
  InitFunctionRecord(int32_t priority, InitFunction function)
      : priority_(priority), function_(function) {}
  InitFunctionRecord(const InitFunctionRecord&) = delete;
  InitFunctionRecord& operator=(const InitFunctionRecord&) = delete;
  // Leaves its list.
  ~InitFunctionRecord() { Unlink(); }

  int32_t Priority() const { return priority_; }
  bool IsRegistered() const { return next_ != nullptr; }

 private:
  friend class InitFunctionList;
  void Unlink();

  InitFunctionRecord* prev_ = nullptr;
  InitFunctionRecord* next_ = nullptr;
  int32_t priority_;
  InitFunction function_;
};

class InitFunctionList {
 public:
  InitFunctionList();
  InitFunctionList(const InitFunctionList&) = delete;
  InitFunctionList& operator=(const InitFunctionList&) = delete;
  ~InitFunctionList();

  // Links the record before the first one whose priority is not lower; a
  // record already in a list moves.
  void Register(InitFunctionRecord& record);
  // Calls every function in list order; null functions are skipped.
  void Run() const;

 private:
  InitFunctionRecord sentinel_;
};

// The program's list, made on first use.
InitFunctionList& TheInitFunctions();
void RegisterInitFunction(InitFunctionRecord& record);
void RunInitFunctions();
