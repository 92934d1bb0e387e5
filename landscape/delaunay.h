#pragma once
// An incremental Delaunay triangulation on the quad-edge structure of
// Guibas and Stolfi, used to find each inserted site's nearest neighbour
// among the sites inserted before it (and the corners of the enclosing
// triangle).
//
// Edges and points live in arenas owned by the subdivision and go with it;
// a deleted edge stays in its arena, unlinked, until then.

#include <cstddef>
#include <deque>
#include <vector>

namespace Delaunay {

// Coincidence and on-edge tests use this tolerance.
inline constexpr double kTolerance = 1e-6;

// A walk of Locate longer than this gives up: valid input needs a small
// multiple of the square root of the site count, but with floating-point
// predicates a walk over near-degenerate sites can cycle forever.
inline constexpr int kMaxLocateSteps = 1 << 16;

struct Point2d {
  double x = 0;
  double z = 0;
};

double Distance2(const Point2d& a, const Point2d& b);
double Distance(const Point2d& a, const Point2d& b);
// Twice the signed area of (a, b, c): positive when they turn counter-clockwise.
double TriArea(const Point2d& a, const Point2d& b, const Point2d& c);
// Positive when d lies inside the circle through a, b and c (counter-clockwise).
bool InCircle(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d);

class QuadEdge;

// One of the four directed edges of a quad edge.
class Edge {
 public:
  Edge* Rot() { return rotation_ < 3 ? this + 1 : this - 3; }
  Edge* InvRot() { return rotation_ > 0 ? this - 1 : this + 3; }
  Edge* Sym() { return rotation_ < 2 ? this + 2 : this - 2; }
  Edge* Onext() { return next_; }
  Edge* Oprev() { return Rot()->Onext()->Rot(); }
  Edge* Dnext() { return Sym()->Onext()->Sym(); }
  Edge* Dprev() { return InvRot()->Onext()->InvRot(); }
  Edge* Lnext() { return InvRot()->Onext()->Rot(); }
  Edge* Lprev() { return Onext()->Sym(); }
  Edge* Rprev() { return Sym()->Onext(); }

  const Point2d& Org() { return *origin_; }
  const Point2d& Dest() { return *Sym()->origin_; }
  void EndPoints(const Point2d* origin, const Point2d* destination) {
    origin_ = origin;
    Sym()->origin_ = destination;
  }
  // An edge taken out of the subdivision has no end points.
  bool Deleted() const { return origin_ == nullptr; }

 private:
  friend class QuadEdge;
  friend void Splice(Edge* a, Edge* b);

  int rotation_ = 0;
  Edge* next_ = nullptr;
  const Point2d* origin_ = nullptr;
};

class QuadEdge {
 public:
  QuadEdge();
  QuadEdge(const QuadEdge&) = delete;
  QuadEdge& operator=(const QuadEdge&) = delete;

  Edge* Primary() { return &edges_[0]; }

 private:
  Edge edges_[4];
};

// Joins or splits the rings of origins of a and b (and of their duals).
void Splice(Edge* a, Edge* b);

bool RightOf(const Point2d& x, Edge* e);
bool OnEdge(const Point2d& x, Edge* e);

class Subdivision {
 public:
  // The triangle a, b, c (in either order). A test may lower the bound of
  // the walks to see the scan that stands in for a walk given up.
  Subdivision(const Point2d& a, const Point2d& b, const Point2d& c, int maxLocateSteps = kMaxLocateSteps);
  Subdivision(const Subdivision&) = delete;
  Subdivision& operator=(const Subdivision&) = delete;

  // Inserts x and gives its distance to the nearest site inserted before
  // it (the corners included): 0 for a site within the tolerance of one,
  // which is then not inserted. A site Locate gives up on is not inserted
  // either; its distance is then scanned from every earlier site, and it
  // is scanned by every later one, so that no result is lost.
  float InsertSite(const Point2d& x);

  // The edge of the triangle holding x (or one x lies on); null when the
  // walk went past its bound.
  Edge* Locate(const Point2d& x);

  // Sites are expected over [x0, x1] by [z0, z1], about count of them: each
  // walk then starts at an edge out of a site inserted near its own,
  // instead of at the last site's, which keeps the walks short when the
  // sites come in no order of place.
  void ExpectSites(double x0, double z0, double x1, double z1, size_t count);

  // How many sites were given up by Locate and scanned instead.
  size_t ScannedSites() const { return unlocated_.size(); }

 private:
  Edge* MakeEdge();
  Edge* Connect(Edge* a, Edge* b);
  void Swap(Edge* e);
  void DeleteEdge(Edge* e);
  const Point2d* NewPoint(const Point2d& p);
  float NearestByScan(const Point2d& x) const;
  float NearestUnlocated(const Point2d& x) const;
  // The bucket of a point; -1 without buckets.
  int Bucket(const Point2d& x) const;
  Edge* WalkStart(const Point2d& x) const;

  std::deque<QuadEdge> edges_;
  std::deque<Point2d> points_;
  std::vector<Point2d> unlocated_;
  Edge* startingEdge_ = nullptr;
  int maxLocateSteps_;
  // A grid of buckets over the expected sites, each with an edge out of
  // the last site inserted in it (it may since have turned or gone).
  std::vector<Edge*> buckets_;
  int bucketSide_ = 0;
  double bucketX0_ = 0, bucketZ0_ = 0, bucketScale_ = 0;
};

}  // namespace Delaunay
