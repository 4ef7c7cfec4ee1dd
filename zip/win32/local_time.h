// Local time on Windows in a given time zone (null: the system's), for the seam's ToLocalTime and
// LocalTimeToUtc and for tests that need a zone with summer time whatever the machine's zone is.
#pragma once
#include <windows.h>

#include <cstdint>

#include "zip/format.h"

namespace vkzip::files {

[[nodiscard]] bool ToLocalTimeIn(const TIME_ZONE_INFORMATION* zone, std::int64_t unixTime,
                                 format::CivilTime& out);
[[nodiscard]] bool LocalTimeToUtcIn(const TIME_ZONE_INFORMATION* zone, const format::CivilTime& local,
                                    std::int64_t& utc);

}  // namespace vkzip::files
