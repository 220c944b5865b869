#include "foundation/mesh/objmeshfilereader.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/mesh/imeshbuilder.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/string.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace foundation
{

//
// Line lexer built for large files: bytes go straight from the file buffer into
// one line buffer, which grows so that a line of any length is read whole;
// tokens and numbers are parsed in place.
//

class OBJMeshFileLexer
{
  public:
    enum ParsingMode { FastParsing = 0, PreciseParsing = 1 };

    OBJMeshFileLexer(const std::string& filename, const ParsingMode mode)
      : m_parsing_mode(mode)
      , m_file(filename.c_str(), BufferedFile::Text, BufferedFile::Read)
      , m_eof(false)
      , m_line_number(0)
      , m_line(4096, '\0')
      , m_line_length(0)
      , m_index(0)
    {
        for (int c = 0; c < 256; ++c)
            m_is_space[c] = std::isspace(c) != 0;
    }

    bool is_open() const
    {
        return m_file.is_open();
    }

    std::size_t get_line_number() const
    {
        return m_line_number;
    }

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
        return m_is_space[static_cast<unsigned char>(c)];
    }

    // The current byte; the terminating zero at the line's end.
    char peek() const
    {
        return m_line[m_index];
    }

    void skip()
    {
        ++m_index;
    }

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
                m_file.consume(newline ? count + 1 : count);

                if (newline)
                    break;
            }
        }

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
                m_index = m_line_length;
                return;
            }

            if (!is_space(c))
                return;

            ++m_index;
        }
    }

    void accept_newline()
    {
        if (!is_eol())
            throw OBJMeshFileReader::ExceptionParseError(m_line_number);

        read_line();
    }

    // The longest run of non-blank bytes at the position.
    void accept_string(const char*& token, std::size_t& length)
    {
        if (m_eof && is_eol())
            throw OBJMeshFileReader::ExceptionParseError(m_line_number);

        if (is_eol() || is_space(m_line[m_index]))
            throw OBJMeshFileReader::ExceptionParseError(m_line_number);

        const std::size_t begin = m_index;

        while (m_index < m_line_length && !is_space(m_line[m_index]))
            ++m_index;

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

    // 0 without moving when no number is there.
    double accept_double()
    {
        const char* begin = &m_line[m_index];
        const char* end;

        double value;
        if (m_parsing_mode == PreciseParsing)
        {
            char* precise_end;
            value = std::strtod(begin, &precise_end);
            end = precise_end;
        }
        else value = fast_strtod(begin, &end);

        m_index += static_cast<std::size_t>(end - begin);
        return value;
    }

    std::int64_t accept_integer()
    {
        const char* begin = &m_line[m_index];
        const char* end;

        const std::int64_t value = fast_strtol_base10(begin, &end);

        m_index += static_cast<std::size_t>(end - begin);
        return value;
    }

  private:
    const ParsingMode   m_parsing_mode;
    bool                m_is_space[256];
    BufferedFile        m_file;
    bool                m_eof;
    std::size_t         m_line_number;
    std::string         m_line;             // always one byte longer than the line
    std::size_t         m_line_length;
    std::size_t         m_index;

    void append_to_line(const char* data, const std::size_t count)
    {
        if (m_line_length + count + 1 > m_line.size())
            m_line.resize(2 * (m_line_length + count + 1));

        std::memcpy(&m_line[m_line_length], data, count);
        m_line_length += count;
    }
};

namespace
{
    const std::size_t Undefined = ~std::size_t(0);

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
                throw ExceptionIOError();

            m_lexer.read_line();
            m_lexer.eat_blanks();

            while (!(m_lexer.is_eof() && m_lexer.is_eol()))
            {
                if (m_lexer.is_eol())
                    m_lexer.accept_newline();
                else
                {
                    const char* keyword;
                    std::size_t length;
                    m_lexer.accept_string(keyword, length);

                    if (parse_statement(keyword, length))
                    {
                        m_lexer.eat_blanks();
                        m_lexer.accept_newline();
                    }
                    else m_lexer.read_line();   // statements we do not use
                }

                m_lexer.eat_blanks();
            }

