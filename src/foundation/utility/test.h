#pragma once

// Everything a built-in test suite needs.
#include "foundation/utility/test/assertions.h"
#include "foundation/utility/test/exceptionassertionfailure.h"
#include "foundation/utility/test/itestcase.h"
#include "foundation/utility/test/itestcasefactory.h"
#include "foundation/utility/test/itestlistener.h"
#include "foundation/utility/test/testlistenerbase.h"
#include "foundation/utility/test/testlistenerhelper.h"
#include "foundation/utility/test/testmessage.h"
#include "foundation/utility/test/testresult.h"
#include "foundation/utility/test/testsuite.h"
#include "foundation/utility/test/testsuitedefinition.h"
#include "foundation/utility/test/testsuiterepository.h"
