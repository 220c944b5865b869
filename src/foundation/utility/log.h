#pragma once

// The logger and its targets.
#include "foundation/utility/log/consolelogtarget.h"
#include "foundation/utility/log/filelogtarget.h"
#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/log/openfilelogtarget.h"
#include "foundation/utility/log/stringlogtarget.h"
