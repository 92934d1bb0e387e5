/*
 * Flattens the doors' polygon lists into one shared entry array, where an entry holds a polygon
 * and the index of the next entry. The array is sized from both door lists before anything is
 * written. One running write index then passes from list to list, so the lists lie back to back.
 */
#include "navmesh/generation/navmesh_door_links.h"

namespace zrn {

namespace {

// Appends a record's polygons as one list; its head, or -1 when empty.
int32_t AppendDoorPolygonList(const NavMeshDoorRecord& record, std::vector<TileDoorPolygon>& entries, size_t& written) {
  if (record.polygons.empty()) return -1;
  const int32_t head = static_cast<int32_t>(written);
  for (size_t k = 0; k < record.polygons.size(); ++k) {
    const bool last = k + 1 == record.polygons.size();
    // With written at 4 and three polygons, entries 4, 5 and 6 point to 5, 6 and -1, and the head
    // returned is 4.
    entries[written] = {record.polygons[k], last ? -1 : static_cast<int32_t>(written + 1)};
    ++written;
  }
  return head;
}

}  // namespace

void BuildTileDoorLinks(const NavMeshDoorSet& doors, TileExtras& extras) {
  size_t entryCount = 0;
  for (const NavMeshDoorRecord& record : doors.closed) entryCount += record.polygons.size();
  for (const NavMeshDoorRecord& record : doors.opened) entryCount += record.polygons.size();
  extras.doors.clear();
  extras.doorPolygons.assign(entryCount, TileDoorPolygon{0, 0});
  const bool closedLeads = doors.closed.size() >= doors.opened.size();
  const std::vector<NavMeshDoorRecord>& outer = closedLeads ? doors.closed : doors.opened;
  const std::vector<NavMeshDoorRecord>& inner = closedLeads ? doors.opened : doors.closed;
  size_t written = 0;
  for (const NavMeshDoorRecord& record : outer) {
    TileDoorLink link;
    link.owner = record.owner;
    link.doorId = record.doorId;
    const int32_t outerHead = AppendDoorPolygonList(record, extras.doorPolygons, written);
    int32_t innerHead = -1;
    for (const NavMeshDoorRecord& other : inner) {
      if (other.owner == record.owner && other.doorId == record.doorId) {
        innerHead = AppendDoorPolygonList(other, extras.doorPolygons, written);
        break;
      }
    }
    // The outer list may hold either state, so the two heads are sorted back to closed and open
    // here.
    link.closedHead = closedLeads ? outerHead : innerHead;
    link.openHead = closedLeads ? innerHead : outerHead;
    extras.doors.push_back(link);
  }
  extras.cylinders = doors.cylinders;
}

}  // namespace zrn
