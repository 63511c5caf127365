// Unload of libWltRS.so: the library hands back what the C++ runtime linked into it holds, so a
// host that reloads it many times stays flat.
#include "SimulatedRuntime.h"
