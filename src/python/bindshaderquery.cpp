/*
 * Lets Python inspect a compiled OSL shader: make a query, open a shader by name or from bytecode,
 * then read its name, type, parameters and metadata. A wrapper keeps the search paths together
 * with the library query that was made from them, and a shared pointer held by the Python object
 * keeps the wrapper. The opening calls release the GIL and report failure as False, while the
 * readers run with it held and build Python values from what the query returns.
 */
#include "python/bindings.h"
#include "python/dict2dict.h"
#include "python/gillocks.h"
#include "python/pythoncommon.h"

#include "renderer/modeling/shadergroup/shaderquery.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"

#include <memory>

namespace bindshaderquery
{
    // The search paths live as long as the query made from them.
    class ShaderQueryWrapper
    {
      public:
        // In this form the search path goes straight to the factory as text, and the
        // m_search_paths member stays default-constructed.
        explicit ShaderQueryWrapper(const char* search_path = "")
          : m_query(renderer::ShaderQueryFactory::create(search_path))
        {
        }

        // The query is made from the member and not from the argument, because the caller's object
        // is a local that is gone once create_query_with_paths() returns.
        explicit ShaderQueryWrapper(const foundation::SearchPaths& search_paths)
          : m_search_paths(search_paths)
          , m_query(renderer::ShaderQueryFactory::create(m_search_paths))
        {
        }

        renderer::ShaderQuery& query() { return *m_query; }

      private:
        // Must stay declared before m_query: members are initialised in this order, so the paths
        // exist when the query is made from them, and destroyed in reverse, so the query goes
        // first.
        foundation::SearchPaths                         m_search_paths;
        foundation::auto_release_ptr<renderer::ShaderQuery> m_query;
    };

    std::shared_ptr<ShaderQueryWrapper> create_query()
    {
        return std::make_shared<ShaderQueryWrapper>();
    }

    std::shared_ptr<ShaderQueryWrapper> create_query_with_paths(const bpy::object& paths)
    {
        // A str is tested for first and passed on whole as one search path. Anything else must be
        // a real list: a tuple, for instance, raises TypeError.
        if (PyUnicode_Check(paths.ptr()))
            return std::make_shared<ShaderQueryWrapper>(extract_text(paths, "search_path").c_str());

        bpy::extract<bpy::list> list(paths);
        if (!list.check())
            raise_python_error(PyExc_TypeError, "search_paths must be str or list");

        // The library query searches the path added last first: added in reverse, the
        // paths are searched in the list's order.
        const bpy::list items = list();
        bpy::list reversed;
        // The test compares before it decrements, so the body sees len-1 down to 0. With ["a",
        // "b", "c"] it appends c, b, a; the library then tries a first, as the caller listed it.
        // An empty list never enters the body.
        for (bpy::ssize_t i = bpy::len(items); i-- > 0;)
            reversed.append(items[i]);

        foundation::SearchPaths search_paths;
        // Items that are not strings are rejected here, not in the loop above, which copies them
        // unchecked.
        append_explicit_paths(search_paths, reversed, "Incompatible type. Only strings accepted.");
        return std::make_shared<ShaderQueryWrapper>(search_paths);
    }

    bool open(ShaderQueryWrapper& wrapper, const bpy::object& shader_name)
    {
        const std::string name = extract_text(shader_name, "shader_name");
        // Only the C++ copy of the name is used inside, since the GIL is released while the
        // library opens the shader.
        return without_gil([&] { return wrapper.query().open(name.c_str()); });
    }

    bool open_bytecode(ShaderQueryWrapper& wrapper, const bpy::object& bytecode)
    {
        // The bytecode is read as text, the form in which ShaderCompiler.compile_buffer() returns
        // it, so that result can be passed here directly.
        const std::string code = extract_text(bytecode, "bytecode");
        return without_gil([&] { return wrapper.query().open_bytecode(code.c_str()); });
    }

    // Returning std::string gives Boost.Python a value of its own to convert, so the Python str
    // does not depend on which shader the query opens next.
    std::string get_shader_name(ShaderQueryWrapper& wrapper)
    {
        return wrapper.query().get_shader_name();
    }

    std::string get_shader_type(ShaderQueryWrapper& wrapper)
    {
        return wrapper.query().get_shader_type();
    }

    std::size_t get_num_params(ShaderQueryWrapper& wrapper)
    {
        return wrapper.query().get_param_count();
    }

    // The library does not check the index.
    bpy::dict get_param_info(ShaderQueryWrapper& wrapper, const std::size_t index)
    {
        // Valid indices run from 0 to count-1: with 3 parameters, 2 is accepted and 3 raises
        // IndexError. The library is reached only past this test, so raise_python_error must not
        // return.
        if (index >= wrapper.query().get_param_count())
            raise_python_error(PyExc_IndexError, "Invalid index in lanterrow.ShaderQuery");
        return dictionary_to_bpy_dict(wrapper.query().get_param_info(index));
    }

    bpy::dict get_metadata(ShaderQueryWrapper& wrapper)
    {
        // Describes the shader as a whole; what belongs to a single parameter comes from
        // get_param_info().
        return dictionary_to_bpy_dict(wrapper.query().get_metadata());
    }
}

void bind_shader_query()
{
    using namespace bindshaderquery;

    // Both constructors are registered under __init__, and Boost.Python picks one by the
    // arguments: none besides self, or one for search_paths.
    bpy::class_<ShaderQueryWrapper, std::shared_ptr<ShaderQueryWrapper>, boost::noncopyable>(
        "ShaderQuery", "Reads the name, type and parameters of a compiled OSL shader.", bpy::no_init)
        .def("__init__", named_constructor(&create_query, bpy::args("self")), "Makes a query that finds no shader by name.")
        .def("__init__", named_constructor(&create_query_with_paths, bpy::args("self", "search_paths")),
             "Makes a query that finds shaders in a search path (a str) or a list of them, searched in list order.")
        .def("open", &open, bpy::args("self", "shader_name"),
             "Opens the compiled shader of a name found in the search paths; False if none.")
        .def("open_bytecode", &open_bytecode, bpy::args("self", "bytecode"), "Opens a shader of its bytecode; False if it does not read.")
        .def("get_shader_name", &get_shader_name, bpy::args("self"), "The name of the open shader.")
        .def("get_shader_type", &get_shader_type, bpy::args("self"), "The type of the open shader, such as \"surface\".")
        .def("get_num_params", &get_num_params, bpy::args("self"), "The number of parameters of the open shader.")
        .def("get_param_info", &get_param_info, bpy::args("self", "index"),
             "A dict of what the parameter of an index is: its name, type, whether it is an output, a closure, a struct or an array.")
        .def("get_metadata", &get_metadata, bpy::args("self"), "A dict of the open shader's own metadata.");
}
