/*
 * Picks a concrete curve reader by file extension at the time of read(), not at construction. The
 * constructor therefore accepts an unsupported name, and the failure surfaces on reading. Each
 * read() builds a fresh reader that lives for that call.
 */
#include "foundation/curve/genericcurvefilereader.h"

#include "foundation/curve/binarycurvefilereader.h"
#include "foundation/curve/mitshairfilereader.h"
#include "foundation/utility/fileformat.h"

#include <string>

namespace foundation
{

struct GenericCurveFileReader::Impl
{
    std::string m_filename;
    float       m_width;
    std::size_t m_basis;
};

GenericCurveFileReader::GenericCurveFileReader(
    const char*         filename,
    const float         width,
    const std::size_t   basis)
  : impl(new Impl())
{
    impl->m_filename = filename;
    impl->m_width = width;
    impl->m_basis = basis;
}

GenericCurveFileReader::~GenericCurveFileReader() = default;

void GenericCurveFileReader::read(ICurveBuilder& builder)
{
    const std::string extension = get_lowercase_extension(impl->m_filename);

    if (extension == ".binarycurve")
    {
        // Width and basis are not passed on, since this format stores both for its curves.
        BinaryCurveFileReader reader(impl->m_filename);
        reader.read(builder);
    }
    else if (extension == ".mitshair")
    {
        MitsHairFileReader reader(impl->m_filename, impl->m_width, impl->m_basis);
        reader.read(builder);
    }
    else throw_unsupported_file_format(impl->m_filename);
}

}   // namespace foundation
