#pragma once

// The command-line parser and its option handlers.
#include "foundation/utility/commandlineparser/commandlineparser.h"
#include "foundation/utility/commandlineparser/flagoptionhandler.h"
#include "foundation/utility/commandlineparser/messagelist.h"
#include "foundation/utility/commandlineparser/optionhandler.h"
#include "foundation/utility/commandlineparser/parseresults.h"
#include "foundation/utility/commandlineparser/valueoptionhandler.h"
