#pragma once
// An incremental Delaunay triangulation on the quad-edge structure of
// Guibas and Stolfi, used to find each inserted site's nearest neighbour
// among the sites inserted before it (and the corners of the enclosing
// triangle).
//
// The subdivision owns its edges and points in flat arrays: a directed
// edge is its quad edge's index times four plus its rotation, so that the
// rotations are arithmetic and a triangulation of ten thousand sites fits
// in the processor's second-level cache. A deleted edge stays in the
// arrays, unlinked and without end points, until the subdivision goes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Delaunay {

// Coincidence and on-edge tests use this tolerance.
inline constexpr double kTolerance = 1e-6;

// A walk of Locate longer than this gives up: valid input needs a few
// steps from a nearby start, at worst a small multiple of the square root
// of the site count, but with floating-point predicates a walk over
// near-degenerate sites can cycle forever.
inline constexpr int kMaxLocateSteps = 1 << 16;

struct Point2d {
  double x = 0;
  double z = 0;
};

double Distance2(const Point2d& a, const Point2d& b);
double Distance(const Point2d& a, const Point2d& b);
// Twice the signed area of (a, b, c): positive when they turn counter-clockwise.
double TriArea(const Point2d& a, const Point2d& b, const Point2d& c);
// True when d lies inside the circle through a, b and c (counter-clockwise).
bool InCircle(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d);

// A directed edge: quad edge index * 4 + rotation.
using Edge = uint32_t;

class Subdivision {
 public:
  // The triangle a, b, c (in either order). A test may lower the bound of
  // the walks to see the scan that stands in for a walk given up.
  Subdivision(const Point2d& a, const Point2d& b, const Point2d& c, int maxLocateSteps = kMaxLocateSteps);
  Subdivision(const Subdivision&) = delete;
  Subdivision& operator=(const Subdivision&) = delete;

  // Sites are expected over [x0, x1] by [z0, z1], about count of them: the
  // arrays are sized for them, and each walk starts at an edge out of a
  // site inserted near its own instead of at the last site's, which keeps
  // the walks short when the sites come in no order of place.
  void ExpectSites(double x0, double z0, double x1, double z1, size_t count);

  // Inserts x and gives its distance to the nearest site inserted before
  // it (the corners included): 0 for a site within the tolerance of one,
  // which is then not inserted. A site Locate gives up on is not inserted
  // either; its distance is then scanned from every earlier site, and it
  // is scanned by every later one, so that no result is lost.
  float InsertSite(const Point2d& x);

  // The edge of the triangle holding x (or one x lies on); kNoEdge when the
  // walk went past its bound.
  static constexpr Edge kNoEdge = UINT32_MAX;
  Edge Locate(const Point2d& x) const;

  bool RightOf(const Point2d& x, Edge e) const { return TriArea(x, Dest(e), Org(e)) > 0; }
  bool OnEdge(const Point2d& x, Edge e) const;

  // How many sites were given up by Locate and scanned instead.
  size_t ScannedSites() const { return unlocated_.size(); }

 private:
  static constexpr uint32_t kNoPoint = UINT32_MAX;

  static Edge Rot(Edge e) { return (e & ~3u) | ((e + 1) & 3u); }
  static Edge InvRot(Edge e) { return (e & ~3u) | ((e + 3) & 3u); }
  static Edge Sym(Edge e) { return e ^ 2u; }
  Edge Onext(Edge e) const { return edges_[e].next; }
  Edge Oprev(Edge e) const { return Rot(Onext(Rot(e))); }
  Edge Dprev(Edge e) const { return InvRot(Onext(InvRot(e))); }
  Edge Lnext(Edge e) const { return Rot(Onext(InvRot(e))); }
  Edge Lprev(Edge e) const { return Sym(Onext(e)); }
  const Point2d& Org(Edge e) const { return edges_[e].origin; }
  const Point2d& Dest(Edge e) const { return edges_[Sym(e)].origin; }
  bool Deleted(Edge e) const { return edges_[e].originId == kNoPoint; }

  Edge MakeEdge();
  void EndPoints(Edge e, uint32_t origin, uint32_t destination) {
    SetOrigin(e, origin);
    SetOrigin(Sym(e), destination);
  }
  void SetOrigin(Edge e, uint32_t point) {
    edges_[e].originId = point;
    edges_[e].origin = point == kNoPoint ? Point2d{} : points_[point];
  }
  // Joins or splits the rings of origins of a and b (and of their duals).
  void Splice(Edge a, Edge b);
  Edge Connect(Edge a, Edge b);
  void Swap(Edge e);
  void DeleteEdge(Edge e);
  uint32_t NewPoint(const Point2d& p);

  double NearestUnlocated2(const Point2d& x) const;
  // The bucket of a point; -1 without buckets or outside them.
  int Bucket(const Point2d& x) const;
  Edge WalkStart(const Point2d& x) const;

  // A directed edge's origin point (a copy of the point's, none for the
  // duals), its point's index and the next edge around its origin, side by
  // side: a step of a walk reads them together.
  struct DirectedEdge {
    Point2d origin;
    Edge next;
    uint32_t originId;
  };
  std::vector<DirectedEdge> edges_;
  std::vector<Point2d> points_;
  std::vector<Point2d> unlocated_;
  Edge startingEdge_ = 0;
  int maxLocateSteps_;
  // A grid of buckets over the expected sites, each with an edge out of
  // the last site inserted in it (it may since have turned or gone).
  std::vector<Edge> buckets_;
  int bucketSide_ = 0;
  double bucketX0_ = 0, bucketZ0_ = 0, bucketScale_ = 0;
};

}  // namespace Delaunay
