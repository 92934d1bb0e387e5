#pragma once
// The airports of the loaded world: each read from an airport class of the
// world's configuration (its landing point and direction and its two taxi
// paths, from which the runway's end and the taxi lane are worked out), and
// the questions the autopilot and the scripts ask of them: which airport to
// land on, which runway is nearest, which side owns an airport.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/math/vector3.h"

class ParamEntry;

// The sides an airport can belong to; further sides count as their own.
enum AirportSide : int32_t {
  kAirportEast = 0,
  kAirportWest = 1,
  kAirportGuerrila = 2,
  kAirportCivilian = 3,
  kAirportUnknown = 4,
};

// The ground height at (x, z): the walkable surface, the sea surface where
// the terrain lies below the sea.
using GroundHeight = std::function<float(float x, float z)>;

struct Airport {
  // A runway shorter than this is short.
  static constexpr float kShortRunway = 500.0f;

  Vector3 landingPoint;
  // Normalised; zero when the class gives a zero direction.
  Vector3 landingDirection;
  std::vector<Vector3> taxiIn;
  std::vector<Vector3> taxiOff;
  Vector3 runwayStart;
  Vector3 runwayEnd;
  // Zero vectors when no taxi point lies off the runway axis.
  Vector3 taxiLaneStart;
  Vector3 taxiLaneEnd;
  float taxiLaneHalfWidth = 0.0f;
  float taxiLaneMargin = 0.0f;
  bool drawTaxiway = true;
  int32_t side = kAirportUnknown;

  bool IsShortRunway() const;
};

// The (x, z) pairs of a configuration array, each completed with the ground
// height there; only complete pairs are read, fewer than two numbers give an
// empty path. A null array gives an empty path.
void ReadTaxiPath(std::vector<Vector3>& path, const ParamEntry* array, const GroundHeight& height);

// Fills one airport from its class ("ilsPosition", "ilsDirection",
// "ilsTaxiIn", "ilsTaxiOff", "drawTaxiway"): the runway runs from the
// landing point against the landing direction as far as the farthest taxi
// point, and the taxi lane lies beside it at the offset of the taxi point
// farthest to the side.
void LoadAirport(Airport& airport, const ParamEntry& airportClass, const GroundHeight& height);

// The runway end and taxi lane of an airport whose landing point, direction
// and taxi paths are set.
void DeriveRunway(Airport& airport);

class AirportList {
 public:
  std::vector<Airport>& Airports() { return airports_; }
  const std::vector<Airport>& Airports() const { return airports_; }

  // The airport to land on from position and heading: for a known side the
  // preferred index when valid, else the cheapest of the airports of that
  // side, the civilians' or nobody's; failing that the cheapest of all; 0
  // when none qualifies.
  int ChooseAirport(const Vector3& position, const Vector3& heading, int32_t side, bool allowShort,
                    int preferred) const;
  // The record at ChooseAirport's index; null for an empty list.
  const Airport* GetAirport(const Vector3& position, const Vector3& heading, int32_t side,
                            bool allowShort, int preferred) const;
  // ChooseAirport's index with that airport's landing point, direction and
  // whether its runway is short; the outputs stay for an empty list.
  int GetAirportLanding(const Vector3& position, const Vector3& heading, int32_t side,
                        bool allowShort, int preferred, Vector3& landingPoint,
                        Vector3& landingDirection, bool& shortRunway) const;
  // The airport whose runway passes nearest the point (0 for an empty
  // list); `nearIndex` is written only when that runway is within 200 m.
  int FindNearestRunway(const Vector3& point, int& nearIndex) const;
  // The taxi paths of FindNearestRunway's airport; null for an empty list.
  const std::vector<Vector3>* GetNearestTaxiIn(const Vector3& point, int& nearIndex) const;
  const std::vector<Vector3>* GetNearestTaxiOff(const Vector3& point, int& nearIndex) const;
  // UNKNOWN for an index outside the list; setting one outside does nothing.
  int32_t GetAirportSide(int index) const;
  void SetAirportSide(int index, int32_t side);

  // What landing there costs from the position and heading: the distances
  // to the approach line and to the landing point, the heading's cost (all
  // of it from behind the landing point) and 2000 for an allowed short
  // runway; none for a short runway not allowed.
  static std::optional<float> LandingCost(const Airport& airport, const Vector3& position,
                                          const Vector3& heading, bool allowShort);
  // The cheapest airport the filter accepts, the first of equal costs (-1:
  // none).
  int Search(const Vector3& position, const Vector3& heading, bool allowShort,
             const std::function<bool(const Airport&)>& accept) const;

 private:
  std::vector<Airport> airports_;
};
