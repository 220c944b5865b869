/*
 * Gives Python an OSL compiler that turns source text into bytecode text. Options are added to the
 * compiler object before compiling, and the compilation itself runs without the GIL so that other
 * Python threads can go on. Failure is reported as None, not as an exception.
 */
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"

#include "renderer/modeling/shadergroup/shadercompiler.h"

#include "foundation/utility/api/apistring.h"

namespace bindshadercompiler
{
    using renderer::ShaderCompiler;

    Handle<ShaderCompiler> create_shader_compiler(const bpy::object& stdosl_path)
    {
        // The text extracted from the path is a temporary that lives until the full expression
        // ends, so its c_str() stays valid throughout create().
        return Handle<ShaderCompiler>::owning(
            renderer::ShaderCompilerFactory::create(extract_text(stdosl_path, "stdosl_path").c_str()));
    }

    void add_option(ShaderCompiler& compiler, const bpy::object& option)
    {
        compiler.add_option(extract_text(option, "option").c_str());
    }

    // None when compilation failed; the library logs why.
    bpy::object compile_buffer(ShaderCompiler& compiler, const bpy::object& source)
    {
        // Copied out of the Python object while the GIL is held; the lambda below then touches C++
        // data only.
        const std::string source_text = extract_text(source, "source");
        foundation::APIString result;
        // The GIL is back by the time the condition is tested, which the creation of Python
        // objects on both return paths requires.
        if (!without_gil([&] { return compiler.compile_buffer(source_text.c_str(), result); }))
            return bpy::object();
        // Built from a C string, so the text ends at the first NUL. An empty result would still be
        // a str, distinct from the None of a failure.
        return bpy::str(result.c_str());
    }
}

void bind_shader_compiler()
{
    using namespace bindshadercompiler;

    bpy::class_<ShaderCompiler, Handle<ShaderCompiler>, boost::noncopyable>(
        "ShaderCompiler", "Compiles OSL source code into shader bytecode.", bpy::no_init)
        .def("__init__", named_constructor(&create_shader_compiler, bpy::args("self", "stdosl_path")),
             "Makes a compiler that includes the stdosl.h header at a path.")
        .def("clear_options", &ShaderCompiler::clear_options, bpy::args("self"), "Removes every compiler option.")
        .def("add_option", &add_option, bpy::args("self", "option"), "Adds a command-line option of the OSL compiler.")
        .def("compile_buffer", &compile_buffer, bpy::args("self", "source"),
             "The bytecode of OSL source code, or None when it does not compile (the library logs why).");
}
