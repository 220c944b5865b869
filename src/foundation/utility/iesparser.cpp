/*
 * Reads an IES photometric text stream line by line into the parser's members and throws at the
 * first rule that is broken. parse() runs the sections in file order: version, keywords and TILT,
 * tilt data if included, photometric data, angles, candela values. They share one line of
 * lookahead: m_line holds the current trimmed line, not yet consumed, and each section leaves the
 * first line of the next one there. Counts and types read early decide how much the later sections
 * read and what they accept. A parse that throws leaves the members partly updated.
 */
#include "foundation/utility/iesparser.h"

#include "foundation/math/scalar.h"
#include "foundation/utility/string.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <system_error>
#include <typeinfo>

namespace foundation
{

namespace
{
    // The carriage return is included, so lines ending in CR LF lose it in trim_line().
    const char* const WhiteSpace = " \t\n\v\f\r";

    bool is_white_space(const char c)
    {
        // strchr() also finds the terminating null of the list, so a null character in the text
        // has to be excluded by the second test.
        return std::strchr(WhiteSpace, c) != nullptr && c != '\0';
    }

    void trim_line(std::string& text)
    {
        const std::size_t begin = text.find_first_not_of(WhiteSpace);
        if (begin == std::string::npos)
        {
            text.clear();
            return;
        }

        // The tail is cut first, because erasing the front would shift the position in end. For "
        // ab " begin is 2 and end is 3: erase(4) leaves "  ab", then two characters go from the
        // front.
        const std::size_t end = text.find_last_not_of(WhiteSpace);
        text.erase(end + 1);
        text.erase(0, begin);
    }

    // Cuts a line at runs of white space.
    void split_into_tokens(const std::string& text, std::vector<std::string>& tokens)
    {
        tokens.clear();

        std::size_t i = 0;
        while (i < text.size())
        {
            while (i < text.size() && is_white_space(text[i]))
                ++i;

            const std::size_t begin = i;
            while (i < text.size() && !is_white_space(text[i]))
                ++i;

            // White space at the end of the text leaves begin equal to i, which must not add an
            // empty token.
            if (i > begin)
                tokens.emplace_back(text, begin, i - begin);
        }
    }

    // Locale-free conversion of a whole token: an optional sign, then one number of T
    // (for double also the texts of infinity and NaN). Throws boost::bad_lexical_cast.
    template <typename T>
    T to_number(const std::string& token)
    {
        // "+5" is read from its 5, while "+" and "+-5" keep the plus sign and are then refused by
        // from_chars().
        const char* begin = token.data();
        const char* end = begin + token.size();

        // from_chars() takes a minus sign only.
        if (end - begin > 1 && *begin == '+' && begin[1] != '-' && begin[1] != '+')
            ++begin;

        T value;
        const std::from_chars_result result = std::from_chars(begin, end, value);

        // Both tests are needed: "12x" converts without an error but stops at the x, whereas a
        // number too large for T reports an error.
        if (result.ec != std::errc() || result.ptr != end)
            throw boost::bad_lexical_cast(typeid(std::string), typeid(T));

        return value;
    }

    // Lets parse_to_vector() treat its element types alike. Numbers are converted as they are
    // read; strings pass through unchanged, so that the caller can convert each field to a type of
    // its own.
    template <typename T>
    struct TokenConverter
    {
        static T convert(const std::string& token) { return to_number<T>(token); }
    };

    template <>
    struct TokenConverter<std::string>
    {
        static const std::string& convert(const std::string& token) { return token; }
    };

    // False at the first token that is not a double; values keeps the ones before it.
    bool string_to_vector(const std::string& text, std::vector<double>* values)
    {
        values->clear();

        std::vector<std::string> tokens;
        split_into_tokens(text, tokens);

        for (const std::string& token : tokens)
        {
            try
            {
                values->push_back(to_number<double>(token));
            }
            catch (const boost::bad_lexical_cast&)
            {
                return false;
            }
        }

        return true;
    }

