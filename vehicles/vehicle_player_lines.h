#pragma once
// Where a vehicle's refusals to a person go ("Unable to get out here"):
// on the server to that person's player alone. Until the server installs
// its answer the line goes to the report log, said once.

class Person;

class VehiclePlayerLines {
 public:
  virtual ~VehiclePlayerLines() = default;
  // A system line for the person's player.
  virtual void TellPlayer(const Person& person, const char* text);
};

// The installed answer, or the stand-in; never null.
VehiclePlayerLines& CurrentVehiclePlayerLines();
// Installs one (null: the stand-in again) and returns the previous.
VehiclePlayerLines* InstallVehiclePlayerLines(VehiclePlayerLines* chat);
