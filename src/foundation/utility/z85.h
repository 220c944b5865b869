#pragma once

#include <cstddef>
#include <cstdint>

namespace foundation
{

//
// Z85, the ZeroMQ text encoding of binary data: 4 bytes become 5 printable characters.
// Only whole groups are coded; no terminator is written.
//

// size * 5 / 4 and size * 4 / 5.
std::size_t z85_encoded_size(const std::size_t size);
std::size_t z85_decoded_size(const std::size_t size);

// out has room for z85_encoded_size(size) characters.
void z85_encode(const std::uint8_t* data, const std::size_t size, char* out);

// out has room for z85_decoded_size(size) bytes. Characters must be Z85 text.
void z85_decode(const char* text, const std::size_t size, std::uint8_t* out);

}   // namespace foundation
