// One frame on the device.
#pragma once

void RenderingDirect3D();
