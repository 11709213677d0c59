// The non-client frame, in the sizes of the classic theme at 96 dpi. These are the figures
// GetSystemMetrics reports too, so a program that computes its client area itself agrees with us:
//   caption 23 (the title bar with its bottom line), sizing frame 4, dialog frame 3, thin
//   border 1, client edge 2.
// The client rectangle is the outer one less the frame on every side and the caption at the top.
#include "Win32Internal.h"
#include "SystemMetrics.h"

namespace win32 {

RECT FrameFor(DWORD style, DWORD exStyle) {
  RECT f = {0, 0, 0, 0};
  int side = 0;
  if (style & WS_THICKFRAME)
    side = kFrame;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_WINDOWEDGE && style & WS_BORDER))
    side = kDialogFrame;
  else if (style & WS_BORDER)
    side = kBorder;
  if (exStyle & WS_EX_CLIENTEDGE) side += kEdge;
  f.left = f.right = f.top = f.bottom = side;
  if ((style & WS_CAPTION) == WS_CAPTION) f.top += kCaption;
  return f;
}

}  // namespace win32
