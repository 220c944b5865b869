#pragma once

#include "renderer/meta/tests/projecttestutils.h"

namespace renderer {
namespace object_test {

// Frame begin and end of an object outside any scene.
using project_test::begin_frame;
using project_test::end_frame;

}   // namespace object_test
}   // namespace renderer
