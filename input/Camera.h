// The orbit camera: horizontal mouse motion circles the eye round the scene's centre.
#pragma once

extern float CameraYaw;
extern float CameraPitch;

void UpdateCamera();
