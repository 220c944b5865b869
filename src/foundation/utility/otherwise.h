#pragma once

#include "foundation/core/exceptions/switchexception.h"

// The default branch of a switch statement that must handle every value.
#define throw_otherwise default: throw foundation::SwitchException()
