/*
 * Maps the low four bits of a message-box type to its buttons in screen order, then derives which
 * of them Return and Escape take. A host that can show no box uses the stderr fallback here
 * instead.
 */
#include "MessageBoxButtons.h"

#include <stdio.h>

namespace hostbox {

Buttons ButtonsFor(unsigned type) {
  Buttons b = {};
  Button* out = b.button;
  switch (type & 0x0F) {
    case 1: out[0] = {kIdOk, "OK"}; out[1] = {kIdCancel, "Cancel"}; b.count = 2; break;
    case 2: out[0] = {kIdAbort, "Abort"}; out[1] = {kIdRetry, "Retry"}; out[2] = {kIdIgnore, "Ignore"}; b.count = 3; break;
    case 3: out[0] = {kIdYes, "Yes"}; out[1] = {kIdNo, "No"}; out[2] = {kIdCancel, "Cancel"}; b.count = 3; break;
    case 4: out[0] = {kIdYes, "Yes"}; out[1] = {kIdNo, "No"}; b.count = 2; break;
    case 5: out[0] = {kIdRetry, "Retry"}; out[1] = {kIdCancel, "Cancel"}; b.count = 2; break;
    case 6: out[0] = {kIdCancel, "Cancel"}; out[1] = {kIdTryAgain, "Try Again"}; out[2] = {kIdContinue, "Continue"}; b.count = 3; break;
    default: out[0] = {kIdOk, "OK"}; b.count = 1; break;
  }
  b.defaultIndex = int((type >> 8) & 0x0F);
  // Bits 8 to 11 are a zero-based index: 0x104 is Yes/No with No as default, while 0x100 has no
  // second button and falls back to OK.
  if (b.defaultIndex >= b.count) b.defaultIndex = 0;
  for (int i = 0; i < b.count; ++i)
    if (out[i].id == kIdCancel) b.escapeId = kIdCancel;
  if (b.count == 1) b.escapeId = kIdOk;
  return b;
}

int NotShown(const char* captionUtf8, const char* textUtf8) {
  fprintf(stderr, "%s: %s\n", captionUtf8, textUtf8);
  return 0;
}

}  // namespace hostbox
