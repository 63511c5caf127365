// The calls of HeaderCalls.c compiled as C++: without the header's extern "C" block the names
// would be mangled and no import would match.
#include "HeaderCalls.c"