    // Conversion of a field whose refusal becomes a parsing error.
    template <typename T>
    bool try_convert(const std::string& token, T& value)
    {
        // to_number() throws before the assignment, so a refused token leaves value as it was.
        try
        {
            value = to_number<T>(token);
            return true;
        }
        catch (const boost::bad_lexical_cast&)
        {
            return false;
        }
    }

    // Uses an absolute tolerance: 1.0e-15 counts as zero, a NaN does not.
    bool is_zero_angle(const double angle)
    {
        return angle == 0.0 || std::abs(angle) < 1.0e-14;
    }

    bool is_angle(const double angle, const double value)
    {
        return feq(angle, value, 1.0e-14);
    }

    // Each comparison is between a C string and a std::string, so it goes by content, not by
    // address, and is case-sensitive.
    bool is_in_list(const char* const* keywords, const std::size_t count, const std::string& keyword)
    {
        return std::find(keywords, keywords + count, keyword) != keywords + count;
    }

    bool is_user_keyword(const std::string& keyword)
    {
        return !keyword.empty() && keyword[0] == '_';
    }

    const char* const Iesna91Keywords[] =
    {
        "TEST", "DATE", "MANUFAC", "LUMCAT", "LUMINAIRE", "LAMPCAT", "LAMP", "BALLAST",
        "BALLASTCAT", "MAINTCAT", "DISTRIBUTION", "FLASHAREA", "COLORCONSTANT", "MORE"
    };

    // BLOCK and ENDBLOCK are listed because the format knows them: accept_keyword() lets them
    // through and process_block_keyword() then refuses them as unsupported, not as a parsing
    // error.
    const char* const Iesna95Keywords[] =
    {
        "TEST", "DATE", "NEARFIELD", "MANUFAC", "LUMCAT", "LUMINAIRE", "LAMPCAT", "LAMP",
        "BALLAST", "BALLASTCAT", "MAINTCAT", "DISTRIBUTION", "FLASHAREA", "COLORCONSTANT",
        "OTHER", "SEARCH", "MORE", "BLOCK", "ENDBLOCK"
    };

    const char* const Iesna02Keywords[] =
    {
        "TEST", "TESTLAB", "TESTDATE", "TESTMETHOD", "NEARFIELD", "MANUFAC", "LUMCAT",
        "LUMINAIRE", "LAMPCAT", "LAMP", "BALLAST", "BALLASTCAT", "MAINTCAT", "DISTRIBUTION",
        "FLASHAREA", "COLORCONSTANT", "LAMPPOSITION", "ISSUEDATE", "OTHER", "SEARCH", "MORE"
    };

    const char* const Iesna91RequiredKeywords[] = { "TEST", "MANUFAC" };

