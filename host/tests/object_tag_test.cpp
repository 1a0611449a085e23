/*
 * Checks FindObjectTags and ClassIdOf against a page that mixes attribute case and holds a nested
 * OBJECT, a PARAM without VALUE and a PARAM outside any object, and against broken markup. Gumbo
 * lowercases attribute names, so "CLASSID" and "classid" are both found by the lowercase lookups.
 */
#include "host/object_tag.h"

#include <gtest/gtest.h>

namespace {

using host::FindObjectTags;

TEST(ObjectTag, FindsObjectsWithTheirOwnParams) {
    const char* page = R"(<html><body>
<p>live image</p>
<OBJECT ID="T4" CLASSID="CLSID:8B0BF413-D973-4498-87AD-C5B2E44D7095" WIDTH=640 HEIGHT="480px"
        CODEBASE="T4.CAB#version=1,0,0,10">
  <PARAM NAME="ServerAddress" VALUE="192.0.2.1">
  <param name="DrawArea" value="0.5">
  <PARAM NAME="Empty">
  <object classid="clsid:{00000000-1111-2222-3333-444444444444}" width="50%">
    <param name="Inner" value="x">
  </object>
</OBJECT>
<param name="Stray" value="y">
</body></html>)";
    const auto tags = FindObjectTags(page);
    // The outer object comes first and the nested one second; the stray PARAM after the OBJECT
    // belongs to neither.
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(host::ClassIdOf(tags[0]), "8B0BF413-D973-4498-87AD-C5B2E44D7095");
    EXPECT_EQ(tags[0].width, 640);
    EXPECT_EQ(tags[0].height, 480);
    // The nested object's PARAM is missing from this list, and "Empty" reads as an empty value.
    EXPECT_EQ(tags[0].params, (std::vector<std::pair<std::string, std::string>>{
                                  {"ServerAddress", "192.0.2.1"}, {"DrawArea", "0.5"}, {"Empty", ""}}));
    EXPECT_EQ(host::ClassIdOf(tags[1]), "{00000000-1111-2222-3333-444444444444}");
    EXPECT_FALSE(tags[1].width) << "a percentage is no pixel size";
    EXPECT_FALSE(tags[1].height);
    EXPECT_EQ(tags[1].params.size(), 1u);
}

TEST(ObjectTag, BrokenMarkupAndOtherClassIds) {
    EXPECT_TRUE(FindObjectTags("").empty());
    // The classid lacks the clsid: prefix, the width -3 is not positive and the height overflows
    // int, so all three are rejected.
    const auto tags = FindObjectTags("<object classid='java:Viewer.class' width=-3 height=99999999999><param "
                                     "name=a value=b><p>text");
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_FALSE(host::ClassIdOf(tags[0]));
    EXPECT_FALSE(tags[0].width);
    EXPECT_FALSE(tags[0].height);
    // The unclosed object is closed by the parser at the end of input, so the PARAM still counts
    // as its child.
    EXPECT_EQ(tags[0].params.size(), 1u) << "an object left open still holds its PARAM";
}

} // namespace
