/*
 * Checks the memory stream's read, seek and write bounds, and the memory property bag's
 * case-insensitive names and conversion on read.
 */
#include "platform/com/property_bag.h"
#include "platform/com/stream.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryStream, ShortReadAtEndAndSeekBounds) {
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream({1, 2, 3}, stream.Out()), S_OK);
    std::uint8_t buffer[8] = {};
    ULONG read = 0;
    EXPECT_EQ(stream->Read(buffer, 8, &read), S_OK);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(stream->Read(buffer, 8, &read), S_OK);
    EXPECT_EQ(read, 0u);
    // After reading all 3 bytes the position is 3, so moving back 4 would go below 0.
    EXPECT_EQ(stream->Seek(-4, STREAM_SEEK_CUR, nullptr), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream->Seek(std::int64_t{1} << 40, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
    std::uint64_t position = 0;
    EXPECT_EQ(stream->Seek(1, STREAM_SEEK_SET, &position), S_OK);
    // Writing 3 bytes at position 1 overwrites 2 and 3 and extends the stream by one byte.
    EXPECT_EQ(stream->Write("\x09\x08\x07", 3, nullptr), S_OK);
    EXPECT_EQ(MemoryStreamBytes(stream.Get()), (std::vector<std::uint8_t>{1, 9, 8, 7}));
}

TEST(MemoryPropertyBag, NamesWithoutCaseAndValuesConvertedOnRead) {
    ComPtr<IPropertyBag> bag;
    ASSERT_EQ(CreateMemoryPropertyBag(bag.Out()), S_OK);
    Variant text;
    text.vt = VT_BSTR;
    text.bstrVal = BstrFromUtf8("0.5");
    ASSERT_EQ(bag->Write(u"DrawArea", &text), S_OK);

    Variant asked;
    asked.vt = VT_R4;
    // The VT_R4 already in the variant asks for the stored text to be converted to that type.
    ASSERT_EQ(bag->Read(u"drawarea", &asked, nullptr), S_OK);
    EXPECT_EQ(asked.vt, VT_R4);
    EXPECT_EQ(asked.fltVal, 0.5f);

    Variant own;
    ASSERT_EQ(bag->Read(u"DRAWAREA", &own, nullptr), S_OK);
    EXPECT_EQ(own.vt, VT_BSTR) << "VT_EMPTY asks for the bag's own type";

    Variant missing;
    missing.vt = VT_I2;
    EXPECT_EQ(bag->Read(u"Nothing", &missing, nullptr), E_INVALIDARG);
    Variant wrong;
    wrong.vt = VT_I2;
    // The text now starts with 'x', which no conversion to VT_I2 accepts.
    text.bstrVal[0] = u'x';
    ASSERT_EQ(bag->Write(u"DebugMode", &text), S_OK);
    EXPECT_EQ(bag->Read(u"DebugMode", &wrong, nullptr), DISP_E_TYPEMISMATCH);
}

} // namespace
