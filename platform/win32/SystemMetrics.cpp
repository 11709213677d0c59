// GetSystemMetrics. The program reads the screen size from static initialisers, before main and
// before anyone has started the host; host::GetDisplayMode starts it, and answers 0 x 0 when
// there is no display, which is what we pass on.
#include <windows.h>

#include "SystemMetrics.h"
#include "common/Trace.h"
#include "host/Host.h"

using namespace win32;

int WINAPI GetSystemMetrics(int index) {
  // This is the program's first call: the host starts here, before the trace line, so that a
  // trace the host opens at its start records this call as well.
  host::Start();
  TRACE_CALL("GetSystemMetrics(%d)", index);
  switch (index) {
    case SM_CXSCREEN: return host::GetDisplayMode().width;
    case SM_CYSCREEN: return host::GetDisplayMode().height;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kFrame;
    case SM_CXEDGE:
    case SM_CYEDGE: return kEdge;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_MOUSEPRESENT: return 1;
    default: return 0;
  }
}
