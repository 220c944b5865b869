/*
 * Converts between binary data and base-85 text, one group at a time, each group being a 32-bit
 * number with its most significant byte and digit first. Both directions rest on one alphabet,
 * from which the decoding table is built.
 */
#include "foundation/utility/z85.h"

namespace foundation
{

namespace
{
    // A character's position is its digit: '0' is 0, 'a' 10, 'A' 36 and '#' 84.
    const char EncoderTable[86] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

    // Digit of each character from code 32 to 127; 0 outside the alphabet.
    struct DecoderTable
    {
        std::uint8_t m_digits[96] = {};

        DecoderTable()
        {
            for (std::uint8_t i = 0; i < 85; ++i)
                m_digits[EncoderTable[i] - 32] = i;
        }
    };

    const DecoderTable Decoder;
}

std::size_t z85_encoded_size(const std::size_t size)
{
    // Exact for multiples of 4: 8 bytes give 10 characters.
    return size * 5 / 4;
}

std::size_t z85_decoded_size(const std::size_t size)
{
    return size * 4 / 5;
}

void z85_encode(const std::uint8_t* data, const std::size_t size, char* out)
{
    for (std::size_t i = 0; i + 4 <= size; i += 4)
    {
        std::uint32_t value =
            (static_cast<std::uint32_t>(data[i + 0]) << 24) |
            (static_cast<std::uint32_t>(data[i + 1]) << 16) |
            (static_cast<std::uint32_t>(data[i + 2]) <<  8) |
            (static_cast<std::uint32_t>(data[i + 3]) <<  0);

        // Remainders yield the last digit first, hence the backward fill. Bytes 0, 0, 1, 0 make
        // 256 = 3 * 85 + 1, written "00031". Five digits suffice, as 85^5 exceeds 2^32.
        for (int j = 4; j >= 0; --j)
        {
            out[j] = EncoderTable[value % 85];
            value /= 85;
        }

        out += 5;
    }
}

void z85_decode(const char* text, const std::size_t size, std::uint8_t* out)
{
    for (std::size_t i = 0; i + 5 <= size; i += 5)
    {
        std::uint32_t value = 0;

        for (std::size_t j = 0; j < 5; ++j)
        {
            const std::uint8_t c = static_cast<std::uint8_t>(text[i + j]);
            // The range test keeps the index within the table's 96 entries.
            const std::uint8_t digit = c >= 32 && c < 128 ? Decoder.m_digits[c - 32] : 0;
            value = value * 85 + digit;
        }

        out[0] = static_cast<std::uint8_t>(value >> 24);
        out[1] = static_cast<std::uint8_t>(value >> 16);
        out[2] = static_cast<std::uint8_t>(value >>  8);
        out[3] = static_cast<std::uint8_t>(value >>  0);
        out += 4;
    }
}

}   // namespace foundation
