#pragma once

namespace foundation { class Dictionary; }
namespace foundation { class Logger; }

namespace foundation
{

// Reads settings files (see SettingsFileWriter), validated against a schema.
class SettingsFileReader
{
  public:
    // Parse problems are reported to this logger.
    explicit SettingsFileReader(Logger& logger);

    // Adds the file's entries to the dictionary, replacing those of the same keys.
    // False, leaving the dictionary untouched, when the file does not parse,
    // does not validate against the schema or draws any warning; every such
    // problem is logged with the file name.
    bool read(
        const char*     settings_filename,
        const char*     schema_filename,
        Dictionary&     dictionary);

  private:
    Logger& m_logger;
};

}   // namespace foundation
