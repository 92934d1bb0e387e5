#pragma once
// Start-up steps that static initializers register and that application
// initialisation runs once, in ascending priority; among equal priorities
// the step registered last runs first.
//
//   void InitSoundTables();
//   StaticInitFunction gSoundTablesInit(200, &InitSoundTables);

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

// The program's list, made on first use so that static initializers of any
// file may register.
InitFunctionList& GlobalInitFunctions();
void RegisterInitFunction(InitFunctionRecord& record);
void RunInitFunctions();

// A record that registers itself in the program's list when constructed.
class StaticInitFunction : public InitFunctionRecord {
 public:
  StaticInitFunction(int32_t priority, InitFunction function)
      : InitFunctionRecord(priority, function) {
    RegisterInitFunction(*this);
  }
};
