/*
 * Checks that a GUID prints in braced uppercase registry form and parses back, with braces and
 * uppercase both optional on input.
 */
#include "platform/com/guid.h"

#include <gtest/gtest.h>

namespace {

TEST(Guid, RegistryFormRoundTrip) {
    const GUID guid{0x8B0BF413, 0xD973, 0x4498, {0x87, 0xAD, 0xC5, 0xB2, 0xE4, 0x4D, 0x70, 0x95}};
    EXPECT_EQ(GuidToRegistryString(guid), "{8B0BF413-D973-4498-87AD-C5B2E44D7095}");
    EXPECT_EQ(GuidFromString("{8B0BF413-D973-4498-87AD-C5B2E44D7095}"), guid);
    EXPECT_EQ(GuidFromString("8b0bf413-d973-4498-87ad-c5b2e44d7095"), guid);
    // Refused: empty text, a missing closing brace, a missing hyphen with an extra digit, a
    // non-hex digit, and a last group one digit short.
    for (const char* bad :
         {"", "{8B0BF413-D973-4498-87AD-C5B2E44D7095", "8B0BF413D973-4498-87AD-C5B2E44D70950",
          "{8B0BF413-D973-4498-87AD-C5B2E44D709G}", "{8B0BF413-D973-4498-87AD-C5B2E44D709}"})
        EXPECT_FALSE(GuidFromString(bad)) << bad;
}

} // namespace