    const char* const TooManyValuesMessage = "Too many values in the line, expected {0}";
}


//
// IESParser::Exception class implementation.
//

IESParser::Exception::Exception(const char* message, const int line)
  : m_line(line)
{
    set_message(format("{0} (line {1})", std::string(message), line).c_str());
}

int IESParser::Exception::line() const
{
    return m_line;
}


//
// IESParser class implementation.
//

const char* const IESParser::KeywordLineRegex = "\\[(\\w*)\\]\\s*(\\S.*)?";
// At least one visible character must follow the equals sign: "TILT = NONE" captures NONE, while
// "TILT=" is not a TILT line at all.
const char* const IESParser::TiltLineRegex = "TILT\\s*=\\s*(\\S.*)";
// Checked for IESNA02 only. IESNA91 has a shorter list of its own, and the other two formats
// require no keyword.
const char* const IESParser::RequiredKeywords[4] = { "TEST", "TESTLAB", "ISSUEDATE", "MANUFAC" };

// The m_ignore settings are not touched by reset(), so they carry over from one parse to the next.
IESParser::IESParser()
  : m_ignore_allowed_keywords(false)
  , m_ignore_required_keywords(false)
  , m_ignore_empty_lines(true)
  , m_ignore_tilt_from_file(false)
  , m_format(IESNA86)
  , m_tilt_specification(TiltNone)
  , m_lamp_to_luminaire_geometry(0)
  , m_number_of_lamps(0)
  , m_lumens_per_lamp(0.0)
  , m_absolute_photometry(false)
  , m_candela_multiplier(0.0)
  , m_number_of_vertical_angles(0)
  , m_number_of_horizontal_angles(0)
  , m_photometric_type(PhotometricTypeC)
  , m_units_type(Feet)
  , m_luminous_opening_width(0.0)
  , m_luminous_opening_length(0.0)
  , m_luminous_opening_height(0.0)
  , m_ballast_factor(0.0)
  , m_ballast_lamp_photometric_factor(0.0)
  , m_input_watts(0.0)
  , m_symmetry(NoSymmetry)
  , m_last_keyword(nullptr)
  , m_line_counter(0)
{
}

// The order of the calls is fixed by the format and by the data: parse_angles() needs the
// photometric type and both counts from parse_photometric_data(), and parse_candela_values() needs
// the same counts.
void IESParser::parse(std::istream& input)
{
    reset(input);
    parse_format_version(input);
    parse_keywords_and_tilt(input);

    // With any other specification the tilt geometry, angles and multipliers are not written, so
    // they describe this input only when it says TiltInclude.
    if (m_tilt_specification == TiltInclude)
        parse_tilt_data(input);

    parse_photometric_data(input);
    parse_angles(input);
    parse_candela_values(input);

    // The last read must have found the end of the input: a final line without a line
    // feed also sets the end-of-file flag, but leaves that line current.
    if (!(input.eof() && input.fail()) || input.bad())
        throw ParsingException("Expected end of file", m_line_counter);
}

// Throws std::out_of_range when the input had no such keyword. A value continued by MORE lines
// comes back as one string with line feeds inside.
const std::string& IESParser::get_keyword_value(const std::string& keyword) const
{
    return m_keywords_dictionary.at(keyword);
}

void IESParser::reset(std::istream& input)
{
    m_line_counter = 0;
    m_line.clear();
    // Makes the first line current, as parse_format_version() expects. Empty input is not reported
    // here: the stream fails and the next check_empty() throws.
    read_trimmed_line(input);
    m_keywords_dictionary.clear();
    // The pointer leads into the dictionary just cleared, so it must not outlive those entries.
    m_last_keyword = nullptr;
}

void IESParser::parse_format_version(std::istream& input)
{
    check_empty(input);

    // The comparison is exact and case-sensitive. A recognized version line is consumed below; any
    // other first line stays current, to be read again as a keyword, TILT or text line.
    if (m_line == "IESNA91")
        m_format = IESNA91;
    else if (m_line == "IESNA:LM-63-1995")
        m_format = IESNA95;
    else if (m_line == "IESNA:LM-63-2002")
        m_format = IESNA02;
    else
    {
        // The line belongs to the keyword section.
        m_format = IESNA86;
        return;
    }

    read_trimmed_line(input);
}

// Runs until the TILT line, which ends the section; input that ends earlier throws in
// check_empty(). Lines that are neither keyword nor TILT lines are skipped in IESNA86 and refused
// in the other formats.
void IESParser::parse_keywords_and_tilt(std::istream& input)
{
    m_last_keyword = nullptr;

    while (true)
    {
        check_empty(input);

        if (is_keyword_line(m_line))
            parse_keyword_line(m_line);
        else if (is_tilt_line(m_line))
        {
            // Only the TILT line shows that no more keywords will follow, so this is the first
            // point where a missing one can be reported.
            if (!m_ignore_required_keywords)
                check_required_keywords();

            parse_tilt_line(m_line);
            read_trimmed_line(input);
            return;
        }
        else if (m_format != IESNA86)
            throw ParsingException("Expected keyword line or TILT line", m_line_counter);

        read_trimmed_line(input);
    }
}

// Expects four lines: geometry, number of entries, angles, multipliers. Unlike the values read
// through parse_to_vector(), the angles must all stand on one line, and so must the multipliers.
void IESParser::parse_tilt_data(std::istream& input)
{
    check_empty(input);

    // The whole line has been compared, so its first character is the only digit: '2' - '0' gives
    // 2.
    if (m_line == "1" || m_line == "2" || m_line == "3")
        m_lamp_to_luminaire_geometry = m_line[0] - '0';
    else throw ParsingException("Wrong lamp-to-luminaire geometry value, expected 1, 2 or 3", m_line_counter);

    read_trimmed_line(input);
    check_empty(input);

    int entry_count;
    if (!try_convert(m_line, entry_count))
        throw ParsingException("Wrong number of tilt entries: expected an integer value", m_line_counter);
    // Tested before the count is cast to std::size_t below, where -1 would become a huge number
    // and be reported as a mismatch.
    if (entry_count < 0)
        throw ParsingException("Wrong number of tilt entries: number of tilt entries must be non-negative", m_line_counter);

    read_trimmed_line(input);
    check_empty(input);

    if (!string_to_vector(m_line, &m_tilt_angles))
        throw ParsingException("Error while parsing tilt angles: value is not a floating point number", m_line_counter);
    if (m_tilt_angles.size() != static_cast<std::size_t>(entry_count))
        throw ParsingException("The specified number of tilt entries does not match the actual number of entries in the line", m_line_counter);

    read_trimmed_line(input);
    check_empty(input);

    if (!string_to_vector(m_line, &m_tilt_multipliers))
        throw ParsingException("Error while parsing tilt multipliers: value is not a floating point number", m_line_counter);
    if (m_tilt_multipliers.size() != static_cast<std::size_t>(entry_count))
        throw ParsingException("The specified number of tilt entries does not match the actual number of tilt multipliers in the line", m_line_counter);

    for (const double multiplier : m_tilt_multipliers)
    {
        if (multiplier < 0.0)
            throw ParsingException("Error while parsing tilt multipliers: value must be non-negative", m_line_counter);
    }

    read_trimmed_line(input);
}

void IESParser::parse_photometric_data(std::istream& input)
{
    // Read as strings because the ten fields differ in type. They may spread over several lines,
    // but the tenth must end its line, since parse_to_vector() refuses surplus tokens.
    const std::vector<std::string> values = parse_to_vector<std::string>(input, 10);

    // Each member is stored before its value is tested; a NaN passes the tests value <= 0.
    if (!try_convert(values[0], m_number_of_lamps) || m_number_of_lamps <= 0)
        throw ParsingException("Number of lamps is expected to be a positive integer number", m_line_counter);

    // Cleared first, because the parser may have read an absolute file before this one.
    m_absolute_photometry = false;
    // Only the exact text -1 selects absolute photometry; "-1.0" is converted as a number and then
    // refused as not positive.
    if (values[1] == "-1")
    {
        m_lumens_per_lamp = -1.0;
        m_absolute_photometry = true;
    }
    else if (!try_convert(values[1], m_lumens_per_lamp) || m_lumens_per_lamp <= 0.0)
        throw ParsingException("Lumens per lamp are expected to be a positive floating point number or -1", m_line_counter);

    if (!try_convert(values[2], m_candela_multiplier) || m_candela_multiplier <= 0.0)
        throw ParsingException("Candela multiplier is expected to be a positive floating point number", m_line_counter);

    // Both angle counts must be at least 1, because parse_angles() calls front() and back() on the
    // vectors read with them.
    if (!try_convert(values[3], m_number_of_vertical_angles) || m_number_of_vertical_angles <= 0)
        throw ParsingException("Number of vertical angles is expected to be a positive integer number", m_line_counter);

    if (!try_convert(values[4], m_number_of_horizontal_angles) || m_number_of_horizontal_angles <= 0)
        throw ParsingException("Number of horizontal angles is expected to be a positive integer number", m_line_counter);

    // The numbers run against the letters: 1 is type C and 3 is type A. The type decides which
    // angle ranges parse_angles() accepts.
    if (values[5] == "1")
        m_photometric_type = PhotometricTypeC;
    else if (values[5] == "2")
        m_photometric_type = PhotometricTypeB;
    else if (values[5] == "3")
        m_photometric_type = PhotometricTypeA;
    else throw ParsingException("Wrong photometric type: expected 1, 2 or 3", m_line_counter);

    if (values[6] == "1")
        m_units_type = Feet;
    else if (values[6] == "2")
        m_units_type = Meters;
    else throw ParsingException("Wrong units type for luminous opening: expected 1 or 2", m_line_counter);

    // The sign of the three opening sizes is not tested, so zero and negative sizes are stored as
    // read.
    if (!try_convert(values[7], m_luminous_opening_width))
        throw ParsingException("Wrong width for luminous opening: expected floating point number", m_line_counter);
    if (!try_convert(values[8], m_luminous_opening_length))
        throw ParsingException("Wrong length for luminous opening: expected floating point number", m_line_counter);
    if (!try_convert(values[9], m_luminous_opening_height))
        throw ParsingException("Wrong height for luminous opening: expected floating point number", m_line_counter);

    check_empty(input);

    // These three values must start on a new line: had they followed the tenth field directly, the
    // call above would have thrown for too many values.
    const std::vector<std::string> ballast = parse_to_vector<std::string>(input, 3);

    if (!try_convert(ballast[0], m_ballast_factor) || m_ballast_factor <= 0.0)
        throw ParsingException("Ballast factor is expected to be a positive floating point number", m_line_counter);
    if (!try_convert(ballast[1], m_ballast_lamp_photometric_factor) || m_ballast_lamp_photometric_factor <= 0.0)
        throw ParsingException("Ballast-lamp photometric factor is expected to be a positive floating point number", m_line_counter);
    if (!try_convert(ballast[2], m_input_watts) || m_input_watts <= 0.0)
        throw ParsingException("Input watts are expected to be a positive floating point number", m_line_counter);
}

void IESParser::parse_angles(std::istream& input)
{
    // Only failed conversions are translated here. A wrong number of values or an early end of the
    // input already leaves parse_to_vector() as a ParsingException.
    try
    {
        m_vertical_angles = parse_to_vector<double>(input, static_cast<std::size_t>(m_number_of_vertical_angles));
    }
    catch (const boost::bad_lexical_cast&)
    {
        throw ParsingException("Error while parsing vertical angles: value is not a floating point number", m_line_counter);
    }

    const double first_vertical = m_vertical_angles.front();
    const double last_vertical = m_vertical_angles.back();

    if (m_photometric_type == PhotometricTypeA || m_photometric_type == PhotometricTypeB)
    {
        if (!is_zero_angle(first_vertical) && !is_angle(first_vertical, -90.0))
            throw ParsingException("With photometric types A and B, first vertical angle must be either -90 or 0 degrees", m_line_counter);
        if (!is_angle(last_vertical, 90.0))
            throw ParsingException("With photometric types A and B, last vertical angle must be 90 degrees", m_line_counter);
    }
    else
    {
        if (!is_zero_angle(first_vertical) && !is_angle(first_vertical, 90.0))
            throw ParsingException("With photometric type C, first vertical angle must be either 0 or 90 degrees", m_line_counter);
        if (!is_angle(last_vertical, 90.0) && !is_angle(last_vertical, 180.0))
            throw ParsingException("With photometric type C, last vertical angle must be either 90 or 180 degrees", m_line_counter);
    }

    // Catches type C input with 90 at both ends, for instance a single angle of 90, which passes
    // the two tests above. At least two vertical angles are therefore needed.
    if (feq(first_vertical, last_vertical, 1.0e-14))
        throw ParsingException("First and last vertical angles must be different", m_line_counter);

    for (std::size_t i = 1; i < m_vertical_angles.size(); ++i)
    {
        // Written as a negated comparison so that a NaN fails too, since each comparison with it
        // is false. Equal neighbours are refused as well.
        if (!(m_vertical_angles[i] > m_vertical_angles[i - 1]))
            throw ParsingException("Vertical angles must be mentioned in increasing order", m_line_counter);
    }

    try
    {
        m_horizontal_angles = parse_to_vector<double>(input, static_cast<std::size_t>(m_number_of_horizontal_angles));
    }
    catch (const boost::bad_lexical_cast&)
    {
        throw ParsingException("Error while parsing horizontal angles: value is not a floating point number", m_line_counter);
    }

    const double first_horizontal = m_horizontal_angles.front();
    const double last_horizontal = m_horizontal_angles.back();

    if (m_photometric_type == PhotometricTypeA || m_photometric_type == PhotometricTypeB)
    {
        // The range shows how much of the distribution is listed: 0 to 90 gives one side, to be
        // mirrored, and -90 to 90 gives both.
        if (is_zero_angle(first_horizontal) && is_angle(last_horizontal, 90.0))
            m_symmetry = BilateralSymmetry;
        else if (is_angle(first_horizontal, -90.0) && is_angle(last_horizontal, 90.0))
            m_symmetry = NoSymmetry;
        else
        {
            throw ParsingException(
                "With photometric types A and B, the first horizontal angle can be only 0 or -90 degrees, "
                "and the last horizontal angle must be 90 degrees",
                m_line_counter);
        }
    }
    else if (is_zero_angle(first_horizontal))
    {
        // The last angle tells which part of the circle is listed and so which symmetry supplies
        // the rest: 0 alone holds all the way round, 0 to 90 is a quarter, 0 to 180 a half, and 0
        // to 360 the full circle.
        if (is_zero_angle(last_horizontal))
            m_symmetry = FullSymmetry;
        else if (is_angle(last_horizontal, 90.0))
            m_symmetry = QuadrantSymmetry;
        else if (is_angle(last_horizontal, 180.0))
            m_symmetry = BilateralSymmetry;
        else if (is_angle(last_horizontal, 360.0))
            m_symmetry = NoSymmetry;
        else throw ParsingException("With photometric type C, the last horizontal angle can be only 0, 90, 180 or 360 degrees", m_line_counter);
    }
    else if (is_angle(first_horizontal, 90.0))
    {
        // Also one half of the circle, but mirrored across the plane through 90 and 270 degrees,
        // hence its own symmetry value.
        if (is_angle(last_horizontal, 270.0))
            m_symmetry = BilateralSymmetry90To270;
        else throw ParsingException("With photometric type C, if the first horizontal angle is 90 degrees, then the last angle can be only 270 degrees", m_line_counter);
    }
    else throw ParsingException("With photometric type C, the first horizontal angle can be only 0 or 90 degrees", m_line_counter);

    // The symmetry was chosen from the two ends alone, so the order is still open: 0, 30, 0 has
    // been taken as FullSymmetry and is refused here, because 0 is not above 30.
    for (std::size_t i = 1; i < m_horizontal_angles.size(); ++i)
    {
        if (!(m_horizontal_angles[i] > m_horizontal_angles[i - 1]))
            throw ParsingException("Horizontal angles must be mentioned in increasing order", m_line_counter);
    }
}

// Builds one row for each horizontal angle, holding one value for each vertical angle: 2
// horizontal and 3 vertical angles give two rows of three. The values are kept as read, without
// the candela multiplier or the ballast factors applied.
void IESParser::parse_candela_values(std::istream& input)
{
    // Rows are appended as they are read, never sized from the counts in the file.
    m_candela_values.clear();

    for (std::int32_t i = 0; i < m_number_of_horizontal_angles; ++i)
    {
        try
        {
            // Each row starts on a new line and may run over several, because each call consumes
            // whole lines.
            m_candela_values.push_back(
                parse_to_vector<double>(input, static_cast<std::size_t>(m_number_of_vertical_angles)));
        }
        catch (const boost::bad_lexical_cast&)
        {
            throw ParsingException("Error while parsing candela values: value is not a floating point number", m_line_counter);
        }
    }
}

// Collects exactly count values, starting with the current line and going over as many lines as it
// takes, then makes the line after them current. Throws boost::bad_lexical_cast for a token that
// is not a T, which the callers asking for numbers turn into a ParsingException.
template <typename T>
std::vector<T> IESParser::parse_to_vector(std::istream& input, const std::size_t count)
{
    // The result grows with the values read: a count announced by a corrupted file
    // never sizes an allocation, and reading ends at the end of the input.
    std::vector<T> result;

    // A count of zero consumes no line; the loop below would refuse the first token it met.
    if (count == 0)
        return result;

    std::vector<std::string> tokens;

    while (true)
    {
        // A trimmed line that is not empty has at least one token, so each pass either adds a
        // value or throws, and the loop ends.
        check_empty(input);
        split_into_tokens(m_line, tokens);

        // Tested before anything from the line is added. The message gives the number still
        // missing, not the total: with 10 wanted and 8 read, a line of 3 tokens reports 2.
        if (result.size() + tokens.size() > count)
            throw ParsingException(format(TooManyValuesMessage, count - result.size()).c_str(), m_line_counter);

        for (const std::string& token : tokens)
            result.push_back(TokenConverter<T>::convert(token));

        // Reading ahead comes before the return. After the last candela row this is the read that
        // fails at the end of the input, which parse() then requires.
        read_trimmed_line(input);

        if (result.size() == count)
            return result;
    }
}

// The template body is visible in this file only, so the element types that other files may use
// are instantiated here.
template std::vector<std::string> IESParser::parse_to_vector<std::string>(std::istream&, const std::size_t);
template std::vector<int> IESParser::parse_to_vector<int>(std::istream&, const std::size_t);
template std::vector<double> IESParser::parse_to_vector<double>(std::istream&, const std::size_t);

void IESParser::read_trimmed_line(std::istream& input)
{
    // The test of the stream ends the loop at the end of the input, where each further read would
    // leave m_line empty again.
    do
    {
        read_line(input);
        trim_line(m_line);
    }
    while (m_ignore_empty_lines && !input.fail() && m_line.empty());
}

void IESParser::read_line(std::istream& input)
{
    // Counts skipped empty lines too, so that the numbers in error messages match the lines of the
    // input.
    ++m_line_counter;
    // std::getline() leaves its string alone when the stream has already failed or reached its
    // end; without the clearing, the previous line would still look current.
    m_line.clear();
    std::getline(input, m_line);
}

void IESParser::check_empty(std::istream& input) const
{
    // Tested first because m_line is empty at the end of the input as well. The second test can
    // fail only when empty lines are not being skipped.
    if (input.fail())
        throw ParsingException("End of file is not expectied", m_line_counter);

    if (m_line.empty())
        throw ParsingException("Empty line is not expected", m_line_counter);
}

void IESParser::parse_keyword_line(const std::string& line)
{
    static const boost::regex regex(KeywordLineRegex);

    boost::smatch match;
    if (!boost::regex_match(line, match, regex))
        throw ParsingException("Keyword is expected", m_line_counter);

    const std::string keyword = match[1].str();
    // The value is optional: "[TEST]" stores an empty string, and "[TEST] ABC 1" stores "ABC 1".
    const std::string value = match[2].matched ? match[2].str() : std::string();

    if (!m_ignore_allowed_keywords)
        accept_keyword(keyword);

    // Runs even when m_ignore_allowed_keywords is set, so a block is never stored as ordinary
    // keywords.
    process_block_keyword(keyword);

    // MORE continues the value of the last stored keyword: "[TEST] a" followed by "[MORE] b" gives
    // TEST the value a, a line feed and b. MORE is not stored itself, so several in a row extend
    // the same value.
    if (keyword == "MORE")
    {
        if (m_last_keyword == nullptr)
            throw ParsingException("Keyword MORE occured before any other keyword", m_line_counter);

        m_last_keyword->append(1, '\n');
        m_last_keyword->append(value);
        return;
    }

    // emplace() does not overwrite, so the first value is still in place when a duplicate throws.
    const auto inserted = m_keywords_dictionary.emplace(keyword, value);
    if (!inserted.second)
        throw ParsingException(format("Keyword {0} is duplicated", keyword).c_str(), m_line_counter);

    // Elements of an unordered map keep their address when the map rehashes.
    m_last_keyword = &inserted.first->second;
}

void IESParser::parse_tilt_line(const std::string& line)
{
    static const boost::regex regex(TiltLineRegex);

    boost::smatch match;
    if (!boost::regex_match(line, match, regex))
        throw ParsingException("TILT line is expected", m_line_counter);

    const std::string value = match[1].str();

    // The comparison is case-sensitive, and any other text counts as a file name. With
    // m_ignore_tilt_from_file set, the name is dropped and parsing goes on without tilt data.
    if (value == "INCLUDE")
        m_tilt_specification = TiltInclude;
    else if (value == "NONE")
        m_tilt_specification = TiltNone;
    else if (m_ignore_tilt_from_file)
        m_tilt_specification = TiltFromFile;
    else throw NotSupportedException("TILT specification from file is not supported", m_line_counter);
}

void IESParser::accept_keyword(const std::string& keyword)
{
    // The pattern for keyword lines also matches "[]", so an empty name can get this far.
    if (keyword.empty())
        throw ParsingException("Keyword is empty", m_line_counter);

    switch (m_format)
    {
      case IESNA91:
        // User keywords begin with an underscore. They are tested before the list to get a message
        // of their own; the two later formats accept them.
        if (is_user_keyword(keyword))
            throw ParsingException("User keywords are not allowed by IESNA LM-63-91 standard", m_line_counter);
        if (!is_keyword_allowed_by_iesna91(keyword))
            throw ParsingException(format("Keyword {0} is not allowed by IESNA LM-63-91 standard", keyword).c_str(), m_line_counter);
        break;

      case IESNA95:
        if (!is_user_keyword(keyword) && !is_keyword_allowed_by_iesna95(keyword))
            throw ParsingException(format("Keyword {0} is not allowed by IESNA LM-63-95 standard", keyword).c_str(), m_line_counter);
        break;

      case IESNA02:
        if (!is_user_keyword(keyword) && !is_keyword_allowed_by_iesna02(keyword))
            throw ParsingException(format("Keyword {0} is not allowed by IESNA LM-63-2002 standard", keyword).c_str(), m_line_counter);
        break;

      // IESNA86 has no list of keywords, so any name that is not empty is accepted.
      default:
        break;
    }
}

void IESParser::process_block_keyword(const std::string& keyword)
{
    if (keyword == "BLOCK" || keyword == "ENDBLOCK")
        throw NotSupportedException("Block keywords are not supported", m_line_counter);
}

void IESParser::check_required_keywords() const
{
    if (m_format == IESNA91)
        check_iesna91_required_keywords();
    else if (m_format == IESNA02)
        check_iesna02_required_keywords();
}

void IESParser::check_iesna91_required_keywords() const
{
    for (const char* keyword : Iesna91RequiredKeywords)
    {
        if (m_keywords_dictionary.count(keyword) == 0)
        {
            throw ParsingException(
                format("Keyword {0}, required by IESNA LM-63-91 standard, was not found", std::string(keyword)).c_str(),
                m_line_counter);
        }
    }
}

void IESParser::check_iesna02_required_keywords() const
{
    for (const char* keyword : RequiredKeywords)
    {
        if (m_keywords_dictionary.count(keyword) == 0)
        {
            throw ParsingException(
                format("Keyword {0}, required by IESNA LM-63-2002 standard, was not found", std::string(keyword)).c_str(),
                m_line_counter);
        }
    }
}

bool IESParser::is_keyword_line(const std::string& line)
{
    // Compiled once, on the first call, and then shared by all parsers; the initialization of a
    // local static is thread-safe.
    static const boost::regex regex(KeywordLineRegex);
    return boost::regex_match(line, regex);
}

bool IESParser::is_tilt_line(const std::string& line)
{
    static const boost::regex regex(TiltLineRegex);
    return boost::regex_match(line, regex);
}

bool IESParser::is_keyword_allowed_by_iesna91(const std::string& keyword)
{
    // The division gives the number of entries only because the list is a true array here; with a
    // pointer it would not.
    return is_in_list(Iesna91Keywords, sizeof(Iesna91Keywords) / sizeof(Iesna91Keywords[0]), keyword);
}

bool IESParser::is_keyword_allowed_by_iesna95(const std::string& keyword)
{
    return is_in_list(Iesna95Keywords, sizeof(Iesna95Keywords) / sizeof(Iesna95Keywords[0]), keyword);
}

bool IESParser::is_keyword_allowed_by_iesna02(const std::string& keyword)
{
    return is_in_list(Iesna02Keywords, sizeof(Iesna02Keywords) / sizeof(Iesna02Keywords[0]), keyword);
}

}   // namespace foundation
