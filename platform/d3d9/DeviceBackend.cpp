// Which backend a new device gets (Backend.h).
#include "Backend.h"
#include "common/DeviceChoice.h"
#include "gl/GlBackend.h"

namespace d3d9 {

Backend* ChooseBackend(host::WindowId window) {
  if (devicechoice::TryGl()) {
    host::GlContext context{};
    if (host::CreateGlContext(window, &context)) {
      const bool anyRenderer = devicechoice::Chosen() == devicechoice::Device::Gl;
      // The backend owns the context from here, and gives it back when it cannot draw.
      if (Backend* gl = gl::CreateBackend(context, anyRenderer)) return gl;
    }
  }
  return CreateSoftwareBackend();
}

}  // namespace d3d9
