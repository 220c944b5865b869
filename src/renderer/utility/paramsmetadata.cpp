/*
 * Turns a table of setting descriptions into nested dictionaries, one child per setting, leaving
 * out whatever optional texts a row does not have.
 */
#include "renderer/utility/paramsmetadata.h"

#include <utility>

using namespace foundation;

namespace renderer
{

Dictionary make_params_metadata(const ParamMetadata* params, const std::size_t count)
{
    Dictionary metadata;

    for (std::size_t i = 0; i < count; ++i)
    {
        const ParamMetadata& param = params[i];

        Dictionary entry;
        // The type and default go in without the null test that the six optional texts get below.
        entry.insert("type", param.m_type);
        entry.insert("default", param.m_default);

        const char* const optional_entries[][2] =
        {
            { "unlimited",  param.m_unlimited },
            { "unit",       param.m_unit },
            { "min",        param.m_min },
            { "max",        param.m_max },
            { "label",      param.m_label },
            { "help",       param.m_help }
        };

        for (const auto& optional_entry : optional_entries)
        {
            // Null alone means absent, so an empty text still makes an entry. A row with "0" as
            // m_min and null as m_max gets a "min" key and no "max" key.
            if (optional_entry[1] != nullptr)
                entry.insert(optional_entry[0], optional_entry[1]);
        }

        metadata.insert(param.m_name, std::move(entry));
    }

    return metadata;
}

}   // namespace renderer
