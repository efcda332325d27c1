// The test plug-in built as C++, for the variant that throws.
#include "test_plugin.c"
