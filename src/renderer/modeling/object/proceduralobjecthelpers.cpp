#include "renderer/modeling/object/proceduralobjecthelpers.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/object/object.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

using namespace foundation;

namespace renderer {
namespace procedural_object {

namespace
{
    double positive_or_zero(const double value)
    {
        // Written this way so that NaN gives 0.
        return value > 0.0 ? value : 0.0;
    }
}

double read_size(const ParamArray& params, const char* name)
{
    return positive_or_zero(params.get_optional<double>(name, 1.0));
}

double read_size_for_frame(const Object& object, const char* kind, const char* name)
{
    const OnFrameBeginMessageContext context(kind, &object);
    const double value = object.get_parameters().get_optional<double>(name, 1.0, context);

    if (!(value > 0.0))
    {
        LOG_ERROR(
            global_logger(),
            "%s\"%s\" must be greater than zero; the %s will not be hit.",
            context.get(),
            name,
            kind);
    }

    return positive_or_zero(value);
}

Dictionary make_model_metadata(const char* model, const char* label)
{
    return
        Dictionary()
            .insert("name", model)
            .insert("label", label);
}

Dictionary make_size_input_metadata(const char* name, const char* label)
{
    return
        Dictionary()
            .insert("name", name)
            .insert("label", label)
            .insert("type", "numeric")
            .insert("min",
                Dictionary()
                    .insert("value", "0.0")
                    .insert("type", "hard"))
            .insert("max",
                Dictionary()
                    .insert("value", "10.0")
                    .insert("type", "soft"))
            .insert("use", "optional")
            .insert("default", "1.0");
}

bool add_object(auto_release_ptr<Object> object, ObjectArray& objects)
{
    objects.push_back(object.release());
    return true;
}

}   // namespace procedural_object
}   // namespace renderer
