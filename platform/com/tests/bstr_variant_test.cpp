/*
 * Checks the BSTR memory layout and the UTF-8 and UTF-16 conversions, then VariantChangeType and
 * VariantCopy: text to numbers with rounding, overflow and mismatch codes, non-finite floats,
 * numbers to text, and conversion or copying in place.
 */
#include "platform/com/bstr.h"
#include "platform/com/variant.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(Bstr, HoldsByteLengthBeforeTextAndTerminatorAfter) {
    Bstr text(SysAllocString(u"127.0.0.1"));
    ASSERT_NE(text.Get(), nullptr);
    std::uint32_t prefix;
    // The 4 bytes just before the text hold its byte length: 9 UTF-16 units times 2 gives 18.
    std::memcpy(&prefix, reinterpret_cast<const char*>(text.Get()) - 4, 4);
    EXPECT_EQ(prefix, 18u);
    EXPECT_EQ(SysStringLen(text.Get()), 9u);
    EXPECT_EQ(text.Get()[9], u'\0');

    // An odd byte length of 3 is kept as given, and zero bytes follow at offsets 3 and 4.
    Bstr odd(SysAllocStringByteLen("abc", 3));
    EXPECT_EQ(SysStringByteLen(odd.Get()), 3u);
    EXPECT_EQ(reinterpret_cast<const char*>(odd.Get())[3], '\0');
    EXPECT_EQ(reinterpret_cast<const char*>(odd.Get())[4], '\0');

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    // 0x80000000 units would be 2^32 bytes, which the 4-byte length prefix read above cannot hold.
    EXPECT_EQ(SysAllocStringLen(u"x", 0x80000000u), nullptr) << "a length past 2 GiB of bytes is refused";
}

TEST(Bstr, Utf8RoundTripIncludingSurrogatesAndBadBytes) {
    const std::string text = "ﾌﾟﾛﾊﾟﾃｨ \xF0\x9F\x93\xB7 end";
    Bstr wide(BstrFromUtf8(text));
    // Halfwidth text and a four-byte UTF-8 sequence, which becomes a surrogate pair in UTF-16,
    // must both survive the round trip unchanged.
    EXPECT_EQ(BstrToUtf8(wide.Get()), text);
    EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD") << "a truncated sequence is replaced, not overrun";
}

Variant Text(const char* text) {
    Variant value;
    value.vt = VT_BSTR;
    value.bstrVal = BstrFromUtf8(text);
    return value;
}

struct NumberCase {
    const char* text;
    VARTYPE type;
    HRESULT result;
    double expected;
};

// PARAM texts reach the properties through these conversions.
TEST(VariantChangeType, ConvertsParamTextToTheTypeAsked) {
    // Halves round to the even integer: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. Spaces around
    // digits are accepted, 65535 exceeds VT_I2's 32767, hex text is refused, and "True" gives -1.
    const NumberCase cases[] = {
        {"0.5", VT_R4, S_OK, 0.5},
        {"1", VT_I2, S_OK, 1},
        {" 10001 ", VT_I2, S_OK, 10001},
        {"-3", VT_I4, S_OK, -3},
        {"+7", VT_I4, S_OK, 7},
        {"1e1", VT_I4, S_OK, 10},
        {"2.5", VT_I2, S_OK, 2},
        {"3.5", VT_I2, S_OK, 4},
        {"-1.5", VT_I4, S_OK, -2},
        {"65535", VT_I2, DISP_E_OVERFLOW, 0},
        {"1e40", VT_R4, DISP_E_OVERFLOW, 0},
        {"abc", VT_I2, DISP_E_TYPEMISMATCH, 0},
        {"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"nan", VT_R4, DISP_E_TYPEMISMATCH, 0},
        {"inf", VT_R4, DISP_E_TYPEMISMATCH, 0},
        {"0x10", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"True", VT_I2, S_OK, -1},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        Variant source = Text(c.text);
        Variant result;
        // The destination starts as VT_I4 holding 99 so a failed conversion can be seen to leave
        // it untouched.
        result.vt = VT_I4;
        result.lVal = 99;
        ASSERT_EQ(VariantChangeType(&result, &source, 0, c.type), c.result);
        if (c.result != S_OK) {
            EXPECT_EQ(result.vt, VT_I4) << "a failed conversion leaves the destination";
            EXPECT_EQ(result.lVal, 99);
            continue;
        }
        ASSERT_EQ(result.vt, c.type);
        // Each result is widened to double so all three types compare against the single expected
        // field.
        const double got = c.type == VT_R4 ? result.fltVal : c.type == VT_I2 ? result.iVal : result.lVal;
        EXPECT_EQ(got, c.expected);
    }
}

TEST(VariantChangeType, NotANumberIsNoInteger) {
    // NaN and both infinities have no integer value, so signed and unsigned targets both give
    // DISP_E_OVERFLOW.
    for (const float value : {std::nanf(""), INFINITY, -INFINITY}) {
        Variant source;
        source.vt = VT_R4;
        source.fltVal = value;
        Variant result;
        EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_I2), DISP_E_OVERFLOW) << value;
        EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_UI4), DISP_E_OVERFLOW) << value;
    }
}

TEST(VariantChangeType, NumbersToTextAndInPlace) {
    Variant number;
    number.vt = VT_R4;
    number.fltVal = 0.5f;
    Variant text;
    ASSERT_EQ(VariantChangeType(&text, &number, 0, VT_BSTR), S_OK);
    EXPECT_EQ(BstrToUtf8(text.bstrVal), "0.5");

    Variant value = Text("42");
    // Source and destination are the same variant, so the text must be read before it is replaced.
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I2), S_OK) << "the text is freed, not leaked";
    EXPECT_EQ(value.vt, VT_I2);
    EXPECT_EQ(value.iVal, 42);

    Variant copy;
    Variant original = Text("x");
    ASSERT_EQ(VariantCopy(&copy, &original), S_OK);
    EXPECT_NE(copy.bstrVal, original.bstrVal) << "a copy owns its own string";
    // Copying a variant onto itself must keep its string intact.
    EXPECT_EQ(VariantCopy(&original, &original), S_OK);
    EXPECT_EQ(BstrToUtf8(original.bstrVal), "x");
}

} // namespace
