// What tests may read of the device beyond the API: the headless host's retrace wait returns at
// once and records nothing, so the device counts its own waits.
#pragma once

#include <stdint.h>

namespace d3d9 {

// How often Present has waited for the vertical blank since the process started.
uint64_t VerticalBlankWaits();

}  // namespace d3d9
