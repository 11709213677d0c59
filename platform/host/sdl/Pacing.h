// Pacing presents to a display's refresh where nothing waits for the retrace on its own.
#pragma once

namespace pacing {

// Seconds between retraces of a display of this rate; 0 or less is one that does not say, paced
// at host::kAssumedRefreshHz.
double RetracePeriod(int refreshHz);

// The retraces fall on a grid of `period` seconds starting at `origin`; the next one strictly
// after `now`. A frame that is late waits for the next retrace, as with a real one.
double NextRetrace(double origin, double now, double period);

}  // namespace pacing
