/*
 * Represents the layers of an OSL shader group and the connections between them, and finds, checks
 * and opens the files they need. A layer turns its value texts into typed parameters when it is
 * built, then gets its code through compile_shader() for source text or read_compiled_shader() for
 * a file on the search paths. Both leave the code in one string, which find_file_calls() and
 * get_parameter_storage() scan as text and add() hands to OSL, so one of them has to run first.
 * The free functions keep no state between calls and report failure through a reason text or an
 * exception. A connection holds four names and is declared to OSL by its own add().
 */
#include "renderer/modeling/shadergroup/shader.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/modeling/shadergroup/shaderparamparser.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/imagefilecheck.h"
#include "foundation/image/imagefilepath.h"
#include "foundation/platform/path.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/regularfile.h"
#include "foundation/utility/searchpaths.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <fcntl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // Drawn once while the program's statics are initialised; the constructors and get_class_uid()
    // share the value, so an entity's class can be compared with it.
    const UniqueID g_shader_class_uid = new_guid();
    const UniqueID g_shader_connection_class_uid = new_guid();

    // The parameter that the value text describes; throws ExceptionOSLParamParseError.
    auto_release_ptr<ShaderParam> parse_shader_param(const char* name, const char* value)
    {
        ShaderParamParser parser(value);

        // The type found in the text decides both which parse method reads the values and which
        // factory receives them, so the two have to change together.
        switch (parser.param_type())
        {
          case OSLParamTypeColor:
          case OSLParamTypeNormal:
          case OSLParamTypePoint:
          case OSLParamTypeVector:
            {
                float x, y, z;
                // One parse serves the four triple types, and a color alone passes true as the
                // last argument. The inner switch then needs no error case: its default can be
                // nothing but a vector.
                parser.parse_three_values<float>(x, y, z, parser.param_type() == OSLParamTypeColor);

                switch (parser.param_type())
                {
                  case OSLParamTypeColor: return ShaderParam::create_color_param(name, x, y, z);
                  case OSLParamTypeNormal: return ShaderParam::create_normal_param(name, x, y, z);
                  case OSLParamTypePoint: return ShaderParam::create_point_param(name, x, y, z);
                  default: return ShaderParam::create_vector_param(name, x, y, z);
                }
            }

          case OSLParamTypeFloat:
            return ShaderParam::create_float_param(name, parser.parse_one_value<float>());

          case OSLParamTypeInt:
            return ShaderParam::create_int_param(name, parser.parse_one_value<int>());

          case OSLParamTypeMatrix:
            {
                float values[16];
                // The flag is true for the sixteenth value alone, which tells the parser that the
                // matrix ends there.
                for (std::size_t i = 0; i < 16; ++i)
                    values[i] = parser.parse_one_value<float>(i == 15);
                return ShaderParam::create_matrix_param(name, values);
            }

          case OSLParamTypeIntArray:
            {
                std::vector<int> values;
                parser.parse_int_array(values);
                return ShaderParam::create_int_array_param(name, values);
            }

          case OSLParamTypeFloatArray:
            {
                std::vector<float> values;
                parser.parse_float_array(values);
                return ShaderParam::create_float_array_param(name, values);
            }

          case OSLParamTypeColorArray:
          case OSLParamTypeNormalArray:
          case OSLParamTypePointArray:
          case OSLParamTypeVectorArray:
            {
                std::vector<float> values;
                // The elements stay one flat list of floats, the form that all four array
                // factories below take.
                parser.parse_float3_array(values);

                switch (parser.param_type())
                {
                  case OSLParamTypeColorArray: return ShaderParam::create_color_array_param(name, values);
                  case OSLParamTypeNormalArray: return ShaderParam::create_normal_array_param(name, values);
                  case OSLParamTypePointArray: return ShaderParam::create_point_array_param(name, values);
                  default: return ShaderParam::create_vector_array_param(name, values);
                }
            }

          case OSLParamTypeMatrixArray:
            {
                std::vector<float> values;
                parser.parse_matrix_array(values);
                return ShaderParam::create_matrix_array_param(name, values);
            }

          // Any type not listed above ends up as a string parameter, so a type newly added to the
          // parser needs its own case here.
          default:
            return ShaderParam::create_string_param(name, parser.parse_string_value().c_str());
        }
    }

    // The operations of OSL that open files themselves, with the index of the argument
    // that names the file (-1 for none).
    struct FileOperation
    {
        const char*         m_name;
        // Counted from 0 after the operation's own name. dict_find has 1 because its argument 0
        // receives the result.
        int                 m_file_arg;
        const char*         m_action;
        ShaderFileAccess    m_access;
    };

    // An entry can have an action and still ShaderFileAccess::None: the pointcloud operations are
    // reported as reading or writing, but their files are not ones that the renderer opens for
    // OSL.
    const FileOperation FileOperations[] =
    {
        { "fprintf",            0,  "appends to",   ShaderFileAccess::Append },
        { "dict_find",          1,  "reads",        ShaderFileAccess::Read },
        { "dict_next",          -1, nullptr,        ShaderFileAccess::None },
        { "dict_value",         -1, nullptr,        ShaderFileAccess::None },
        { "pointcloud_search",  1,  "reads",        ShaderFileAccess::None },
        { "pointcloud_get",     1,  "reads",        ShaderFileAccess::None },
        { "pointcloud_write",   1,  "writes",       ShaderFileAccess::None }
    };

    const char* const LeadsOutside = "it leads outside the project's folder";

    // A compiled shader takes a few hundred kilobytes at most; what a project's search
    // paths hold beyond that is not read into memory.
    const std::uintmax_t MaxCompiledShaderSize = std::uintmax_t(16) << 20;

    // The end of what OSL's reader of compiled shaders skips from i on: blanks, "#"
    // comments with the end of their line, and backslashes that end a line.
    std::size_t skip_ignored(const std::string& code, std::size_t i)
    {
        while (i < code.size())
        {
            // A bare newline is deliberately not skipped, since is_compiled_shader() has to see
            // where the line ends. A "#" comment that no newline follows is not skipped either,
            // and the scan stops on it.
            const char c = code[i];
            if (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r')
                ++i;
            else if (c == '#' && code.find('\n', i) != std::string::npos)
                i = code.find('\n', i) + 1;
            else if (code.compare(i, 2, "\\\n") == 0)
                i += 2;
            else
                break;
        }

        return i;
    }

    bool is_digit(const char c)
    {
        return c >= '0' && c <= '9';
    }

    std::size_t skip_digits(const std::string& code, std::size_t i)
    {
        while (i < code.size() && is_digit(code[i]))
            ++i;
        return i;
    }

    // The end of OSL's identifier at i, i itself where none begins there.
    std::size_t skip_identifier(const std::string& code, std::size_t i)
    {
        const auto is_letter = [](const char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; };
        if (i == code.size() || !is_letter(code[i]))
            return i;

        while (++i < code.size() && (is_letter(code[i]) || is_digit(code[i]) || code[i] == '.'))
            ;
        return i;
    }

    // The end of OSL's floating-point literal at i (a sign, digits with a dot or an
    // exponent), i itself where none begins there.
    std::size_t skip_float(const std::string& code, const std::size_t i)
    {
        // The sign is stepped over but not counted as a digit. For "1.00", first is 0, the digits
        // end at 1, the dot moves the scan on and end becomes 4, which is the result.
        const std::size_t first = i < code.size() && (code[i] == '+' || code[i] == '-') ? i + 1 : i;
        std::size_t end = skip_digits(code, first);
        const bool dot = end < code.size() && code[end] == '.';
        if (dot)
            end = skip_digits(code, end + 1);
        // Nothing but an optional dot was read, as in "." or "-", so there is no number. Both "1."
        // and ".5" pass, because one side of the dot has a digit.
        if (end == first + (dot ? 1 : 0))
            return i;

        // Equal to end when there is no "e"; the tests below use exponent > end to tell the two
        // cases apart.
        std::size_t exponent = end < code.size() && (code[end] == 'e' || code[end] == 'E') ? end + 1 : end;
        if (exponent > end && exponent < code.size() && (code[exponent] == '+' || code[exponent] == '-'))
            ++exponent;
        const std::size_t exponent_end = skip_digits(code, exponent);
        // An exponent counts only with at least one digit: "1e5" ends at 3, while in "1.0e" the
        // "e" is left unread and the literal ends at 3, after the "0".
        if (exponent > end && exponent_end > exponent)
            return exponent_end;

        // Digits without a dot or a complete exponent are an integer, so "5" gives back i and
        // counts as no float.
        return dot ? end : i;
    }

    // True when the code begins as OSL's reader of compiled shaders reads their first
    // line, an identifier and a floating-point number before the end of the line, with
    // what it skips around them (skip_ignored()): OSL writes "OpenShadingLanguage 1.00".
    // The reader takes the line-beginning words of declarations for no identifier.
    bool is_compiled_shader(const std::string& code)
    {
        // For "OpenShadingLanguage 1.00" and a newline, begin is 0, end is 19, the number runs
        // from 20 to 24, and the character at 24 is the newline that makes the result true.
        const std::size_t begin = skip_ignored(code, 0);
        const std::size_t end = skip_identifier(code, begin);
        if (end == begin)
            return false;

        const char* const Keywords[] = { "local", "temp", "global", "param", "oparam", "const", "code" };
        // Leading blanks leave begin away from the start of the line, and then the keywords are
        // not tested. After a skipped comment line the preceding character is a newline, so they
        // are.
        if (begin == 0 || code[begin - 1] == '\n')
        {
            for (const char* keyword : Keywords)
            {
                // Compares the whole identifier, so "param" is refused while "parameters" is not.
                if (code.compare(begin, end - begin, keyword) == 0)
                    return false;
            }
        }

        const std::size_t number = skip_ignored(code, end);
        const std::size_t number_end = skip_float(code, number);
        if (number_end == number)
            return false;

        // A "#" comment after the number is skipped together with its own newline, so a further
        // newline has to follow it. Code that ends right after the number is refused.
        const std::size_t line_end = skip_ignored(code, number_end);
        return line_end < code.size() && code[line_end] == '\n';
    }

    // True when confined search paths pass over a file of that name that they would
    // find unconfined.
    bool is_passed_over(const SearchPaths& search_paths, const char* name)
    {
        if (!search_paths.is_confined())
            return false;

        // Works on a copy, so that the caller's search paths stay confined. Callers ask this after
        // a confined lookup found nothing, to tell a file that is missing from one that is out of
        // bounds.
        SearchPaths unconfined(search_paths);
        unconfined.set_confined_to_root(false);
        return unconfined.exist(name);
    }

    // The name that OSL keeps a shader under, without the ".oso" that OSL strips.
    std::string osl_shader_name(const std::string& name)
    {
        const std::size_t n = name.size();
        // The length test leaves a name that is just ".oso" as it is, since stripping it would
        // give an empty name. "wood.oso" and "wood" both give "wood", so they share one name in
        // OSL.
        return n > 4 && name.compare(n - 4, 4, ".oso") == 0 ? name.substr(0, n - 4) : name;
    }

    // The whitespace-separated words of a line of OSL code, up to its hints (%...).
    std::vector<std::string> split_code_line(const std::string& line)
    {
        std::vector<std::string> words;
        std::size_t i = 0;
        while (true)
        {
            i = line.find_first_not_of(" \t", i);
            // A "%" ends the words only where a word would begin; inside a word it is kept.
            if (i == std::string::npos || line[i] == '%')
                return words;
            // The last word has no blank after it, so npos is brought down to the line's length.
            const std::size_t end = std::min(line.find_first_of(" \t", i), line.size());
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }

    // The value of a quoted string of OSL code starting at i, without its escapes, and
    // the position after its closing quote.
    std::size_t unquote(const std::string& text, std::size_t i, std::string& value)
    {
        value.clear();
        // Starts by stepping over the opening quote, so i has to point at it.
        for (++i; i < text.size() && text[i] != '"'; ++i)
        {
            if (text[i] == '\\' && i + 1 < text.size())
            {
                const char c = text[++i];
                value += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            }
            else value += text[i];
        }
        // Without a closing quote the result is one past the end of the text. Callers have to take
        // it as a position that may lie beyond the text, not as an index.
        return i + 1;
    }

    // The set answers whether the value was seen and the vector keeps the order of first
    // appearance, which a set alone would lose.
    void add_once(std::vector<std::string>& strings, std::set<std::string>& known, const std::string& value)
    {
        if (known.insert(value).second)
            strings.push_back(value);
    }
}


//
// Shader class implementation.
//

struct Shader::Impl
{
    std::string             m_type;
    std::string             m_shader;
    // Kept apart from the text, so that a layer given an empty source is still a source layer and
    // get_source_code() returns null for compiled layers only.
    bool                    m_has_source;
    std::string             m_source_code;
    // Empty means that no code is there yet. Filled by compile_shader() or read_compiled_shader(),
    // depending on m_has_source.
    std::string             m_compiled_code;
    ShaderParamContainer    m_params;

    // The container receives the shader while the shader's constructor is still running; at this
    // point its Entity base is complete but impl is not yet set.
    explicit Impl(Shader* shader)
      : m_has_source(false)
      , m_params(shader)
    {
    }
};

UniqueID Shader::get_class_uid()
{
    return g_shader_class_uid;
}

Shader::Shader(
    const char*         type,
    const char*         shader,
    const char*         layer,
    const ParamArray&   params)
  : Entity(g_shader_class_uid, params)
  , impl(new Impl(this))
{
    set_name(layer);
    impl->m_type = type;
    impl->m_shader = shader;

    // Comes last because it stores into impl->m_params and reads the entity parameters that the
    // base class was given.
    add_params();
}

Shader::Shader(
    const char*         type,
    const char*         shader,
    const char*         layer,
    const char*         source,
    const ParamArray&   params)
  : Shader(type, shader, layer, params)
{
    // The delegated constructor has already named the layer and parsed its parameters; what
    // remains is to mark it as a source layer.
    impl->m_has_source = true;
    impl->m_source_code = source;
}

Shader::~Shader()
{
    delete impl;
}

// The destructor is private, so owners end a layer through this call. The object has to come from
// new and must not be touched afterwards.
void Shader::release()
{
    delete this;
}

void Shader::add_params()
{
    for (const auto& value : get_parameters().strings())
    {
        // The try block stands inside the loop, so one bad value costs just its own parameter and
        // the remaining ones are still added.
        try
        {
            impl->m_params.insert(parse_shader_param(value.key(), value.value()));
        }
        catch (const ExceptionOSLParamParseError&)
        {
            LOG_ERROR(
                global_logger(),
                "error parsing OSL param value, param = %s, value = %s; will use the default value.",
                value.key(),
                value.value());
        }
    }
}

const char* Shader::get_type() const
{
    return impl->m_type.c_str();
}

const char* Shader::get_shader() const
{
    return impl->m_shader.c_str();
}

const char* Shader::get_layer() const
{
    return get_name();
}

const char* Shader::get_source_code() const
{
    return impl->m_has_source ? impl->m_source_code.c_str() : nullptr;
}

const ShaderParamContainer& Shader::shader_params() const
{
    return impl->m_params;
}

bool Shader::compile_shader(const ShaderCompiler* compiler)
{
    // Passes compiled layers, as read_compiled_shader() passes source layers, so a caller can run
    // both on each layer without asking which kind it is.
    if (!impl->m_compiled_code.empty() || !impl->m_has_source)
        return true;

    if (compiler == nullptr)
    {
        LOG_ERROR(global_logger(), "OSL source shader found but shader compiler is not available.");
        return false;
    }

    // The code goes to a local string first, so a failed compilation leaves m_compiled_code empty
    // and a later call tries again.
    APIString code;
    if (!compiler->compile_buffer(impl->m_source_code.c_str(), code))
        return false;

    impl->m_compiled_code = code.c_str();
    return true;
}

bool find_compiled_shader(
    const SearchPaths&  search_paths,
    const char*         name,
    std::string&        path,
    std::string&        problem,
    std::string*        search_path)
{
    // Cleared first, because a true result with an empty path is how a caller learns that no
    // search path holds the file.
    path.clear();

    const boost::filesystem::path relative_name(name);
    bool climbs = false;
    // Looks at whole components, so "a/../b" is refused while a name such as "a..b" is not.
    for (const boost::filesystem::path& component : relative_name)
        climbs = climbs || component == "..";

    // Checked before the search paths are asked, as a rooted name or one that climbs could reach a
    // file that none of them holds.
    if (relative_name.empty() || relative_name.has_root_path() || climbs)
    {
        problem = "only a name inside the search paths is looked up";
        return false;
    }

    const std::string filename = get_compiled_shader_filename(name);
    APIString qualified_filename, found_in;
    try
    {
        search_paths.qualify(filename.c_str(), &qualified_filename, &found_in);
    }
    catch (const ExceptionPathOutsideRoot&)
    {
        problem = LeadsOutside;
        return false;
    }

    const std::string qualified = qualified_filename.c_str();

    // A name that no path found stays relative without a root: never the working
    // directory's.
    if (!boost::filesystem::path(qualified).is_absolute() || !boost::filesystem::exists(qualified))
    {
        // Not found is an error only when confinement is the cause. Otherwise the result is true
        // with the path still empty, and the missing code is reported by Shader::add().
        if (!is_passed_over(search_paths, filename.c_str()))
            return true;

        problem = LeadsOutside;
        return false;
    }

    if (!boost::filesystem::is_regular_file(qualified))
    {
        problem = "\"" + qualified + "\" is not a regular file";
        return false;
    }

    // Both outputs are written only once the file has passed the checks, so search_path keeps its
    // old value in every other case.
    path = qualified;
    if (search_path != nullptr)
        *search_path = found_in.c_str();
    return true;
}

std::string get_compiled_shader_filename(const char* name)
{
    return osl_shader_name(name) + ".oso";
}

bool read_compiled_shader_file(
    const std::string&  path,
    std::string&        code,
    std::string&        problem)
{
    // Nor a FIFO or a device put in place of the file found.
    std::string open_problem;
    std::FILE* file = open_regular_file(path.c_str(), O_RDONLY, "rb", open_problem);
    if (file == nullptr)
    {
        problem = "\"" + path + "\" cannot be read: " + open_problem;
        return false;
    }

    // OSL keeps the code in memory with all that it declares; a file that grows while
    // it is read is read no further.
    code.clear();
    char buffer[65536];
    std::size_t count;
    // The size is tested before each read, so at most one buffer of 64 KiB goes beyond the limit.
    // A file of exactly 16 MiB, 16777216 bytes, is still accepted; one more byte ends the loop and
    // is refused below.
    while (code.size() <= MaxCompiledShaderSize && (count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        code.append(buffer, count);

    // The error state belongs to the stream, so it has to be read before fclose(). A short read
    // alone would not tell an error from the end of the file.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);

    if (code.size() > MaxCompiledShaderSize)
    {
        problem =
            "\"" + path + "\" is larger than the " + std::to_string(MaxCompiledShaderSize >> 20) +
            " MiB a compiled shader may take";
        return false;
    }

    if (failed)
    {
        problem = "\"" + path + "\" cannot be read";
        return false;
    }

    if (!is_compiled_shader(code))
    {
        problem = "\"" + path + "\" is no compiled shader: it does not begin with a line that OSL reads as a version (\"OpenShadingLanguage 1.00\")";
        return false;
    }

    return true;
}

std::string find_texture_file(
    const SearchPaths&  search_paths,
    const char*         name,
    std::string*        search_path)
{
    APIString qualified, found_in;
    // Throws by itself for a name outside confined search paths; nothing is caught here, so the
    // exception goes to the caller.
    search_paths.qualify(name, &qualified, &found_in);

    const std::string path = get_image_file_path_on_disk(qualified.c_str());

    if (!boost::filesystem::is_regular_file(path))
        throw ExceptionIOError(("no file \"" + path + "\" exists").c_str());

    check_image_file(path);

    // Written after the last check, so a call that throws leaves the caller's string as it was.
    if (search_path != nullptr)
        *search_path = found_in.c_str();

    return path;
}

std::vector<std::string> find_source_strings(const std::string& source)
{
    std::vector<std::string> strings;
    std::set<std::string> known;
    std::string value;

    // Each branch moves i past a whole comment or literal, so a quote inside a comment starts no
    // string, and the slashes in "a//b" start no comment.
    for (std::size_t i = 0; i < source.size(); )
    {
        // Stops at the newline or at the end of the text, not beyond it.
        if (source.compare(i, 2, "//") == 0)
            i = std::min(source.find('\n', i), source.size());
        else if (source.compare(i, 2, "/*") == 0)
            i = std::min(source.find("*/", i + 2), source.size()) + 2;
        else if (source[i] == '"')
        {
            i = unquote(source, i, value);
            add_once(strings, known, value);
        }
        else ++i;
    }

    return strings;
}

std::vector<std::string> find_compiled_strings(const std::string& code)
{
    std::vector<std::string> strings;
    std::set<std::string> known;
    std::string value;

    // Takes the code line by line: end is the newline, or the end of the code for a last line
    // without one, and the next line begins one after it.
    for (std::size_t begin = 0, end = 0; begin < code.size(); begin = end + 1)
    {
        end = std::min(code.find('\n', begin), code.size());
        const std::string line = code.substr(begin, end - begin);

        // "const\tstring\t$const1\t"value"\t\t%read{...}...", "param\tstring[2]\tname\t"a" "b"...".
        const std::size_t kind_end = line.find('\t');
        const std::size_t type_end = line.find('\t', kind_end + 1);
        const std::size_t name_end = line.find('\t', type_end + 1);
        if (name_end == std::string::npos)
            continue;

        const std::string kind = line.substr(0, kind_end);
        const std::string type = line.substr(kind_end + 1, type_end - kind_end - 1);
        // The prefix test accepts arrays with or without a length, such as "string[2]" and
        // "string[]".
        if ((kind != "const" && kind != "param" && kind != "oparam") ||
            (type != "string" && type.compare(0, 7, "string[") != 0))
            continue;

        // Reads quoted values for as long as they follow one another, so an array gives all its
        // defaults. The first thing that is no quote, such as a "%" hint, ends the loop.
        for (std::size_t i = line.find_first_not_of(" \t", name_end);
             i != std::string::npos && line[i] == '"';
             i = line.find_first_not_of(" \t", i))
        {
            i = unquote(line, i, value);
            add_once(strings, known, value);
        }
    }

    return strings;
}

bool find_shader_file(
    const SearchPaths&      search_paths,
    const char*             name,
    const ShaderFileAccess  access,
    std::string&            path,
    std::string&            problem)
{
    namespace bf = boost::filesystem;

    boost::system::error_code ec;
    bf::path candidate;

    // Three ways to a candidate: unconfined names are relative to the working directory, confined
    // reads go through the search paths, and confined writes are joined to the root alone.
    if (!search_paths.is_confined())
        candidate = bf::absolute(name);
    else if (access == ShaderFileAccess::Read)
    {
        try
        {
            candidate = search_paths.qualify(name).c_str();
        }
        catch (const ExceptionPathOutsideRoot&)
        {
            problem = LeadsOutside;
            return false;
        }

        // A missing file is no error in itself, so the name is refused only when lifting the
        // confinement would find a file for it.
        if (!bf::exists(candidate, ec) && is_passed_over(search_paths, name))
        {
            problem = LeadsOutside;
            return false;
        }
    }
    else
    {
        const bf::path relative(name);
        if (relative.empty() || relative.has_root_path())
        {
            problem = "only a name relative to the project's folder is written";
            return false;
        }

        // A ".." in the name is not refused here; whether it leaves the root is decided below,
        // once the path is resolved.
        candidate = bf::path(search_paths.get_root_path().c_str()) / relative;
    }

    // Opened with O_CREAT, such a link would make its target.
    if (bf::is_symlink(bf::symlink_status(candidate, ec)) && !bf::exists(candidate, ec))
    {
        problem = "it is a symbolic link to nothing";
        return false;
    }

    // Resolves links and ".." in the part of the path that exists and keeps the rest, so a file
    // still to be created gets a real path too. Plain canonical() would fail for it.
    const bf::path resolved = bf::weakly_canonical(candidate, ec);
    if (ec)
    {
        problem = ec.message();
        return false;
    }

    if (access == ShaderFileAccess::Append && search_paths.is_confined())
    {
        // The root is resolved as well, because resolved has no links left: a root reached through
        // a link would otherwise never match the files below it.
        const bf::path root = bf::canonical(search_paths.get_root_path().c_str(), ec);
        if (ec || !lies_below(resolved, root))
        {
            problem = LeadsOutside;
            return false;
        }
    }

    if (!is_regular_or_missing(resolved.string().c_str(), problem))
        return false;

    path = resolved.string();
    return true;
}

std::FILE* open_shader_file(
    const std::string&      path,
    const ShaderFileAccess  access,
    std::string&            problem)
{
    // Any access other than Append opens for reading, so a caller has to sort out
    // ShaderFileAccess::None beforehand.
    const bool append = access == ShaderFileAccess::Append;

    // Nor following a link put in place of the file found.
    return
        open_regular_file(
            path.c_str(),
            (append ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY) | O_NOFOLLOW,
            append ? "a" : "r",
            problem);
}

bool Shader::read_compiled_shader(const SearchPaths& search_paths, std::string& problem)
{
    if (impl->m_has_source)
        return true;

    // Cleared before the lookup, so that after a failure, or when the file has gone, the code of
    // an earlier call is not used.
    impl->m_compiled_code.clear();

    std::string path;
    if (!find_compiled_shader(search_paths, get_shader(), path, problem))
    {
        // Puts the layer's shader name in front of the reason that the helper wrote into the same
        // string.
        problem = "names the compiled shader \"" + impl->m_shader + "\": " + problem;
        return false;
    }

    // add() reports a layer without code as OSL would.
    if (path.empty())
        return true;

    std::string code;
    if (!read_compiled_shader_file(path, code, problem))
    {
        problem = "names the compiled shader \"" + impl->m_shader + "\": " + problem;
        return false;
    }

    impl->m_compiled_code = std::move(code);
    return true;
}

std::vector<Shader::FileCall> Shader::find_file_calls() const
{
    // Filled while the lines go by, so an instruction can resolve only the constants declared
    // above it.
    std::unordered_map<std::string, std::string> constants;
    std::vector<FileCall> calls;

    const std::string& code = impl->m_compiled_code;
    for (std::size_t begin = 0, end = 0; begin < code.size(); begin = end + 1)
    {
        end = std::min(code.find('\n', begin), code.size());
        const std::string line = code.substr(begin, end - begin);

        // A constant string: "const string $constN "value" ...".
        if (line.compare(0, 13, "const\tstring\t") == 0)
        {
            const std::size_t name_end = line.find('\t', 13);
            const std::size_t quote = line.find('"', name_end);
            if (name_end != std::string::npos && quote != std::string::npos)
                unquote(line, quote, constants[line.substr(13, name_end - 13)]);
            continue;
        }

        // An instruction: a tab, the operation, its arguments.
        if (line.empty() || line[0] != '\t')
            continue;

        const std::vector<std::string> words = split_code_line(line);
        if (words.empty())
            continue;

        for (const FileOperation& operation : FileOperations)
        {
            if (words[0] != operation.m_name)
                continue;

            FileCall call = { operation.m_name, operation.m_action, std::string(), operation.m_access };
            // The words begin with the operation, so argument k is word k + 1: fprintf's file is
            // words[1] and dict_find's is words[2]. An index of -1 gives 0 and is kept out by the
            // test below.
            const std::size_t arg = static_cast<std::size_t>(operation.m_file_arg) + 1;
            if (operation.m_file_arg >= 0 && arg < words.size())
            {
                const auto constant = constants.find(words[arg]);
                // A name held in a variable is not among the constants, so m_file stays empty
                // while the action and access of the table remain.
                if (constant != constants.end())
                {
                    call.m_file = constant->second;

                    // dict_find() reads a name ending in ".xml" and parses any other as XML text.
                    const std::size_t n = call.m_file.size();
                    if (call.m_operation == "dict_find" && (n < 4 || call.m_file.compare(n - 4, 4, ".xml") != 0))
                    {
                        call.m_action = nullptr;
                        call.m_access = ShaderFileAccess::None;
                    }
                }
            }

            bool known = false;
            // Calls whose names are made at run time have the same empty m_file, so they collapse
            // into one entry per operation.
            for (const FileCall& c : calls)
                known = known || (c.m_operation == call.m_operation && c.m_file == call.m_file);
            if (!known)
                calls.push_back(call);
        }
    }

    return calls;
}

std::uint64_t Shader::get_parameter_storage() const
{
    std::uint64_t total = 0;

    const std::string& code = impl->m_compiled_code;
    for (std::size_t begin = 0, end = 0; begin < code.size(); begin = end + 1)
    {
        end = std::min(code.find('\n', begin), code.size());

        // "param\tTYPE[N]\tname\tdefaults...", "oparam\t..." likewise.
        const std::size_t kind_end = code.find('\t', begin);
        // The search for the tab runs over all the code, so a position at or past end belongs to a
        // later line, or is npos, and this line declares nothing.
        if (kind_end >= end)
            continue;
        const std::string kind = code.substr(begin, kind_end - begin);
        if (kind != "param" && kind != "oparam")
            continue;

        const std::size_t type_end = std::min(code.find('\t', kind_end + 1), end);
        std::string type = code.substr(kind_end + 1, type_end - kind_end - 1);

        std::uint64_t count = 1;
        const std::size_t bracket = type.find('[');
        if (bracket != std::string::npos)
        {
            // "[]" gives no length, so the values are counted: a "float[]" line with its name and
            // three values has four words, which makes count 3 and the size 12 bytes.
            if (type.compare(bracket, 2, "[]") == 0)
            {
                // An array sized by its default: as long as the values the line gives.
                const std::size_t words = split_code_line(code.substr(type_end, end - type_end)).size();
                count = words > 0 ? words - 1 : 0;      // the name, then the values
            }
            else
            {
                count = 0;
                // Stops growing at 2^40, so an absurdly long number can overflow neither this
                // product nor count * size, which is 2^46 at most. For "float[12]", count is 12
                // and the line adds 48 bytes.
                for (std::size_t i = bracket + 1; i < type.size() && type[i] >= '0' && type[i] <= '9'; ++i)
                    count = std::min<std::uint64_t>(count * 10 + (type[i] - '0'), std::uint64_t(1) << 40);
            }
            // Cuts the brackets off, so that the comparisons below see the bare element type.
            type.resize(bracket);
        }

        const std::uint64_t size =
            type.compare(0, 8, "closure ") == 0 || type == "string" ? 8 :
            type == "int" || type == "float" ? 4 :
            type == "color" || type == "point" || type == "vector" || type == "normal" ? 12 :
            64;     // a matrix, or a type this code does not know

        total += count * size;
    }

    return total;
}

bool Shader::add(OSLShadingSystem& shading_system)
{
    // OSL gives parameters to the next shader declared, so they have to come before the Shader()
    // call below.
    for (ShaderParam& param : impl->m_params)
    {
        if (!param.add(shading_system))
            return false;
    }

    // The code is OSL's before the layer names it, so that OSL looks for no file.
    const std::string osl_name = osl_shader_name(get_shader());

    // Does not return here: the test further down sees the same empty code, adds the message that
    // names the layer and returns false.
    if (impl->m_compiled_code.empty())
        LOG_ERROR(global_logger(), "no search path holds the compiled shader \"%s.oso\".", osl_name.c_str());
    else if (!shading_system.LoadMemoryCompiledShader(osl_name, impl->m_compiled_code))
    {
        LOG_ERROR(
            global_logger(),
            "error loading memory compiled shader %s, %s.",
            get_shader(),
            get_layer());
        return false;
    }

    // Every layer is declared as a surface layer, whatever its type text.
    if (impl->m_compiled_code.empty() || !shading_system.Shader("surface", osl_name, get_layer()))
    {
        LOG_ERROR(
            global_logger(),
            "error adding shader \"%s\" for layer \"%s\".",
            get_shader(),
            get_layer());
        return false;
    }

    return true;
}


//
// ShaderConnection class implementation.
//

struct ShaderConnection::Impl
{
    std::string m_src_layer;
    std::string m_src_param;
    std::string m_dst_layer;
    std::string m_dst_param;
};

UniqueID ShaderConnection::get_class_uid()
{
    return g_shader_connection_class_uid;
}

ShaderConnection::ShaderConnection(
    const char*         src_layer,
    const char*         src_param,
    const char*         dst_layer,
    const char*         dst_param)
  : Entity(g_shader_connection_class_uid)
  , impl(new Impl())
{
    impl->m_src_layer = src_layer;
    impl->m_src_param = src_param;
    impl->m_dst_layer = dst_layer;
    impl->m_dst_param = dst_param;

    // With layers "a" and "b" and parameters "out" and "in" the name is "a:out->b:in", so
    // connections that differ in any of the four texts normally get different names.
    set_name(
        (impl->m_src_layer + ":" + impl->m_src_param + "->" +
         impl->m_dst_layer + ":" + impl->m_dst_param).c_str());
}

ShaderConnection::~ShaderConnection()
{
    delete impl;
}

void ShaderConnection::release()
{
    delete this;
}

const char* ShaderConnection::get_src_layer() const
{
    return impl->m_src_layer.c_str();
}

const char* ShaderConnection::get_src_param() const
{
    return impl->m_src_param.c_str();
}

const char* ShaderConnection::get_dst_layer() const
{
    return impl->m_dst_layer.c_str();
}

const char* ShaderConnection::get_dst_param() const
{
    return impl->m_dst_param.c_str();
}

bool ShaderConnection::add(OSLShadingSystem& shading_system)
{
    // Both layers are looked up by name in the group being built, so their Shader::add() calls
    // have to come before this one.
    if (!shading_system.ConnectShaders(
            impl->m_src_layer,
            impl->m_src_param,
            impl->m_dst_layer,
            impl->m_dst_param))
    {
        LOG_ERROR(
            global_logger(),
            "error connecting shaders %s::%s -> %s::%s.",
            impl->m_src_layer.c_str(),
            impl->m_src_param.c_str(),
            impl->m_dst_layer.c_str(),
            impl->m_dst_param.c_str());
        return false;
    }

    return true;
}

}   // namespace renderer
