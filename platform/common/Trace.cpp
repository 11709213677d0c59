/*
 * Formats each trace line and passes it to the sink currently set, along with that sink's user
 * pointer.
 */
#include "common/Trace.h"

#include <stdarg.h>

namespace trace {
namespace {
Sink g_sink = nullptr;
void* g_user = nullptr;
}  // namespace

void SetSink(Sink sink, void* user) {
  g_sink = sink;
  g_user = user;
  g_enabled = sink != nullptr;
}

void Line(const char* fmt, ...) {
  if (!g_sink) return;
  char buffer[1024];
  va_list args;
  va_start(args, fmt);
  // Cuts longer lines to 1023 characters.
  vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  g_sink(buffer, g_user);
}

}  // namespace trace
