// The scene's one light and the default material.
#pragma once

void SetLightMaterial();
