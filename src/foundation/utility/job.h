#pragma once

// The job system.
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/job/ijob.h"
#include "foundation/utility/job/jobmanager.h"
#include "foundation/utility/job/jobqueue.h"
#include "foundation/utility/job/parallelloop.h"
#include "foundation/utility/job/workerthread.h"
