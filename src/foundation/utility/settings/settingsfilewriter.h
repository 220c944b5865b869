#pragma once

#include <cstdio>
#include <string>

namespace foundation { class Dictionary; }
namespace foundation { class Indenter; }

namespace foundation
{

//
// Settings files hold a Dictionary as XML:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <settings>
//       <parameter name="x" value="42" />
//       <parameter name="text">a value with
//   line feeds</parameter>
//       <parameters name="sub">
//           <parameter name="a" value="aa" />
//       </parameters>
//   </settings>
//
// Values come first, then sub-dictionaries, each in ascending key order;
// indentation is four spaces per level.
//

class SettingsFileWriter
{
  public:
    // False, with the reason in problem unless it is null, when the file cannot be
    // created or written, or when what exists at the path is not a regular file; an
    // existing file is then left as it was.
    bool write(const char* filename, const Dictionary& dictionary, std::string* problem = nullptr);
};

// Writes the entries of one dictionary level as parameter and parameters
// elements, at the indenter's level.
void write_dictionary(const Dictionary& dictionary, std::FILE* file, Indenter& indenter);

}   // namespace foundation
