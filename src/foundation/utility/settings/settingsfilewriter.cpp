/*
 * Writes a Dictionary as an indented XML settings file, going through a temporary file that takes
 * the place of the target only at the commit. The recursive function emits one dictionary level
 * per call, while the class method owns the stream, the XML declaration and the root element. I/O
 * exceptions and failed stream calls both end as a false result with a reason.
 */
#include "foundation/utility/settings/settingsfilewriter.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/filereplacement.h"
#include "foundation/utility/indenter.h"
#include "foundation/utility/xmlelement.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstring>
#include <string>

namespace bf = boost::filesystem;

namespace foundation
{

void write_dictionary(const Dictionary& dictionary, std::FILE* file, Indenter& indenter)
{
    for (const auto& entry : dictionary.strings())
    {
        const char* value = entry.value();

        XMLElement element("parameter", file, indenter);
        element.add_attribute("name", entry.key());

        // A value with line feeds is written as text, which keeps them.
        if (std::strchr(value, '\n') != nullptr)
        {
            // An XML parser turns a literal line feed inside an attribute value into a space, so
            // such text has to be element content. The start tag must be out before the text
            // follows it.
            element.write(XMLElement::TextContent);
            std::fputs(escape_xml_text(value).c_str(), file);
        }
        else
        {
            element.add_attribute("value", value);
            element.write(XMLElement::NoContent);
        }
    }

    for (const auto& entry : dictionary.dictionaries())
    {
        XMLElement element("parameters", file, indenter);
        element.add_attribute("name", entry.key());
        element.write(XMLElement::ElementContent);
        write_dictionary(entry.value(), file, indenter);
    }
}

bool SettingsFileWriter::write(const char* filename, const Dictionary& dictionary, std::string* problem)
{
    const auto fail = [problem](const std::string& why)
    {
        if (problem != nullptr)
            *problem = why;
        return false;
    };

    try
    {
        // The previous settings stay until the new ones are written completely.
        FileReplacement replacement(filename);

        std::FILE* file = std::fopen(replacement.get_temporary_path(), "wt");
        if (file == nullptr)
            return fail(std::strerror(errno));

        std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", file);

        {
            // This scope destroys the root element before the stream is checked and closed, so
            // whatever its destructor writes still goes to an open file and counts in the check.
            Indenter indenter(4);
            XMLElement element("settings", file, indenter);
            element.write(XMLElement::ElementContent);
            write_dictionary(dictionary, file, indenter);
        }

        // Both results are taken before either is tested, so the file is closed even after a
        // failed write. Closing flushes the buffer and can be the first call to report a full
        // disk.
        const bool write_failed = std::ferror(file) != 0;
        const bool close_failed = std::fclose(file) != 0;

        if (write_failed || close_failed)
            return fail("i/o error");

        // Must follow the close, when the temporary file is complete; the earlier returns leave
        // without committing.
        replacement.commit();
    }
    catch (const ExceptionIOError& e)
    {
        return fail(e.what());
    }
    catch (const bf::filesystem_error& e)
    {
        return fail(e.code().message());
    }

    return true;
}

}   // namespace foundation
