#include "core/numbers/YByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvale
{
namespace
{

TEST(YByteOrderTest, FieldsAreLeastSignificantByteFirstAtAnyAlignment)
{
    // One byte of padding in front so every field sits at an odd address.
    uint8_t bytes[1 + 8] = {};
    uint8_t* field = bytes + 1;

    EXPECT_EQ(WriteLittleEndian(field, int32_t{-2}), field + 4);
    EXPECT_EQ(field[0], 0xFE);
    EXPECT_EQ(field[3], 0xFF);
    EXPECT_EQ(ReadLittleEndian<int32_t>(field), -2);
    EXPECT_EQ(ReadLittleEndian<uint32_t>(field), 0xFFFFFFFEu);

    WriteLittleEndian(field, uint64_t{0x0102030405060708});
    const uint8_t expected[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(field[i], expected[i]);
    EXPECT_EQ(ReadLittleEndian<uint16_t>(field), 0x0708);
    EXPECT_EQ(ReadLittleEndian<int8_t>(field + 7), 1);

    WriteLittleEndian(field, 1.0f);
    EXPECT_EQ(ReadLittleEndian<uint32_t>(field), 0x3F800000u);
    WriteLittleEndian(field, -0.5);
    EXPECT_EQ(ReadLittleEndian<double>(field), -0.5);
    EXPECT_EQ(ReadLittleEndian<uint64_t>(field), 0xBFE0000000000000u);
}

} // namespace
} // namespace corvale
