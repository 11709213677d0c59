// Direct3D 9 capability bits live with the capability record in d3d9types.h.
#pragma once
#include <d3d9types.h>
