#pragma once

#include <cstdint>

namespace foundation
{

//
// Checks an OpenEXR file before any library reads it: the OpenEXR library allocates
// what a header declares (an attribute's size, the chunk offset tables, the line and
// tile buffers) before it finds out that the file does not hold it.
//
// Every attribute of every part must lie inside the file and, where OpenEXR reads a
// value as its type says whatever size is declared (numbers, boxes, matrices, the
// channel list up to its end), declare that size, so that OpenEXR reads the header as
// this check does. Every channel must have one of the three pixel types and a sampling
// of at least 1, the offset tables of all parts must fit in what follows the headers,
// and the pixels that a reader holds at once (a tile, or the whole image of a part
// stored in scanlines) may take at most max_tile_size bytes, and OpenEXR's buffers of
// ExrBufferCount chunks (tiles, or the scanlines its compression packs together), with
// their decompressors' as large again, at most max_buffer_size bytes: the image
// library is made to run OpenEXR with one thread, which then keeps two buffers (a
// buffer for each of twice as many threads otherwise).
// The headers are then read by the OpenEXR library itself and must pass its own
// checks. Deep data is refused. Any failure throws ExceptionIOError with a message
// naming the file, ExceptionImageTooLarge when the pixels held at once would take too
// much.
//

const std::uint64_t ExrBufferCount = 2;

void check_exr_file(const char* filename, const std::uint64_t max_tile_size, const std::uint64_t max_buffer_size);

}   // namespace foundation
