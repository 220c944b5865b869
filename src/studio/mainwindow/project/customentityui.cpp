// The meta-object of CustomEntityUI, a header-only interface, is generated with this file.
#include "customentityui.h"
