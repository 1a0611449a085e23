// libT4.so as a container finds it: loaded by path, its four exports, registration and creation
// through the registry.
#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/win32/registry.h"
#include "tests/support/scratch_dir.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The class id the library registers; kClassKey holds the same id in registry-key form.
constexpr CLSID kImageView{0x8B0BF413, 0xD973, 0x4498, {0x87, 0xAD, 0xC5, 0xB2, 0xE4, 0x4D, 0x70, 0x95}};
constexpr const char* kClassKey = "HKCR\\CLSID\\{8B0BF413-D973-4498-87AD-C5B2E44D7095}";

// The library sits in ../lib relative to VX_BIN_DIR, or to the current directory when that is
// unset; lexically_normal folds the .. away.
std::string LibraryPath() {
    const char* bin = std::getenv("VX_BIN_DIR");
    return (std::filesystem::path(bin ? bin : ".") / "../lib/libT4.so").lexically_normal().string();
}

class T4Library : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VX_REGISTRY", registry_.c_str(), 1);
        // RTLD_NOW resolves every symbol at load, so a missing import fails here with dlerror's
        // message instead of at a later call.
        module_ = ::dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << ::dlerror();
        getClassObject_ = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(module_, "DllGetClassObject"));
        canUnloadNow_ = reinterpret_cast<DllCanUnloadNowFunction>(::dlsym(module_, "DllCanUnloadNow"));
        register_ = reinterpret_cast<DllRegisterServerFunction>(::dlsym(module_, "DllRegisterServer"));
        unregister_ = reinterpret_cast<DllUnregisterServerFunction>(::dlsym(module_, "DllUnregisterServer"));
        // All four server entry points must be exported under these names.
        ASSERT_TRUE(getClassObject_ && canUnloadNow_ && register_ && unregister_);
    }
    void TearDown() override { ::unsetenv("VX_REGISTRY"); }

    vxtest::ScratchDir scratch_;
    // Built from scratch_, which is declared first and so is constructed first.
    std::string registry_ = (scratch_ / "registry.reg").string();
    void* module_ = nullptr;
    DllGetClassObjectFunction getClassObject_ = nullptr;
    DllCanUnloadNowFunction canUnloadNow_ = nullptr;
    DllRegisterServerFunction register_ = nullptr;
    DllUnregisterServerFunction unregister_ = nullptr;
};

TEST_F(T4Library, ExportsOnlyTheServerFunctions) {
    // Internal functions stay hidden: lookups of a mangled C++ name and of a platform string
    // function both fail.
    EXPECT_EQ(::dlsym(module_, "_ZN6viewer14RegisterServerESt17basic_string_viewIcSt11char_traitsIcEE"),
              nullptr);
    EXPECT_EQ(::dlsym(module_, "SysAllocString"), nullptr);
}

TEST_F(T4Library, CarriesItsVersionRecord) {
    const std::string library = vxtest::ReadFile(LibraryPath());
    // The version record is found as plain text lines inside the library file.
    for (const char* field :
         {"FileVersion=1.0.0.10\n", "ProductVersion=1.0.0.1\n", "FileDescription=T4 Module\n",
          "ProductName=T4 Module\n", "InternalName=T4\n", "OriginalFilename=T4.DLL\n",
          "FileVersionText=1, 0, 0, 10\n", "ProductVersionText=1, 0, 0, 1\n", "Translation=0x0000 1200\n"})
        EXPECT_NE(library.find(field), std::string::npos) << field;
}

TEST_F(T4Library, GetClassObjectCases) {
    // A null out-pointer gives E_POINTER.
    EXPECT_EQ(getClassObject_(kImageView, IID_IClassFactory, nullptr), E_POINTER);
    // Preset to a non-null value, so the test can see it cleared to null for an unknown class.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject_(GUID_NULL, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    // The class object is handed out as IClassFactory or IUnknown; IDispatch is refused.
    EXPECT_EQ(getClassObject_(kImageView, IID_IDispatch, &out), E_NOINTERFACE);
    ComPtr<IClassFactory> first, second;
    ASSERT_EQ(getClassObject_(kImageView, IID_IClassFactory, first.OutVoid()), S_OK);
    ASSERT_EQ(getClassObject_(kImageView, IID_IUnknown, second.OutVoid()), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(first.Get()), static_cast<IUnknown*>(second.Get()))
        << "one factory, held until the library unloads";
}

TEST_F(T4Library, CanUnloadOnlyWithoutObjectsAndLocks) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject_(kImageView, IID_IClassFactory, factory.OutVoid()), S_OK);
    EXPECT_EQ(canUnloadNow_(), S_OK) << "the factory itself does not count";
    ComPtr<IDispatch> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, object.OutVoid()), S_OK);
    // A live object keeps the library from unloading.
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    ASSERT_EQ(factory->LockServer(true), S_OK);
    // The object is released while the server lock is held, so the lock alone keeps the answer at
    // S_FALSE.
    object.Reset();
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    ASSERT_EQ(factory->LockServer(false), S_OK);
    // With no objects and no locks left, unloading is allowed again.
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(T4Library, RegisterCreateThroughTheRegistryUnregister) {
    ASSERT_EQ(register_(), S_OK);
    auto registry = win32::Registry::Load(registry_);
    ASSERT_TRUE(registry);
    // Both paths are made canonical, since the registered path and LibraryPath may spell the same
    // file differently.
    const std::string path = std::filesystem::canonical(LibraryPath()).string();
    EXPECT_EQ(
        std::filesystem::canonical(*registry->GetString(std::string(kClassKey) + "\\InprocServer32", "")),
        path);
    // The registered path must be absolute, so it does not depend on a container's working
    // directory.
    EXPECT_TRUE(std::filesystem::path(*registry->GetString(std::string(kClassKey) + "\\InprocServer32", ""))
                    .is_absolute());

    CLSID clsid;
    // The plain ProgID maps to the ImageView class id.
    ASSERT_EQ(CLSIDFromProgID(u"T4.ImageView", &clsid), S_OK);
    EXPECT_EQ(clsid, kImageView);
    // A lower-case, versioned ProgID also resolves, so the lookup ignores case.
    ASSERT_EQ(CLSIDFromProgID(u"t4.imageview.1", &clsid), S_OK);
    ComPtr<IDispatch> object;
    // CoCreateInstance finds the class through the registry entries written above.
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, IID_IDispatch, object.OutVoid()), S_OK);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"ServerPort")};
    DISPID id = 0;
    ASSERT_EQ(object->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    // ServerPort has DISPID 2 in the created object.
    EXPECT_EQ(id, 2);
    // The object is released before unregistering.
    object.Reset();

    ASSERT_EQ(unregister_(), S_OK);
    registry = win32::Registry::Load(registry_);
    ASSERT_TRUE(registry);
    // Unregistering removes the class key and the ProgID key but keeps the shared HKCR\CLSID
    // parent.
    EXPECT_TRUE(registry->KeyExists("HKCR\\CLSID"));
    EXPECT_FALSE(registry->KeyExists(kClassKey));
    EXPECT_FALSE(registry->KeyExists("HKCR\\T4.ImageView"));
    // After unregistering, neither the ProgID nor the class id resolves.
    EXPECT_EQ(CLSIDFromProgID(u"T4.ImageView", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CoCreateInstance(kImageView, nullptr, IID_IDispatch, object.OutVoid()), REGDB_E_CLASSNOTREG);
}

} // namespace
