#include "customentityui.h"
