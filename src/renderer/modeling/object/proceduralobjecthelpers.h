#pragma once

#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class Dictionary; }
namespace renderer { class Object; }
namespace renderer { class ObjectArray; }
namespace renderer { class ParamArray; }

//
// What the built-in procedural shapes and their factories share.
//

namespace renderer {
namespace procedural_object {

// A size parameter of a shape (default 1); a value that is not positive reads as 0, a
// shape that nothing can hit.
double read_size(const ParamArray& params, const char* name);

// The same when a frame begins: a value that is not positive is reported as an error
// naming the object.
double read_size_for_frame(const Object& object, const char* kind, const char* name);

// The model metadata: "name" and "label".
foundation::Dictionary make_model_metadata(const char* model, const char* label);

// The input metadata of a size parameter.
foundation::Dictionary make_size_input_metadata(const char* name, const char* label);

// Appends the object to the array, which the caller owns; always true.
bool add_object(foundation::auto_release_ptr<Object> object, ObjectArray& objects);

}   // namespace procedural_object
}   // namespace renderer
