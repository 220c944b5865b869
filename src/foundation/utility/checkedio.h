#pragma once

#include "foundation/core/exceptions/exceptioneof.h"
#include "foundation/core/exceptions/exceptionioerror.h"

#include <cerrno>
#include <cstddef>
#include <string>

namespace foundation
{

//
// Reads and writes of the binary file formats over a BufferedFile or a stream
// adapter. A read that brings nothing throws ExceptionEOF (the data ended at a
// record boundary); a short read or write throws ExceptionIOError.
//

template <typename Source>
void checked_read(Source& source, void* outbuf, const std::size_t size)
{
    if (size == 0)
        return;

    const std::size_t count = source.read(outbuf, size);

    if (count == 0)
        throw ExceptionEOF();

    if (count < size)
        throw ExceptionIOError();
}

template <typename Source, typename T>
void checked_read(Source& source, T& value)
{
    checked_read(source, &value, sizeof(T));
}

// A short write is the file's, whose failed call left its reason in errno.
template <typename Target>
void checked_write(Target& target, const void* inbuf, const std::size_t size)
{
    if (size > 0 && target.write(inbuf, size) < size)
        throw ExceptionIOError(describe_io_error(errno).c_str());
}

template <typename Target, typename T>
void checked_write(Target& target, const T& value)
{
    checked_write(target, &value, sizeof(T));
}

}   // namespace foundation
