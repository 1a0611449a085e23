/*
 * Checks the embedded resources. The type library parsed from the TYPELIB resource must describe
 * T4Lib with one creatable ImageView coclass and a dual IImageView carrying seven properties. The
 * toolbox bitmap must carry a 16 by 16, 4 bits per pixel header. Lookups whose id belongs to a
 * different type must come back empty.
 */
#include "viewer/registration/module_registration.h"
#include "viewer/registration/module_resources.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using viewer::FindResource;

TEST(ModuleResources, TypeLibraryDescribesIImageView) {
    const TypeLibrary* library = viewer::ModuleTypeLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->name, "T4Lib");
    EXPECT_EQ(library->majorVersion, 1);
    EXPECT_EQ(library->minorVersion, 0);
    EXPECT_EQ(library->locale, 0x409u);
    // Compared as raw code page 932 bytes; the parsed library keeps them unconverted.
    EXPECT_EQ(library->helpString, "T4 1.0 \xC0\xB2\xCC\xDF \xD7\xB2\xCC\xDE\xD7\xD8")
        << "code page 932 bytes";
    EXPECT_EQ(library->imports, std::vector<std::string>{"stdole2.tlb"});

    ASSERT_EQ(library->coclasses.size(), 1u);
    const TypeLibCoclass& coclass = library->coclasses[0];
    EXPECT_EQ(coclass.name, "ImageView");
    EXPECT_EQ(coclass.helpString, "ImageView Class");
    EXPECT_TRUE(coclass.creatable);
    EXPECT_EQ(coclass.defaultInterface, "IImageView");

    const TypeLibInterface* face = library->FindInterface("IImageView");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->helpString, "IImageView Interface");
    EXPECT_TRUE(face->dual && face->oleAutomation && face->dispatchable);
    // Properties are in declaration order, and each has a getter followed by a setter, so function
    // i belongs to property i / 2.
    const struct {
        const char* name;
        VARTYPE type;
    } properties[] = {{"ServerAddress", VT_BSTR}, {"ServerPort", VT_I2}, {"MulticastAddress", VT_BSTR},
                      {"RecvPort", VT_I2},        {"FPSAverage", VT_I4}, {"DebugMode", VT_I2},
                      {"DrawArea", VT_R4}};
    ASSERT_EQ(face->functions.size(), 14u);
    // For example, i = 5 is MulticastAddress's setter: id 3, vtable slot 12, put because i is odd.
    for (int i = 0; i < 14; ++i) {
        const TypeLibFunction& function = face->functions[static_cast<std::size_t>(i)];
        const auto& property = properties[i / 2];
        SCOPED_TRACE(function.name);
        EXPECT_EQ(function.name, property.name);
        EXPECT_EQ(function.id, i / 2 + 1);
        EXPECT_EQ(function.vtableSlot, 7 + i) << "getter and setter follow the seven IDispatch slots";
        EXPECT_EQ(function.kind, i % 2 == 0 ? InvokeKind::PropertyGet : InvokeKind::PropertyPut);
        EXPECT_EQ(function.helpString, std::string("\xCC\xDF\xDB\xCA\xDF\xC3\xA8 ") + property.name);
        ASSERT_EQ(function.parameters.size(), 1u);
        const TypeLibParameter& parameter = function.parameters[0];
        EXPECT_EQ(parameter.type, property.type);
        if (i % 2 == 0) {
            EXPECT_EQ(parameter.name, "pVal");
            EXPECT_TRUE(parameter.out && parameter.retval && parameter.byReference);
        } else {
            EXPECT_TRUE(parameter.in && !parameter.out);
        }
    }
}

TEST(ModuleResources, ToolboxBitmapIs16By16With4BitsPerPixel) {
    const auto bitmap = FindResource("BITMAP", viewer::kToolboxBitmapResource);
    // 54 bytes is the 14-byte file header plus the 40-byte info header, which hold the width at
    // offset 18, the height at 22 and the bit count at 28.
    ASSERT_GE(bitmap.size(), 54u);
    EXPECT_EQ(bitmap[0], 'B');
    EXPECT_EQ(bitmap[1], 'M');
    std::int32_t width, height;
    std::uint16_t bits;
    std::memcpy(&width, bitmap.data() + 18, 4);
    std::memcpy(&height, bitmap.data() + 22, 4);
    std::memcpy(&bits, bitmap.data() + 28, 2);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(bits, 4);
    // 101 is the bitmap's id and 2 matches no resource: a lookup needs both type and id to match.
    EXPECT_TRUE(FindResource("REGISTRY", 101).empty());
    EXPECT_TRUE(FindResource("TYPELIB", 2).empty());
}

} // namespace
