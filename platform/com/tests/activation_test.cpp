/*
 * Checks how ProgIDs and CLSIDs are resolved and which HRESULT each failure gives. Each test
 * builds a registry with win32::Registry, saves it to the scratch file that VX_REGISTRY names, and
 * then calls the activation functions.
 */
#include "platform/com/activation.h"
#include "platform/win32/registry.h"
#include "tests/support/scratch_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr CLSID kClass{0x00000000, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}};
constexpr const char* kClassKey = "HKCR\\CLSID\\{00000000-1111-2222-3333-444444444444}";

class Activation : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("VX_REGISTRY", file_.c_str(), 1); }
    void TearDown() override { ::unsetenv("VX_REGISTRY"); }
    void Write(const win32::Registry& registry) { ASSERT_TRUE(registry.Save(file_)); }

    vxtest::ScratchDir scratch_;
    // Declared after scratch_ because members initialize in declaration order, so the directory
    // exists before its path is taken.
    std::string file_ = (scratch_ / "registry.reg").string();
};

TEST_F(Activation, ProgIdsLeadToTheClassDirectlyOrThroughCurVer) {
    win32::Registry registry;
    registry.SetString("HKCR\\Vendor.Thing.2\\CLSID", "", "{00000000-1111-2222-3333-444444444444}");
    registry.SetString("HKCR\\Vendor.Thing\\CurVer", "", "Vendor.Thing.2");
    registry.SetString("HKCR\\Vendor.Broken\\CLSID", "", "not a guid");
    Write(registry);
    CLSID clsid;
    // The lowercase name still finds Vendor.Thing, whose CurVer names Vendor.Thing.2, whose CLSID
    // holds kClass.
    ASSERT_EQ(CLSIDFromProgID(u"vendor.thing", &clsid), S_OK);
    EXPECT_EQ(clsid, kClass);
    EXPECT_EQ(CLSIDFromProgID(u"Vendor.Broken", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"Vendor.Missing", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_POINTER);
}

TEST_F(Activation, ClassObjectFailuresAreReported) {
    // Set to a non-null value so that the check below proves a failure clears the output.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoGetClassObject(kClass, IID_IClassFactory, &out), REGDB_E_CLASSNOTREG) << "empty registry";
    EXPECT_EQ(out, nullptr);

    win32::Registry registry;
    registry.SetString(std::string(kClassKey) + "\\InprocServer32", "", (scratch_ / "missing.so").string());
    Write(registry);
    EXPECT_EQ(CoGetClassObject(kClass, IID_IClassFactory, &out), CO_E_DLLNOTFOUND);

    // libm loads but lacks the class-object export, so the error moves from finding the file to
    // its contents; CoCreateInstance reports the same code.
    registry.SetString(std::string(kClassKey) + "\\InprocServer32", "", "libm.so.6"); // loads, no export
    Write(registry);
    EXPECT_EQ(CoGetClassObject(kClass, IID_IClassFactory, &out), CO_E_ERRORINDLL);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, IID_IUnknown, &out), CO_E_ERRORINDLL);

    // A file that does not parse as a registry gives a read error rather than "not registered".
    vxtest::WriteFile(file_, "not a registry");
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, IID_IUnknown, &out), REGDB_E_READREGDB);
}

} // namespace
