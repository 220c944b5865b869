#pragma once

#include "foundation/core/exceptions/exception.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

namespace foundation
{

//
// Reader of IESNA LM-63 photometric files (editions 1986, 1991, 1995 and 2002). parse()
// checks the file line by line against the rules of its edition and keeps what it read;
// the first violation throws an IESParser::Exception naming the line, and the members
// keep what the steps before it stored. Containers grow only with the values actually
// read, so no count written in the file sizes an allocation.
//
// The steps and the parse state are public so that each step can be driven on its own.
// A parser is used by one thread at a time; several parsers may run concurrently.
//

class IESParser
{
  public:
    class Exception
      : public foundation::Exception
    {
      public:
        // The text is "<message> (line <line>)".
        Exception(const char* message, const int line);

        virtual int line() const;

      private:
        int m_line;
    };

    // Input that breaks the format or the rules of its edition.
    class ParsingException
      : public Exception
    {
      public:
        using Exception::Exception;
    };

    // Input that the format allows but this reader does not handle.
    class NotSupportedException
      : public Exception
    {
      public:
        using Exception::Exception;
    };

    enum Format : std::int32_t
    {
        IESNA86 = 1,
        IESNA91 = 2,
        IESNA95 = 3,
        IESNA02 = 4
    };

    enum PhotometricType : std::int32_t
    {
        PhotometricTypeC = 1,
        PhotometricTypeB = 2,
        PhotometricTypeA = 3
    };

    enum SymmetryType : std::int32_t
    {
        NoSymmetry = 0,
        BilateralSymmetry = 1,
        BilateralSymmetry90To270 = 2,
        QuadrantSymmetry = 3,
        FullSymmetry = 4
    };

    enum UnitsType : std::int32_t
    {
        Feet = 0,
        Meters = 1
    };

    enum TiltSpecification : std::int32_t
    {
        TiltInclude = 0,
        TiltFromFile = 1,
        TiltNone = 2
    };

    // Perl-syntax patterns, each matched against a whole trimmed line.
    static const char* const KeywordLineRegex;
    static const char* const TiltLineRegex;

    // Keywords that the 2002 edition requires, in the order they are checked.
    static const char* const RequiredKeywords[4];

    // Options.
    bool                                            m_ignore_allowed_keywords;
    bool                                            m_ignore_required_keywords;
    bool                                            m_ignore_empty_lines;
    bool                                            m_ignore_tilt_from_file;

    Format                                          m_format;
    TiltSpecification                               m_tilt_specification;

    // Tilt data.
    std::int32_t                                    m_lamp_to_luminaire_geometry;
    std::vector<double>                             m_tilt_angles;
    std::vector<double>                             m_tilt_multipliers;

    // Photometric data.
    std::int32_t                                    m_number_of_lamps;
    double                                          m_lumens_per_lamp;
    bool                                            m_absolute_photometry;
    double                                          m_candela_multiplier;
    std::int32_t                                    m_number_of_vertical_angles;
    std::int32_t                                    m_number_of_horizontal_angles;
    PhotometricType                                 m_photometric_type;
    UnitsType                                       m_units_type;
    double                                          m_luminous_opening_width;
    double                                          m_luminous_opening_length;
    double                                          m_luminous_opening_height;
    double                                          m_ballast_factor;
    double                                          m_ballast_lamp_photometric_factor;
    double                                          m_input_watts;
    SymmetryType                                    m_symmetry;
    std::vector<double>                             m_vertical_angles;
    std::vector<double>                             m_horizontal_angles;
    std::vector<std::vector<double>>                m_candela_values;   // one row per horizontal angle

    // Keyword (without brackets) to value; m_last_keyword is the value a MORE line continues.
    std::unordered_map<std::string, std::string>    m_keywords_dictionary;
    std::string*                                    m_last_keyword;

    // Line state.
    std::int32_t                                    m_line_counter;
    std::string                                     m_line;

    IESParser();

    // Reads a whole file. Throws ParsingException or NotSupportedException.
    void parse(std::istream& input);

    PhotometricType get_photometric_type() const { return m_photometric_type; }
    SymmetryType get_symmetry() const { return m_symmetry; }
    Format get_format() const { return m_format; }
    UnitsType get_units_type() const { return m_units_type; }
    double get_input_watts() const { return m_input_watts; }
    double get_candela_multiplier() const { return m_candela_multiplier; }
    const std::vector<double>& get_vertical_angles() const { return m_vertical_angles; }
    std::int32_t get_number_of_horizontal_angles() const { return m_number_of_horizontal_angles; }
    const std::vector<double>& get_horizontal_angles() const { return m_horizontal_angles; }
    const std::vector<std::vector<double>>& get_candela_values() const { return m_candela_values; }

    // Throws std::out_of_range for a keyword that the file does not hold.
    const std::string& get_keyword_value(const std::string& keyword) const;

    // Steps of parse(); each starts at the current line and leaves current the first
    // line after its section.
    void reset(std::istream& input);
    void parse_format_version(std::istream& input);
    void parse_keywords_and_tilt(std::istream& input);
    void parse_tilt_data(std::istream& input);
    void parse_photometric_data(std::istream& input);
    void parse_angles(std::istream& input);
    void parse_candela_values(std::istream& input);

    // Exactly count white-space separated values of T (std::string, int or double), read
    // from the current line on, over as many whole lines as they take. A token that does
    // not convert throws boost::bad_lexical_cast.
    template <typename T>
    std::vector<T> parse_to_vector(std::istream& input, const std::size_t count);

    // Line reading.
    void read_trimmed_line(std::istream& input);
    void read_line(std::istream& input);
    void check_empty(std::istream& input) const;

    // Keyword section.
    void parse_keyword_line(const std::string& line);
    void parse_tilt_line(const std::string& line);
    void accept_keyword(const std::string& keyword);
    void process_block_keyword(const std::string& keyword);
    void check_required_keywords() const;
    void check_iesna91_required_keywords() const;
    void check_iesna02_required_keywords() const;

    static bool is_keyword_line(const std::string& line);
    static bool is_tilt_line(const std::string& line);
    static bool is_keyword_allowed_by_iesna91(const std::string& keyword);
    static bool is_keyword_allowed_by_iesna95(const std::string& keyword);
    static bool is_keyword_allowed_by_iesna02(const std::string& keyword);
};

extern template std::vector<std::string> IESParser::parse_to_vector<std::string>(std::istream&, const std::size_t);
extern template std::vector<int> IESParser::parse_to_vector<int>(std::istream&, const std::size_t);
extern template std::vector<double> IESParser::parse_to_vector<double>(std::istream&, const std::size_t);

}   // namespace foundation