            if (m_mesh_begun)
                m_builder.end_mesh();
        }

      private:
        const int           m_options;
        IMeshBuilder&       m_builder;
        OBJMeshFileLexer    m_lexer;

        bool                            m_mesh_begun;
        std::string                     m_object_name;
        std::map<std::string, std::size_t> m_materials;
        std::size_t                     m_material_slot;

        std::vector<Vector3d>           m_positions;
        std::vector<Vector2d>           m_tex_coords;
        std::vector<Vector3d>           m_normals;

        // File-wide index to the index of the same element in the current mesh.
        std::vector<std::size_t>        m_position_remap;
        std::vector<std::size_t>        m_tex_coord_remap;
        std::vector<std::size_t>        m_normal_remap;

        std::vector<std::size_t>        m_face_positions;
        std::vector<std::size_t>        m_face_tex_coords;
        std::vector<std::size_t>        m_face_normals;

        std::string                     m_identifier;

        // False for keywords whose line is skipped unchecked.
        bool parse_statement(const char* keyword, const std::size_t length)
        {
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

        void parse_v()
        {
            const double x = accept_double();
            const double y = accept_double();
            const double z = accept_double();

            // An optional w is dropped.
            m_lexer.eat_blanks();
            if (!m_lexer.is_eol())
                m_lexer.accept_double();

            m_positions.emplace_back(x, y, z);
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
            if (!m_lexer.is_eol())
                m_lexer.accept_double();

            m_tex_coords.emplace_back(u, v);
        }

        void parse_o()
        {
            m_lexer.accept_compound_identifier(m_identifier);

            if (m_identifier == m_object_name)
                return;

            if (m_mesh_begun)
            {
                m_builder.end_mesh();
                m_mesh_begun = false;
            }

            m_position_remap.clear();
            m_tex_coord_remap.clear();
            m_normal_remap.clear();

            m_object_name = m_identifier;
        }

        void parse_usemtl()
        {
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

        std::size_t accept_index(const std::size_t count)
        {
            const std::int64_t index = m_lexer.accept_integer();

            if (index > 0 && static_cast<std::uint64_t>(index) <= count)
                return static_cast<std::size_t>(index - 1);

            // Negated as unsigned, which also holds the most negative index.
            if (index < 0 && 0 - static_cast<std::uint64_t>(index) <= count)
                return count - static_cast<std::size_t>(0 - static_cast<std::uint64_t>(index));

            throw OBJMeshFileReader::ExceptionParseError(m_lexer.get_line_number());
        }

        // White space or the line's end continues with the next corner.
        bool at_corner_end() const
        {
            return m_lexer.is_eol() || m_lexer.is_space(m_lexer.peek());
        }

        void expect_slash()
        {
            if (m_lexer.peek() != '/')
                throw OBJMeshFileReader::ExceptionParseError(m_lexer.get_line_number());

            m_lexer.skip();
        }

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

                m_face_positions.push_back(accept_index(m_positions.size()));

                if (at_corner_end())
                    continue;

                expect_slash();

                if (m_lexer.peek() != '/')
                {
                    m_face_tex_coords.push_back(accept_index(m_tex_coords.size()));

                    if (at_corner_end())
                        continue;

                    expect_slash();
                }
                else m_lexer.skip();

                if (at_corner_end())
                    continue;

                m_face_normals.push_back(accept_index(m_normals.size()));
            }

            const std::size_t corner_count = m_face_positions.size();

            const bool valid =
                corner_count >= 3 &&
                (m_face_tex_coords.empty() || m_face_tex_coords.size() == corner_count) &&
                (m_face_normals.empty() || m_face_normals.size() == corner_count);

            if (valid)
                insert_face_into_mesh();
            else if (m_options & OBJMeshFileReader::StrictFaceDefinitions)
                throw OBJMeshFileReader::ExceptionInvalidFaceDef(m_lexer.get_line_number());
        }

        void begin_mesh()
        {
            m_builder.begin_mesh(m_object_name.c_str());
            m_mesh_begun = true;
            m_materials.clear();
            m_material_slot = 0;
        }

        template <typename Element, typename Push>
        void remap(
            std::vector<std::size_t>&       indices,
            std::vector<std::size_t>&       table,
            const std::vector<Element>&     elements,
            Push                            push)
        {
            for (std::size_t& index : indices)
            {
                // Every index is below the count of elements read so far.
                if (table.size() <= index)
                    table.resize(elements.size(), Undefined);

                if (table[index] == Undefined)
                    table[index] = push(elements[index]);

                index = table[index];
            }
        }

        void insert_face_into_mesh()
        {
            if (!m_mesh_begun)
                begin_mesh();

            remap(m_face_positions, m_position_remap, m_positions,
                [this](const Vector3d& v) { return m_builder.push_vertex(v); });
            remap(m_face_normals, m_normal_remap, m_normals,
                [this](const Vector3d& n) { return m_builder.push_vertex_normal(n); });
            remap(m_face_tex_coords, m_tex_coord_remap, m_tex_coords,
                [this](const Vector2d& t) { return m_builder.push_tex_coords(t); });

            const std::size_t corner_count = m_face_positions.size();

            m_builder.begin_face(corner_count);
            m_builder.set_face_vertices(m_face_positions.data());

            if (m_face_normals.size() == corner_count)
                m_builder.set_face_vertex_normals(m_face_normals.data());

            if (m_face_tex_coords.size() == corner_count)
                m_builder.set_face_vertex_tex_coords(m_face_tex_coords.data());

            m_builder.set_face_material(m_material_slot);
            m_builder.end_face();
        }
    };
}

OBJMeshFileReader::OBJMeshFileReader(const std::string& filename, const int options)
  : m_filename(filename)
  , m_options(options)
{
}

void OBJMeshFileReader::read(IMeshBuilder& builder)
{
    OBJParser parser(m_filename, m_options, builder);
    parser.parse();
}

}   // namespace foundation
