/*
 * Computes retrace times on a fixed grid; the waiting is left to the caller.
 */
#include "Pacing.h"

#include <math.h>

#include "host/Host.h"

namespace pacing {

double RetracePeriod(int refreshHz) { return 1.0 / (refreshHz > 0 ? refreshHz : host::kAssumedRefreshHz); }

double NextRetrace(double origin, double now, double period) {
  if (!(period > 0) || now < origin) return origin;
  // Strictly later even on a retrace: origin 0, period 0.5, now 1.0 gives 1.5.
  return origin + (floor((now - origin) / period) + 1.0) * period;
}

}  // namespace pacing
