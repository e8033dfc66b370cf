#include <cstring>

#include <gtest/gtest.h>

#include "station/acquisition/requests/image_request.h"

// Packed fields are compared through a unary plus: the assertions bind references, which a
// packed field cannot take.

// Catches a new request that would go to the second camera or carry a stale offset flag.
TEST(ImageRequestTest, NewRequestIsFirstCameraWithEverythingElseZero)
{
    image_request r;
    EXPECT_EQ(+r.side, 1);
    EXPECT_EQ(+r.position, 0);
    EXPECT_EQ(+r.length, 0u);
    EXPECT_EQ(+r.id, 0u);
    EXPECT_EQ(+r.covering_id, 0u);
    EXPECT_EQ(+r.spare, 0u);
    EXPECT_EQ(+r.offset_applied, 0);
    EXPECT_EQ(+r.second_position, 0u);
}

// Catches padding or a reordered field: the record's bytes are fixed, packed and in field order.
TEST(ImageRequestTest, BytesAreFieldsInOrderWithoutPadding)
{
    image_request r;
    r.side = 0;
    r.position = -2;
    r.length = 0x0102;
    r.id = 0x0A0B0C0D;
    r.covering_id = 7;
    r.offset_applied = 1;
    r.second_position = 0x11223344;
    unsigned char bytes[sizeof r];
    std::memcpy(bytes, &r, sizeof r);
    const unsigned char expected[26] = {0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0x00, 0x00,
                                        0x0D, 0x0C, 0x0B, 0x0A, 0x07, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x01, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof expected));
}
