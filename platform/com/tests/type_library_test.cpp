/*
 * Checks the IDL parser on one sample library with an interface and a coclass, on malformed texts
 * whose error must name the cause, and the CP932 conversion used for help strings.
 */
#include "platform/com/type_library.h"

#include <gtest/gtest.h>

namespace {

// Holds an import statement and a multi-line comment, both skipped, and an interface declared
// outside the library block.
constexpr const char* kIdl = R"(
import "oaidl.idl";
/* a comment
   over lines */
[ object, uuid(433EE6EB-1A18-444E-BAE6-92D7F1C11C7C), dual, helpstring("IThing Interface"),
  pointer_default(unique), oleautomation ]
interface IThing : IDispatch
{
    [propget, id(1), helpstring("Size")] HRESULT Size([out, retval] short* pVal);
    [propput, id(1), helpstring("Size")] HRESULT Size([in] short newVal);
    [propget, id(2)] HRESULT Name([out, retval] BSTR* pVal);
};
[ uuid(28A8FB87-7A97-4230-8F14-273387641EEC), version(1.0), lcid(0x0409), helpstring("Things") ]
library ThingLib
{
    importlib("stdole2.tlb");
    [ uuid(8B0BF413-D973-4498-87AD-C5B2E44D7095), helpstring("Thing Class") ]
    coclass Thing { [default] interface IThing; };
};
)";

TEST(TypeLibrary, ReadsInterfaceLibraryAndCoclass) {
    std::string error;
    const auto library = ParseTypeLibrary(kIdl, &error);
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->name, "ThingLib");
    EXPECT_EQ(GuidToRegistryString(library->libid), "{28A8FB87-7A97-4230-8F14-273387641EEC}");
    EXPECT_EQ(library->majorVersion, 1);
    EXPECT_EQ(library->minorVersion, 0);
    EXPECT_EQ(library->locale, 0x409u);
    EXPECT_EQ(library->imports, std::vector<std::string>{"stdole2.tlb"});
    const TypeLibInterface* face = library->FindInterface("IThing");
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->dual && face->oleAutomation && face->dispatchable);
    ASSERT_EQ(face->functions.size(), 3u);
    // Size's propget and propput share id 1, so the kind picks one; IDispatch-based slots start at
    // 7, giving the getter 7 and the setter 8.
    const TypeLibFunction* put = face->Find(1, InvokeKind::PropertyPut);
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->vtableSlot, 8);
    EXPECT_EQ(put->parameters.at(0).type, VT_I2);
    // The name lookup ignores case, so "NAME" finds Name.
    const TypeLibFunction* name = face->FindByName(u"NAME");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->parameters.at(0).retval && name->parameters.at(0).byReference);
    EXPECT_EQ(name->parameters.at(0).type, VT_BSTR);
    ASSERT_EQ(library->coclasses.size(), 1u);
    EXPECT_EQ(library->coclasses[0].defaultInterface, "IThing");
    // Creatable because the coclass carries no noncreatable attribute.
    EXPECT_TRUE(library->coclasses[0].creatable);
}

TEST(TypeLibrary, MalformedTextFailsWithItsLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"library X {", "line 1"},
        {"[uuid(nope)] library X { };", "uuid"},
        {"[uuid(28A8FB87-7A97-4230-8F14-273387641EEC), version(1.0)]\nlibrary X "
         "{\n[uuid(433EE6EB-1A18-444E-BAE6-92D7F1C11C7C)] interface I : IDispatch { "
         "[id(1)] HRESULT F([in] widget v); }; };",
         "line 3: unknown type widget"},
        {"[uuid(28A8FB87-7A97-4230-8F14-273387641EEC), version(1.0)] library X { importlib(\"a); };",
         "unterminated"},
        {"", "no library"},
    };
    for (const auto& [idl, why] : cases) {
        std::string error;
        EXPECT_FALSE(ParseTypeLibrary(idl, &error)) << idl;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

TEST(TypeLibrary, HelpStringsConvertFromCodePage932) {
    // The expected text is the same halfwidth string used in the Bstr round-trip test.
    EXPECT_EQ(Cp932ToUtf16("\xCC\xDF\xDB\xCA\xDF\xC3\xA8"), u"ﾌﾟﾛﾊﾟﾃｨ");
}

} // namespace
