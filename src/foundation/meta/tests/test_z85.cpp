/*
 * Checks Z85 encoding and decoding against a known pair, eight bytes and the text HelloWorld, and
 * through a round trip of 32 bytes. Each whole group of 4 bytes becomes 5 characters, and the last
 * case pins down what happens to an incomplete group.
 */
#include "foundation/utility/test.h"
#include "foundation/utility/z85.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Z85)
{
    TEST_CASE(Encode)
    {
        const std::uint8_t Data[8] = { 0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B };

        // 8 bytes make 10 characters. No terminator is counted, so the comparison goes by length.
        std::vector<char> encoded(z85_encoded_size(8), 0);
        z85_encode(Data, 8, encoded.data());

        EXPECT_EQ(0, std::memcmp("HelloWorld", encoded.data(), std::strlen("HelloWorld")));
    }

    TEST_CASE(RoundTrip)
    {
        const std::uint8_t Data[32] =
        {
            0x8E, 0x0B, 0xDD, 0x69, 0x76, 0x28, 0xB9, 0x1D,
            0x8F, 0x24, 0x55, 0x87, 0xEE, 0x95, 0xC5, 0xB0,
            0x4D, 0x48, 0x96, 0x3F, 0x79, 0x25, 0x98, 0x77,
            0xB4, 0x9C, 0xD9, 0x06, 0x3A, 0xEA, 0xD3, 0xB7
        };

        std::vector<char> encoded(z85_encoded_size(32), 0);
        z85_encode(Data, 32, encoded.data());

        // 32 bytes encode to 40 characters, which must give a decoded size of 32 again.
        std::vector<std::uint8_t> decoded(z85_decoded_size(encoded.size()), 0);
        EXPECT_EQ(32, decoded.size());

        z85_decode(encoded.data(), encoded.size(), decoded.data());
        EXPECT_EQ(0, std::memcmp(Data, decoded.data(), 32));
    }
}

TEST_SUITE(Foundation_Utility_Z85_Groups)
{
    TEST_CASE(Decode_GivenHelloWorld_ReturnsReferenceBytes)
    {
        const std::uint8_t Expected[8] = { 0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B };

        std::uint8_t decoded[8] = {};
        z85_decode("HelloWorld", 10, decoded);

        EXPECT_SEQUENCE_EQ(8, Expected, decoded);
    }

    TEST_CASE(Encode_GivenIncompleteLastGroup_WritesOnlyWholeGroups)
    {
        const std::uint8_t Data[6] = { 0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59 };

        // The filler shows what is left untouched: the first 4 bytes give Hello and the last 2
        // give nothing, though z85_encoded_size(6) is 7, which is 6 * 5 / 4 rounded down.
        char encoded[8] = { '!', '!', '!', '!', '!', '!', '!', '!' };
        z85_encode(Data, 6, encoded);

        EXPECT_EQ(7, z85_encoded_size(6));
        EXPECT_EQ(0, std::memcmp("Hello!!!", encoded, 8));
    }
}
