/*
 * Parses OBJ text and streams it to an IMeshBuilder. OBJParser pulls one line at a time from
 * OBJMeshFileLexer and dispatches on its keyword. Positions, normals and texture coordinates pile
 * up in file-wide arrays; faces resolve their indices against these, and an element is pushed to
 * the builder when the current mesh first uses it. A mesh begins lazily, at a valid face or a
 * usemtl, and ends when the object name changes or the file ends. Syntax errors throw with the
 * line number, by which time the builder may already hold part of the file.
 */
#include "foundation/mesh/objmeshfilereader.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/mesh/imeshbuilder.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/string.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace foundation
{

OBJMeshFileReader::ExceptionParseError::ExceptionParseError(const std::size_t line, const char* detail)
  : ExceptionParseError(line, "parse error", detail)
{
}

OBJMeshFileReader::ExceptionParseError::ExceptionParseError(
    const std::size_t   line,
    const char*         kind,
    const char*         detail)
  : m_line(line)
{
    char message[MessageCapacity];
    std::snprintf(message, sizeof(message), "%s on line %zu: %s", kind, line, detail);
    set_message(message);
}

OBJMeshFileReader::ExceptionInvalidFaceDef::ExceptionInvalidFaceDef(const std::size_t line, const char* detail)
  : ExceptionParseError(line, "invalid face definition", detail)
{
}

namespace
{
    // The format attribute makes the compiler check callers' arguments against the format string;
    // 2 and 3 are the places of the format and of the first variadic argument, counted from 1.
    [[noreturn]] __attribute__((format(printf, 2, 3)))
    void throw_parse_error(const std::size_t line, const char* format, ...)
    {
        char detail[256];

        va_list args;
        va_start(args, format);
        std::vsnprintf(detail, sizeof(detail), format, args);
        va_end(args);

        throw OBJMeshFileReader::ExceptionParseError(line, detail);
    }
}

//
// Line lexer built for large files: bytes go straight from the file buffer into
// one line buffer, which grows so that a line of up to MaxLineLength is read whole;
// tokens and numbers are parsed in place, without the locale.
//

class OBJMeshFileLexer
{
  public:
    enum ParsingMode { FastParsing = 0, PreciseParsing = 1 };

    // A failed open does not throw here: the caller must ask is_open() before the first
    // read_line(). The line buffer starts non-empty, so even an empty line has room for its
    // terminating zero.
    OBJMeshFileLexer(const std::string& filename, const ParsingMode mode)
      : m_parsing_mode(mode)
      , m_file(filename.c_str(), BufferedFile::Text, BufferedFile::Read)
      , m_eof(false)
      , m_line_number(0)
      , m_line(4096, '\0')
      , m_line_length(0)
      , m_index(0)
    {
        // The blanks of the C locale, whatever the process locale is.
        std::fill(m_is_space, m_is_space + 256, false);
        for (const unsigned char c : { ' ', '\t', '\n', '\v', '\f', '\r' })
            m_is_space[c] = true;
    }

    bool is_open() const
    {
        return m_file.is_open();
    }

    const std::string& get_open_problem() const
    {
        return m_file.get_open_problem();
    }

    std::size_t get_line_number() const
    {
        return m_line_number;
    }

    // Becomes true when a read finds no more data, which for a last line without a newline happens
    // while that line is being read. The line is then still to be parsed, so test is_eol() as
    // well.
    bool is_eof() const
    {
        return m_eof;
    }

    bool is_eol() const
    {
        return m_index == m_line_length;
    }

    bool is_space(const char c) const
    {
        // Without the cast, a byte above 127 would give a negative index where char is signed:
        // 0xE9 would become -23.
        return m_is_space[static_cast<unsigned char>(c)];
    }

    // The line's end, a blank or a comment ends a token.
    bool is_token_end(const char* p) const
    {
        // The end is told by position rather than by the terminating zero, since a line may hold
        // zero bytes of its own. This test comes first, before the byte is looked at.
        return p == m_line.data() + m_line_length || is_space(*p) || *p == '#';
    }

    bool at_token_end() const
    {
        return is_token_end(position());
    }

    const char* position() const
    {
        return m_line.data() + m_index;
    }

    // The current byte; the terminating zero at the line's end.
    char peek() const
    {
        return m_line[m_index];
    }

    // Has no bounds check: call it only when peek() has shown a real byte, as the callers do with
    // '/'.
    void skip()
    {
        ++m_index;
    }

    // Meant for the first line, straight after read_line(); otherwise the mark would become part
    // of the first keyword.
    void skip_byte_order_mark()
    {
        if (m_line_length >= 3 && std::memcmp(m_line.data(), "\xEF\xBB\xBF", 3) == 0)
            m_index = 3;
    }

    // Loads the next line without its newline, over as many buffer fills as it takes, and
    // invalidates tokens taken from the previous one. Once the end of the file is reached, further
    // calls give empty lines and leave the line number alone.
    void read_line()
    {
        m_line_length = 0;
        m_index = 0;

        if (!m_eof)
        {
            ++m_line_number;

            while (true)
            {
                const std::size_t begin = m_file.get_buffer_index();
                const std::size_t end = m_file.get_buffer_end();

                if (begin == end)
                {
                    if (m_file.fill_buffer() == 0)
                    {
                        // Otherwise a file that cannot be read would read as an empty one.
                        const std::string problem = m_file.get_read_problem();
                        if (!problem.empty())
                            throw ExceptionIOError(("the file cannot be read: " + problem).c_str());

                        m_eof = true;
                        break;
                    }
                    continue;
                }

                const char* data = reinterpret_cast<const char*>(m_file.get_buffer()) + begin;
                const std::size_t available = end - begin;
                const char* newline = static_cast<const char*>(std::memchr(data, '\n', available));
                const std::size_t count = newline ? static_cast<std::size_t>(newline - data) : available;

                append_to_line(data, count);
                // The newline is consumed but not stored: "v 1\n" appends 3 bytes and consumes 4.
                // A '\r' before it stays in the line, where it counts as a blank.
                m_file.consume(newline ? count + 1 : count);

                if (newline)
                    break;
            }
        }

        // append_to_line() keeps a spare byte beyond the line, so this index is valid even for the
        // longest line.
        m_line[m_line_length] = '\0';
    }

    // Steps over blanks; a '#' ends the line. Never leaves the current line.
    void eat_blanks()
    {
        while (m_index < m_line_length)
        {
            const char c = m_line[m_index];

            if (c == '#')
            {
                // Going to the end makes is_eol() true, so callers need no separate case for
                // comments.
                m_index = m_line_length;
                return;
            }

            if (!is_space(c))
                return;

            ++m_index;
        }
    }

    // Requires the statement to have used up its line. Callers eat blanks first, so a trailing
    // comment passes, whereas "vn 0 0 1 5" is refused at "5".
    void accept_newline()
    {
        if (!is_eol())
            throw_error("unexpected", position());

        read_line();
    }

    // The longest run of non-blank bytes at the position, which must hold one.
    void accept_string(const char*& token, std::size_t& length)
    {
        assert(!is_eol() && !is_space(m_line[m_index]));

        const std::size_t begin = m_index;

        // A '#' inside the run is kept: "wood#2" is one token, while "wood #2" gives "wood",
        // because eat_blanks() then meets the '#' first.
        while (m_index < m_line_length && !is_space(m_line[m_index]))
            ++m_index;

        // Points into the line buffer without a terminator of its own; use it with the length, and
        // only until the next read_line().
        token = &m_line[begin];
        length = m_index - begin;
    }

    // The blank-separated tokens of the rest of the line, joined by single blanks.
    void accept_compound_identifier(std::string& identifier)
    {
        identifier.clear();

        while (true)
        {
            eat_blanks();

            if (is_eol())
                break;

            const char* token;
            std::size_t length;
            accept_string(token, length);

            if (!identifier.empty())
                identifier += ' ';

            identifier.append(token, length);
        }
    }

    // A real that ends at a blank, a comment or the line's end; 0 at the line's end.
    // Both modes read the same decimal forms and refuse the same malformed ones:
    // at least one digit before the exponent, none of infinity, NaN or hexadecimal,
    // and an exponent marker only with digits.
    double accept_double()
    {
        if (is_eol())
            return 0.0;

        const char* begin = position();
        const char* mantissa = begin + (*begin == '+' || *begin == '-' ? 1 : 0);

        // Looking one byte ahead stays inside the buffer thanks to the terminating zero. The check
        // precedes both converters, so "inf", "nan", "-" and "." are refused in either mode.
        if (!is_digit(*mantissa) && !(*mantissa == '.' && is_digit(mantissa[1])))
            throw_error("malformed number", begin);

        const char* end;
        double value;

        if (m_parsing_mode == PreciseParsing)
            value = parse_precise(begin, end);
        else
        {
            value = fast_strtod(begin, &end);

            // fast_strtod consumes an exponent marker and its sign without digits.
            const char last = end[-1];
            // Moving the end back to the start sends "1e" and "1e+" to the error below; the
            // precise mode gets there by leaving the 'e' unread.
            if (last == 'e' || last == 'E' || last == '+' || last == '-')
                end = begin;
        }

        // The number must fill its token: "1.5abc" stops at the 'a' and is refused.
        if (end == begin || !is_token_end(end))
            throw_error("malformed number", begin);

        // In precise mode "1e999" comes back from parse_precise() as infinity and is refused here,
        // while "1e-999" passes as zero.
        if (std::isinf(value))
            throw_error("number out of range", begin);

        m_index += static_cast<std::size_t>(end - begin);
        return value;
    }

    // Decimal digits after an optional sign; saturates outside the 64-bit range.
    std::int64_t accept_integer()
    {
        const char* begin = position();
        // std::from_chars takes no plus sign, so one is stepped over, but only before a digit:
        // "+-3" keeps its '+' and is reported as malformed.
        const char* first = begin[0] == '+' && is_digit(begin[1]) ? begin + 1 : begin;

        std::int64_t value;
        const auto result = std::from_chars(first, m_line.data() + m_line_length, value);

        if (result.ec == std::errc::invalid_argument)
            throw_error("malformed index", begin);

        if (result.ec == std::errc::result_out_of_range)
        {
            // std::from_chars leaves the value unset here, though its pointer is past all the
            // digits. The saturated value exceeds the number of elements read, so accept_index()
            // reports an index out of range rather than a malformed one.
            value = *first == '-'
                ? std::numeric_limits<std::int64_t>::min()
                : std::numeric_limits<std::int64_t>::max();
        }

        m_index += static_cast<std::size_t>(result.ptr - begin);
        return value;
    }

    // The description, then the token at the given position in quotes, cut for messages.
    [[noreturn]] void throw_error(const char* description, const char* token) const
    {
        const char* end = token;
        while (!is_token_end(end) && end - token < 48)
            ++end;

        // The precision is needed because the token is not terminated; it runs on into the rest of
        // the line.
        throw_parse_error(m_line_number, "%s \"%.*s\"", description, static_cast<int>(end - token), token);
    }

  private:
    const ParsingMode   m_parsing_mode;
    bool                m_is_space[256];
    BufferedFile        m_file;
    bool                m_eof;
    std::size_t         m_line_number;
    std::string         m_line;             // always one byte longer than the line
    // Between calls, m_index <= m_line_length < m_line.size() holds; peek() and the look-ahead in
    // the number parsers rely on it.
    std::size_t         m_line_length;
    std::size_t         m_index;

    static bool is_digit(const char c)
    {
        return c >= '0' && c <= '9';
    }

    void append_to_line(const char* data, const std::size_t count)
    {
        const std::size_t length = m_line_length + count;
        if (length > OBJMeshFileReader::MaxLineLength)
        {
            throw_parse_error(
                m_line_number,
                "the line is longer than %zu MiB, the most that an OBJ line may hold",
                OBJMeshFileReader::MaxLineLength / (1024 * 1024));
        }

        // Doubling keeps the total copying proportional to the line's length: a line that reaches
        // 5000 bytes resizes the buffer to 10002. The cap still leaves room for the terminating
        // zero, because the length was checked against the limit above.
        if (length + 1 > m_line.size())
            m_line.resize(std::min(2 * (length + 1), OBJMeshFileReader::MaxLineLength + 1));

        std::memcpy(&m_line[m_line_length], data, count);
        m_line_length += count;
    }

    // Correctly rounded; overflow gives infinity and underflow zero. An exponent
    // marker without digits is left unconsumed.
    double parse_precise(const char* begin, const char*& end) const
    {
        // std::from_chars takes no plus sign.
        const char* first = *begin == '+' ? begin + 1 : begin;

        // Set by std::from_chars unless it fails. Since accept_double() has already made sure of a
        // digit, out of range is the one failure left to handle.
        double value;
        const auto result = std::from_chars(first, m_line.data() + m_line_length, value);
        end = result.ptr;

        if (result.ec == std::errc::result_out_of_range)
        {
            // The value is left alone; tell overflow from underflow by an estimate,
            // which is above 1e300 or below 1e-300 in magnitude.
            const double estimate = fast_strtod(begin);
            // Underflow keeps its sign, so "-1e-999" gives -0.0. Overflow gives positive infinity
            // whatever the sign, which is enough, as accept_double() refuses both infinities.
            value = std::abs(estimate) >= 1.0
                ? std::numeric_limits<double>::infinity()
                : std::copysign(0.0, estimate);
        }

        return value;
    }
};

namespace
{
    // Marks a table entry that has no builder index yet, so a builder must not return this value
    // as an index.
    const std::size_t Undefined = ~std::size_t(0);

    // File-wide element index to the index the builder gave the element in the
    // current mesh. Only the entries the mesh set are reset when it ends, so that
    // many small meshes over a large file cost no more than one large mesh.
    class RemapTable
    {
      public:
        template <typename Element, typename Push>
        std::size_t remap(
            const std::size_t               index,
            const std::vector<Element>&     elements,
            Push                            push)
        {
            // Every index is below the count of elements read so far.
            if (m_table.size() <= index)
                m_table.resize(elements.size(), Undefined);

            if (m_table[index] == Undefined)
            {
                // If file element 7 is the first one the mesh uses, the builder might return 0;
                // the next use of 7 then returns 0 from the table without a push, so corners share
                // the element.
                m_table[index] = push(elements[index]);
                m_set.push_back(index);
            }

            return m_table[index];
        }

        void clear()
        {
            // The table keeps its size, so the next mesh needs no new fill of the whole of it.
            for (const std::size_t index : m_set)
                m_table[index] = Undefined;

            m_set.clear();
        }

      private:
        std::vector<std::size_t> m_table;
        std::vector<std::size_t> m_set;
    };

    // State of a single parse. The element arrays last for the whole file, because OBJ indices
    // count across objects, while the remap tables, the material map and the current slot belong
    // to one mesh.
    class OBJParser
    {
      public:
        OBJParser(
            const std::string&  filename,
            const int           options,
            IMeshBuilder&       builder)
          : m_options(options)
          , m_builder(builder)
          , m_lexer(
                filename,
                (options & OBJMeshFileReader::FastNumberParsing) != 0
                    ? OBJMeshFileLexer::FastParsing
                    : OBJMeshFileLexer::PreciseParsing)
          , m_mesh_begun(false)
          , m_material_slot(0)
        {
        }

        void parse()
        {
            if (!m_lexer.is_open())
                throw ExceptionIOError(m_lexer.get_open_problem().c_str());

            m_lexer.read_line();
            m_lexer.skip_byte_order_mark();
            m_lexer.eat_blanks();

            // Both tests are needed: a last line without a newline arrives with is_eof() already
            // true, and stopping on that alone would drop its statement.
            while (!(m_lexer.is_eof() && m_lexer.is_eol()))
            {
                if (m_lexer.is_eol())
                    m_lexer.accept_newline();
                else
                {
                    const char* keyword;
                    std::size_t length;
                    // The keyword points into the line buffer; it is still valid for the zero byte
                    // check below because parse_statement() does not read a new line.
                    m_lexer.accept_string(keyword, length);

                    if (parse_statement(keyword, length))
                    {
                        m_lexer.eat_blanks();
                        m_lexer.accept_newline();
                    }
                    else
                    {
                        // Text never holds a zero byte: UTF-16 or binary data would
                        // otherwise read as unknown statements and give no mesh.
                        if (std::memchr(keyword, '\0', length) != nullptr)
                        {
                            throw_parse_error(
                                m_lexer.get_line_number(),
                                "zero byte in the text: the file is not ASCII or UTF-8 text "
                                "(UTF-16 is not supported)");
                        }

                        m_lexer.read_line();   // statements we do not use
                    }
                }

                m_lexer.eat_blanks();
            }

            // Ends the last mesh, which no change of name has closed. A file with neither a valid
            // face nor a usemtl gets here without a mesh, and the builder receives no call.
            if (m_mesh_begun)
                m_builder.end_mesh();
        }

      private:
        const int           m_options;
        IMeshBuilder&       m_builder;
        OBJMeshFileLexer    m_lexer;

        bool                                m_mesh_begun;
        // Empty until an "o" or "g" statement names something, so faces before the first one go
        // into a mesh with an empty name.
        std::string                         m_object_name;
        std::map<std::string, std::size_t>  m_materials;
        std::size_t                         m_material_slot;

        std::vector<Vector3d>           m_positions;
        std::vector<Vector2d>           m_tex_coords;
        std::vector<Vector3d>           m_normals;

        RemapTable                      m_position_remap;
        RemapTable                      m_tex_coord_remap;
        RemapTable                      m_normal_remap;

        // Reused from face to face to spare allocations. They hold zero-based file-wide indices
        // until insert_face_into_mesh() overwrites them with the builder's indices.
        std::vector<std::size_t>        m_face_positions;
        std::vector<std::size_t>        m_face_tex_coords;
        std::vector<std::size_t>        m_face_normals;

        std::string                     m_identifier;

        // False for keywords whose line is skipped unchecked.
        bool parse_statement(const char* keyword, const std::size_t length)
        {
            // The keyword is not terminated, so its length is tested before its bytes are
            // compared.
            if (length == 1)
            {
                switch (keyword[0])
                {
                  case 'v': parse_v(); return true;
                  case 'f': parse_f(); return true;
                  case 'o':
                  case 'g': parse_o(); return true;
                  default: return false;
                }
            }

            if (length == 2 && keyword[0] == 'v')
            {
                if (keyword[1] == 'n') { parse_vn(); return true; }
                if (keyword[1] == 't') { parse_vt(); return true; }
                return false;
            }

            if (length == 6 && std::memcmp(keyword, "usemtl", 6) == 0)
            {
                parse_usemtl();
                return true;
            }

            return false;
        }

        double accept_double()
        {
            m_lexer.eat_blanks();
            return m_lexer.accept_double();
        }

        // x y z, x y z w (w dropped) or x y z r g b (the colour is ignored).
        void parse_v()
        {
            double values[6];
            std::size_t count = 0;

            while (true)
            {
                m_lexer.eat_blanks();

                // At least three values are taken, and missing ones read as 0: "v 1 2" gives (1,
                // 2, 0). After six the loop stops, leaving a seventh on the line for
                // accept_newline() to refuse.
                if (count >= 3 && (count == 6 || m_lexer.is_eol()))
                    break;

                values[count++] = m_lexer.accept_double();
            }

            if (count == 5)
                throw_parse_error(m_lexer.get_line_number(), "vertex of 5 values (3, 4 or 6 expected)");

            m_positions.emplace_back(values[0], values[1], values[2]);
        }

        void parse_vn()
        {
            const double x = accept_double();
            const double y = accept_double();
            const double z = accept_double();

            m_normals.emplace_back(x, y, z);
        }

        void parse_vt()
        {
            const double u = accept_double();
            const double v = accept_double();

            // An optional w is dropped.
            m_lexer.eat_blanks();
            // The value is dropped but still parsed, so a malformed w is an error, as is anything
            // after it.
            if (!m_lexer.is_eol())
                m_lexer.accept_double();

            m_tex_coords.emplace_back(u, v);
        }

        void parse_o()
        {
            m_lexer.accept_compound_identifier(m_identifier);

            // Repeating the current name continues the mesh: "o a" followed by "g a" splits
            // nothing. Coming back to a name after another one starts a new mesh of the same name.
            if (m_identifier == m_object_name)
                return;

            if (m_mesh_begun)
            {
                m_builder.end_mesh();
                // The next mesh is left to the first face or usemtl under the new name, so a name
                // followed by neither gives no mesh.
                m_mesh_begun = false;
            }

            // The builder's indices are per mesh; entries left over would make the next mesh's
            // faces refer to elements of the one just ended.
            m_position_remap.clear();
            m_tex_coord_remap.clear();
            m_normal_remap.clear();

            m_object_name = m_identifier;
        }

        void parse_usemtl()
        {
            // Must come before the lookup: a slot can only be pushed into a begun mesh, and
            // begin_mesh() empties the material map.
            if (!m_mesh_begun)
                begin_mesh();

            m_lexer.accept_compound_identifier(m_identifier);

            const auto i = m_materials.find(m_identifier);

            if (i == m_materials.end())
            {
                const std::size_t slot = m_builder.push_material_slot(m_identifier.c_str());
                m_materials[m_identifier] = slot;
                m_material_slot = slot;
            }
            else m_material_slot = i->second;
        }

        // Turns a one-based or negative OBJ index into a zero-based one below count. With 5
        // elements read, "2" gives 1, "-1" gives 4 and "-5" gives 0, while "0", "6" and "-6"
        // throw. Elements defined further down the file are therefore out of reach.
        std::size_t accept_index(const std::size_t count, const char* kind)
        {
            const char* token = m_lexer.position();
            const std::int64_t index = m_lexer.accept_integer();

            if (index > 0 && static_cast<std::uint64_t>(index) <= count)
                return static_cast<std::size_t>(index - 1);

            // Negated as unsigned, which also holds the most negative index.
            if (index < 0 && 0 - static_cast<std::uint64_t>(index) <= count)
                return count - static_cast<std::size_t>(0 - static_cast<std::uint64_t>(index));

            // The lexer has already moved past the index, so the distance from the saved position
            // is the length of its text, cut to 48 for the message.
            const int length = static_cast<int>(std::min<std::ptrdiff_t>(m_lexer.position() - token, 48));
            throw_parse_error(
                m_lexer.get_line_number(),
                "%s index %.*s out of range (%zu read so far)",
                kind, length, token, count);
        }

        // An index that does not end its corner is followed by "/".
        void expect_slash()
        {
            if (m_lexer.peek() != '/')
                m_lexer.throw_error("unexpected", m_lexer.position());

            m_lexer.skip();
        }

        // Corners take the forms "1", "1/2", "1//3" and "1/2/3". Each part goes to its own array,
        // so the arrays match corner by corner only if all corners have the same parts;
        // find_face_fault() checks that before the face is used.
        void parse_f()
        {
            m_face_positions.clear();
            m_face_tex_coords.clear();
            m_face_normals.clear();

            while (true)
            {
                m_lexer.eat_blanks();

                if (m_lexer.is_eol())
                    break;

                m_face_positions.push_back(accept_index(m_positions.size(), "position"));

                if (m_lexer.at_token_end())
                    continue;

                expect_slash();

                if (m_lexer.peek() != '/')
                {
                    m_face_tex_coords.push_back(accept_index(m_tex_coords.size(), "texture coordinate"));

                    if (m_lexer.at_token_end())
                        continue;

                    expect_slash();
                }
                else m_lexer.skip();

                // Accepts a corner that ends in a slash, such as "1/2/" or "1//", as one without a
                // normal.
                if (m_lexer.at_token_end())
                    continue;

                m_face_normals.push_back(accept_index(m_normals.size(), "normal"));
            }

            // Without StrictFaceDefinitions a faulty face is dropped and the parse goes on.
            // Malformed and out-of-range indices have thrown by now under either setting.
            const char* fault = find_face_fault();

            if (fault == nullptr)
                insert_face_into_mesh();
            else if (m_options & OBJMeshFileReader::StrictFaceDefinitions)
                throw OBJMeshFileReader::ExceptionInvalidFaceDef(m_lexer.get_line_number(), fault);
        }

        // What makes the current face invalid, or null.
        const char* find_face_fault() const
        {
            const std::size_t corner_count = m_face_positions.size();

            if (corner_count < 3)
                return "fewer than 3 vertices";

            // "f 1/1 2 3" collects three positions but one texture coordinate, which can no longer
            // be matched to its corner.
            if (!m_face_tex_coords.empty() && m_face_tex_coords.size() != corner_count)
                return "texture coordinates on only some vertices";

            if (!m_face_normals.empty() && m_face_normals.size() != corner_count)
                return "normals on only some vertices";

            return nullptr;
        }

        // Call only when no mesh is open. Slots belong to a mesh, so the material map starts empty
        // and names used earlier in the file are pushed again.
        void begin_mesh()
        {
            m_builder.begin_mesh(m_object_name.c_str());
            m_mesh_begun = true;
            m_materials.clear();
            m_material_slot = 0;
        }

        template <typename Element, typename Push>
        static void remap(
            std::vector<std::size_t>&       indices,
            RemapTable&                     table,
            const std::vector<Element>&     elements,
            Push                            push)
        {
            for (std::size_t& index : indices)
                index = table.remap(index, elements, push);
        }

        void insert_face_into_mesh()
        {
            if (!m_mesh_begun)
                begin_mesh();

            // Elements are pushed before begin_face(), so no push falls inside a face. Afterwards
            // the three arrays hold the builder's indices, in corner order.
            remap(m_face_positions, m_position_remap, m_positions,
                [this](const Vector3d& v) { return m_builder.push_vertex(v); });
            remap(m_face_normals, m_normal_remap, m_normals,
                [this](const Vector3d& n) { return m_builder.push_vertex_normal(n); });
            remap(m_face_tex_coords, m_tex_coord_remap, m_tex_coords,
                [this](const Vector2d& t) { return m_builder.push_tex_coords(t); });

            const std::size_t corner_count = m_face_positions.size();

            m_builder.begin_face(corner_count);
            m_builder.set_face_vertices(m_face_positions.data());

            // find_face_fault() has left each optional array either empty or complete, so this
            // size test asks whether the face has normals; as a face has at least 3 corners, an
            // empty array cannot match.
            if (m_face_normals.size() == corner_count)
                m_builder.set_face_vertex_normals(m_face_normals.data());

            if (m_face_tex_coords.size() == corner_count)
                m_builder.set_face_vertex_tex_coords(m_face_tex_coords.data());

            m_builder.set_face_material(m_material_slot);
            m_builder.end_face();
        }
    };
}

// Opens nothing; a missing or unreadable file is reported by read().
OBJMeshFileReader::OBJMeshFileReader(const std::string& filename, const int options)
  : m_filename(filename)
  , m_options(options)
{
}

void OBJMeshFileReader::read(IMeshBuilder& builder)
{
    // A directory opens for reading and then reads as an empty file.
    boost::system::error_code ec;
    // The overload with an error code does not throw: for a path that cannot be examined it
    // returns false, and the parser's own open then reports the problem.
    if (boost::filesystem::is_directory(m_filename, ec))
        throw ExceptionIOError("is a directory");

    // A new parser for each call, so read() starts from the top of the file with empty arrays.
    OBJParser parser(m_filename, m_options, builder);
    parser.parse();
}

}   // namespace foundation
