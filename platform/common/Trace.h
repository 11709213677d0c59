// A trace of the platform calls the program makes, in the order it makes them. Scenario tests
// read it to check orders and arguments; it costs one branch per call when nobody listens.
#pragma once

#include <stdio.h>

namespace trace {

// Where the lines go; null switches tracing off. The sink receives one call per line,
// without the newline.
typedef void (*Sink)(const char* line, void* user);
void SetSink(Sink sink, void* user);

inline bool g_enabled = false;
inline bool Enabled() { return g_enabled; }

// One line: the API name and its arguments, e.g. "SetRenderState(22, 1)".
void Line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace trace

// Record a call only when someone listens; the arguments are not even evaluated otherwise.
#define TRACE_CALL(...)                 \
  do {                                  \
    if (::trace::Enabled()) ::trace::Line(__VA_ARGS__); \
  } while (0)
