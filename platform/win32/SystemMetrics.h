// The fixed metrics of our classic-looking frame, shared by GetSystemMetrics and the client
// rectangle computation so both always tell the same.
#pragma once

namespace win32 {

constexpr int kCaption = 23;
constexpr int kFrame = 4;
constexpr int kDialogFrame = 3;
constexpr int kBorder = 1;
constexpr int kEdge = 2;

}  // namespace win32
