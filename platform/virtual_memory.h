#pragma once
// Address space reserved without backing, committed and decommitted in whole
// pages, and released: the primitives under the page heap and the memory
// store. Nothing here allocates from the heap.

#include <cstddef>

namespace platform {

// The system page size (a power of two on every supported system) and the
// granularity at which reservations start, which on Linux is the page size.
size_t VirtualPageSize();
size_t VirtualAllocationGranularity();

// Reserves an inaccessible range that holds no memory until committed; null
// when the address space (or the process's limit on it) is exhausted. The
// hint is only a preferred address.
void* ReserveAddressSpace(size_t size, void* hint = nullptr);
// Makes whole pages of a reserved range readable and writable.
bool CommitPages(void* address, size_t size);
// Gives the memory of whole pages back to the system and makes them
// inaccessible again; the range stays reserved.
bool DecommitPages(void* address, size_t size);
// Gives the memory of whole pages back to the system; they stay readable
// and writable and read as zero afterwards. Unlike DecommitPages it never
// splits the mapping, so any run of pages costs one call.
bool DiscardPages(void* address, size_t size);
// Asks for the range to be backed by huge pages where the system offers
// them (one fault and one TLB entry per 2 MiB instead of per page); false
// when it does not, which changes nothing else.
bool AdviseHugePages(void* address, size_t size);
// Gives whole pages of a committed range their memory now, as writing to
// them would, so that the first write finds it there; false when the
// system cannot, which changes nothing else.
bool PopulatePages(void* address, size_t size);
// The size of a huge page where the system backs memory with them.
constexpr size_t kHugePageSize = size_t{2} << 20;
// Gives a reserved range (or a part of one) back.
bool ReleaseAddressSpace(void* address, size_t size);

// The number of pages of a range that are resident in memory now.
size_t ResidentPages(const void* address, size_t size);

}  // namespace platform
