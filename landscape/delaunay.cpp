/*
 * Builds a triangulation one site at a time and reports how near each new site is to the earlier
 * ones. InsertSite walks to the triangle holding the site with Locate, joins the site to the
 * corners, then flips edges around it until the circle test holds, measuring the neighbours it
 * meets on the way. ExpectSites comes before the insertions, since the bucket hints it sets up
 * shorten those walks. Sites that no walk could place stay in a separate list, which later
 * insertions scan.
 */
#include "landscape/delaunay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Delaunay {

double Distance2(const Point2d& a, const Point2d& b) {
  const double dx = a.x - b.x;
  const double dz = a.z - b.z;
  return dx * dx + dz * dz;
}

double Distance(const Point2d& a, const Point2d& b) { return std::sqrt(Distance2(a, b)); }

double TriArea(const Point2d& a, const Point2d& b, const Point2d& c) {
  return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

// The sign of a determinant over the points lifted to x * x + z * z. For a (1, 0), b (0, 1), c
// (-1, 0) and d (0, 0) the terms are 1 - 0 + 1 - 0 = 2, so d is inside. A point on the circle
// gives 0 in exact arithmetic and counts as outside, which keeps four points on one circle from
// being flipped back and forth.
bool InCircle(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d) {
  return (a.x * a.x + a.z * a.z) * TriArea(b, c, d) - (b.x * b.x + b.z * b.z) * TriArea(a, c, d) +
             (c.x * c.x + c.z * c.z) * TriArea(a, b, d) - (d.x * d.x + d.z * d.z) * TriArea(a, b, c) >
         0;
}

namespace delaunay {

bool Coincide(const Point2d& a, const Point2d& b) { return Distance2(a, b) < kTolerance * kTolerance; }

// Capped before the cast, because converting a double beyond the range of float is undefined.
float AsFloatDistance(double distance2) {
  return static_cast<float>(std::min(std::sqrt(distance2), static_cast<double>(std::numeric_limits<float>::max())));
}

}  // namespace delaunay

bool Subdivision::OnEdge(const Point2d& x, Edge e) const {
  const double toOrigin = Distance(x, Org(e));
  const double toDestination = Distance(x, Dest(e));
  if (toOrigin < kTolerance || toDestination < kTolerance) return true;
  const double length = Distance(Org(e), Dest(e));
  // Beyond either end x may still be near the line but not on the edge. This also keeps the
  // division below from a zero length: x is at least the tolerance from both ends here, so an edge
  // of no length returns false.
  if (toOrigin > length || toDestination > length) return false;
  // The distance from x to the edge's line.
  return std::fabs(TriArea(Org(e), Dest(e), x)) / length < kTolerance;
}

Subdivision::Subdivision(const Point2d& a, const Point2d& b, const Point2d& c, int maxLocateSteps)
    : maxLocateSteps_(maxLocateSteps) {
  // Counter-clockwise, whatever order the corners come in.
  const bool clockwise = TriArea(a, b, c) < 0;
  const uint32_t pa = NewPoint(a);
  const uint32_t pb = NewPoint(clockwise ? c : b);
  const uint32_t pc = NewPoint(clockwise ? b : c);
  const Edge ea = MakeEdge();
  EndPoints(ea, pa, pb);
  const Edge eb = MakeEdge();
  Splice(Sym(ea), eb);
  EndPoints(eb, pb, pc);
  const Edge ec = MakeEdge();
  Splice(Sym(eb), ec);
  EndPoints(ec, pc, pa);
  Splice(Sym(ec), ea);
  startingEdge_ = ea;
}

Edge Subdivision::MakeEdge() {
  const auto e = static_cast<Edge>(edges_.size());
  // Edges 0 and 2 each alone around their origin; the duals 1 and 3 form
  // one ring.
  edges_.insert(edges_.end(), {{{}, e, kNoPoint}, {{}, e + 3, kNoPoint}, {{}, e + 2, kNoPoint}, {{}, e + 1, kNoPoint}});
  return e;
}

uint32_t Subdivision::NewPoint(const Point2d& p) {
  points_.push_back(p);
  return static_cast<uint32_t>(points_.size() - 1);
}

// The four links are read before the first is written, because each write changes what the
// navigation functions return. The operation is its own inverse, so the same call that joins two
// rings also parts them.
void Subdivision::Splice(Edge a, Edge b) {
  const Edge alpha = Rot(Onext(a));
  const Edge beta = Rot(Onext(b));
  const Edge t1 = Onext(b);
  const Edge t2 = Onext(a);
  const Edge t3 = Onext(beta);
  const Edge t4 = Onext(alpha);
  edges_[a].next = t1;
  edges_[b].next = t2;
  edges_[alpha].next = t3;
  edges_[beta].next = t4;
}

// The new edge runs from the destination of a to the origin of b, with a, the new edge and b
// sharing one left face.
Edge Subdivision::Connect(Edge a, Edge b) {
  const Edge e = MakeEdge();
  Splice(e, Lnext(a));
  Splice(Sym(e), b);
  EndPoints(e, edges_[Sym(a)].originId, edges_[b].originId);
  return e;
}

// Turns e within the quadrilateral of its two triangles: the first two splices free its ends, the
// next two attach them to the opposite corners. The index of e stays the same while its end points
// change, so a stored hint may then start at another site.
void Subdivision::Swap(Edge e) {
  const Edge a = Oprev(e);
  const Edge b = Oprev(Sym(e));
  Splice(e, a);
  Splice(Sym(e), b);
  Splice(e, Lnext(a));
  Splice(Sym(e), Lnext(b));
  EndPoints(e, edges_[Sym(a)].originId, edges_[Sym(b)].originId);
}

// Clearing the origin ids is what Deleted recognises, so a bucket still naming this edge is
// skipped.
void Subdivision::DeleteEdge(Edge e) {
  Splice(e, Oprev(e));
  Splice(Sym(e), Oprev(Sym(e)));
  EndPoints(e, kNoPoint, kNoPoint);
}

void Subdivision::ExpectSites(double x0, double z0, double x1, double z1, size_t count) {
  // Three edges per site, and the triangle's.
  edges_.reserve(4 * (3 * count + 3));
  points_.reserve(count + 3);
  const double extent = std::max(x1 - x0, z1 - z0);
  // The negated comparison also turns away a NaN extent. Without buckets the walks start at the
  // last site's edge.
  if (!(extent > 0) || !std::isfinite(extent) || count < 16) return;
  // About two sites per bucket.
  bucketSide_ = static_cast<int>(std::clamp(std::sqrt(static_cast<double>(count) / 2), 1.0, 2048.0));
  bucketX0_ = x0;
  bucketZ0_ = z0;
  bucketScale_ = bucketSide_ / extent;
  buckets_.assign(static_cast<size_t>(bucketSide_) * static_cast<size_t>(bucketSide_), kNoEdge);
}

int Subdivision::Bucket(const Point2d& x) const {
  if (buckets_.empty()) return -1;
  const double u = (x.x - bucketX0_) * bucketScale_;
  const double v = (x.z - bucketZ0_) * bucketScale_;
  // Tested before the casts, as a NaN or a value too large for int could not be converted.
  if (!(u >= 0 && v >= 0 && u < bucketSide_ && v < bucketSide_)) return -1;
  return static_cast<int>(v) * bucketSide_ + static_cast<int>(u);
}

Edge Subdivision::WalkStart(const Point2d& x) const {
  const int bucket = Bucket(x);
  if (bucket < 0) return startingEdge_;
  const int bx = bucket % bucketSide_;
  const int bz = bucket / bucketSide_;
  for (int ring = 0; ring <= 2; ++ring) {
    for (int dz = -ring; dz <= ring; ++dz) {
      for (int dx = -ring; dx <= ring; ++dx) {
        // Visits the rim of the ring alone, since its inside was searched in the rounds before.
        if (std::max(std::abs(dx), std::abs(dz)) != ring) continue;
        const int cx = bx + dx;
        const int cz = bz + dz;
        if (cx < 0 || cz < 0 || cx >= bucketSide_ || cz >= bucketSide_) continue;
        const Edge hint = buckets_[static_cast<size_t>(cz * bucketSide_ + cx)];
        if (hint != kNoEdge && !Deleted(hint)) return hint;
      }
    }
  }
  return startingEdge_;
}

Edge Subdivision::Locate(const Point2d& x) const {
  Edge e = WalkStart(x);
  for (int step = 0; step < maxLocateSteps_; ++step) {
    if (delaunay::Coincide(x, Org(e)) || delaunay::Coincide(x, Dest(e))) return e;
    // Turning the edge round puts x on its left or on it. The walk then moves to a neighbouring
    // edge that also has x on that side, and ends when neither candidate does.
    if (RightOf(x, e)) {
      e = Sym(e);
    } else if (!RightOf(x, Onext(e))) {
      e = Onext(e);
    } else if (!RightOf(x, Dprev(e))) {
      e = Dprev(e);
    } else {
      return e;
    }
  }
  return kNoEdge;
}

double Subdivision::NearestUnlocated2(const Point2d& x) const {
  double nearest2 = std::numeric_limits<double>::max();
  for (const Point2d& site : unlocated_) nearest2 = std::min(nearest2, Distance2(x, site));
  return nearest2;
}

float Subdivision::InsertSite(const Point2d& x) {
  Edge e = Locate(x);
  if (e == kNoEdge) {
    double nearest2 = NearestUnlocated2(x);
    for (const Point2d& site : points_) nearest2 = std::min(nearest2, Distance2(x, site));
    unlocated_.push_back(x);
    return nearest2 < kTolerance * kTolerance ? 0.0f : delaunay::AsFloatDistance(nearest2);
  }
  // The third corner of the triangle too: a walk may stop on an edge
  // facing a site x nearly coincides with.
  if (delaunay::Coincide(x, Org(e)) || delaunay::Coincide(x, Dest(e)) || delaunay::Coincide(x, Dest(Onext(e)))) {
    return 0;
  }
  if (OnEdge(x, e)) {
    // Steps to a neighbouring edge first, so that e survives the deletion. Removing the edge under
    // x merges its two triangles into one quadrilateral.
    e = Oprev(e);
    DeleteEdge(Onext(e));
  }
  // Connect x to the corners of the triangle (or quadrilateral) holding it.
  Edge base = MakeEdge();
  const uint32_t site = NewPoint(x);
  EndPoints(base, edges_[e].originId, site);
  Splice(base, e);
  // Set before the loop, which recognises by this first spoke that it has gone round the corners.
  startingEdge_ = base;
  const int bucket = Bucket(x);
  if (bucket >= 0) buckets_[static_cast<size_t>(bucket)] = Sym(base);
  do {
    base = Connect(e, Sym(base));
    e = Oprev(base);
  } while (Lnext(e) != startingEdge_);

  // Restore the Delaunay property edge by edge around x; every corner
  // that x becomes a neighbour of is seen as some e's origin.
  double nearest2 = std::numeric_limits<double>::max();
  for (int step = 0;; ++step) {
    if (step == kMaxLocateSteps) {
      // The flips went round in circles: x is in the triangulation, but
      // its neighbours may not all have been met.
      nearest2 = std::numeric_limits<double>::max();
      for (uint32_t other = 0; other < points_.size(); ++other) {
        if (other != site) nearest2 = std::min(nearest2, Distance2(x, points_[other]));
      }
      break;
    }
    nearest2 = std::min(nearest2, Distance2(x, Org(e)));
    const Edge t = Oprev(e);
    // Dest(t) is the corner across e from x. If it lies inside the circle, e is flipped to become
    // a spoke of x, and the edges this exposes are tested in turn.
    if (RightOf(Dest(t), e) && InCircle(Org(e), Dest(t), Dest(e), x)) {
      Swap(e);
      e = Oprev(e);
    } else if (Onext(e) == startingEdge_) {
      break;
    } else {
      e = Lprev(Onext(e));
    }
  }
  // The nearest site in a Delaunay triangulation is a direct neighbour, so the corners met are
  // enough. Sites that were not located have no edges and are compared separately.
  return delaunay::AsFloatDistance(std::min(nearest2, NearestUnlocated2(x)));
}

}  // namespace Delaunay
