#pragma once

#include "Headless.h"

namespace headless {

// Larger than any screen we emulate; a frame beyond it is a caller's bug, not a picture.
constexpr int kMaxFrameSide = 16384;

// Copies a presented frame into out (number and window are left to the caller). False, with
// *out untouched, for a frame without pixels, with a bad size or a pitch shorter than a row.
bool CopyFrame(const host::Frame& frame, CapturedFrame* out);

}  // namespace headless
