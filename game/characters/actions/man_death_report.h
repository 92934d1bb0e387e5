#pragma once
// What the death report needs of the mission and the game beyond the
// character: the mission mode, the difficulty flag that shows kill
// messages, the chat list and its network message, the side test of two
// units, the "playerKilledScript" and the script runner. Until installed
// the mission mode is 0, no flag is set, no line is shown or sent, no unit
// is friendly and no script is found.

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings/rstring.h"

class Man;
class Object;
class Person;

// A localized message: the format key and its plain-text arguments.
struct KilledMessage {
  std::string key;
  std::vector<std::string> arguments;
};

class ManDeathReport {
 public:
  virtual ~ManDeathReport() = default;
  virtual int32_t MissionMode() const { return 0; }
  virtual bool DifficultyFlag(int32_t flag) const { return false; }
  // Whether the killer's unit counts the victim's side as friendly.
  virtual bool IsFriendly(const Person& killer, const Man& victim) const { return false; }
  // A line of channel 0 without a sender in the chat list, and the same
  // message to the other machines.
  virtual void AddChatLine(const KilledMessage& message) {}
  virtual void SendChat(const KilledMessage& message) {}
  // The chat list emptied and the "CUSTOM%d" records rebuilt empty.
  virtual void ClearChatAndCustomRecords() {}
  // The script file "playerKilledScript" names (mission description, then
  // the game configuration); empty when it names none that resolves.
  virtual RString PlayerKilledScript() const { return RString(); }
  // The mission may no longer end; the script starts with [victim, killer].
  virtual void StartPlayerKilledScript(const RString& script, Man& victim, Object* killer) {}
};

ManDeathReport& CurrentManDeathReport();
// Null restores the stand-in; the previous is returned.
ManDeathReport* InstallManDeathReport(ManDeathReport* report);
