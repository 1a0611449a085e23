/*
 * Checks the control's COM identity rules. The IUnknown of every supported interface is one
 * pointer, a refused interface sets its out parameter to null, IPersist shares
 * IPersistStreamInit's pointer, and the class id and misc status are fixed. Outer aggregates the
 * control to show that interfaces reached through the inner unknown count their references on the
 * outer object and report its identity. The last test checks that LockServer moves the module lock
 * count and that a refused creation leaves no object alive.
 */
#include "viewer/control/class_factory.h"
#include "viewer/control/tests/image_view_test_support.h"

namespace viewer::test {
namespace {

constexpr IID IID_IPersistStorage{0x0000010A, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDataObject{0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IQuickActivate{
    0xCF51ED10, 0x62FE, 0x11CF, {0xBF, 0x86, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0x36}};
constexpr IID IID_IProvideClassInfo{
    0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IConnectionPointContainer{
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// The returned pointer is only compared. The ComPtr's reference is released on return, and the
// object stays alive through the caller's own reference.
IUnknown* Identity(IUnknown* face) {
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(face->QueryInterface(IID_IUnknown, unknown.OutVoid()), S_OK);
    return unknown.Get();
}

TEST(ImageViewIdentity, AnswersItsInterfacesWithOneIdentity) {
    auto control = NewControl();
    IUnknown* identity = Identity(control.Get());
    for (const IID* iid :
         {&IID_IImageView, &IID_IDispatch, &IID_IViewObjectEx, &IID_IViewObject2, &IID_IViewObject,
          &IID_IOleInPlaceObjectWindowless, &IID_IOleInPlaceObject, &IID_IOleWindow,
          &IID_IOleInPlaceActiveObject, &IID_IOleControl, &IID_IOleObject, &IID_IPersistStreamInit,
          &IID_IPersist, &IID_IPersistPropertyBag, &IID_IObjectSafety}) {
        ComPtr<IUnknown> face;
        ASSERT_EQ(control->QueryInterface(*iid, face.OutVoid()), S_OK) << GuidToRegistryString(*iid);
        EXPECT_EQ(Identity(face.Get()), identity) << GuidToRegistryString(*iid);
    }
    ComPtr<IUnknown> persist, streamInit;
    control->QueryInterface(IID_IPersist, persist.OutVoid());
    control->QueryInterface(IID_IPersistStreamInit, streamInit.OutVoid());
    EXPECT_EQ(persist.Get(), streamInit.Get()) << "IPersist is answered with IPersistStreamInit";

    for (const IID* iid : {&IID_IPersistStorage, &IID_IDataObject, &IID_IQuickActivate,
                           &IID_IProvideClassInfo, &IID_IConnectionPointContainer, &IID_IClassFactory}) {
        // Set to a non-null value first, so the test sees QueryInterface write nullptr when it
        // refuses.
        void* face = reinterpret_cast<void*>(1);
        EXPECT_EQ(control->QueryInterface(*iid, &face), E_NOINTERFACE) << GuidToRegistryString(*iid);
        EXPECT_EQ(face, nullptr);
    }
    CLSID clsid;
    ASSERT_EQ(As<IPersist>(control.Get(), IID_IPersist)->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ImageView);
    DWORD status = 0;
    ASSERT_EQ(As<IOleObject>(control.Get(), IID_IOleObject)->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 131473u);
}

// An outer object that aggregates the control and counts its own references.
class Outer final : public IUnknown {
public:
    // Outer answers only IUnknown itself, and that is what gives the aggregate the outer object's
    // identity.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown) {
            *out = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, out); // everything else is the control's
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }

    // Starts at 1 for the test's own reference; Release never deletes because Outer lives on the
    // stack.
    ULONG references = 1;
    IUnknown* inner = nullptr;
};

TEST(ImageViewIdentity, AggregatedControlDelegatesToItsOuterObject) {
    const long locksBefore = ModuleLocks::Count();
    Outer outer;
    IClassFactory* factory = ImageViewClassFactory();
    void* face = nullptr;
    // An aggregated object can be created only for IID_IUnknown; any other IID is refused with
    // CLASS_E_NOAGGREGATION and face stays null.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IImageView, &face), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(face, nullptr);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    EXPECT_EQ(ModuleLocks::Count(), locksBefore + 1) << "a live object locks the module";
    EXPECT_EQ(outer.references, 1u) << "the inner unknown holds no reference on its outer object";

    ComPtr<IImageView> control;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IImageView, control.OutVoid()), S_OK);
    EXPECT_EQ(outer.references, 2u) << "the interface's reference is counted by the outer object";
    EXPECT_EQ(Identity(control.Get()), &outer) << "the aggregate has the outer object's identity";
    // Identity took a reference through the outer object and released it again, so the count is
    // back to 2.
    EXPECT_EQ(outer.references, 2u);
    control.Reset();
    EXPECT_EQ(outer.references, 1u);

    // The inner unknown held the only reference on the control itself.
    outer.inner->Release();
    EXPECT_EQ(ModuleLocks::Count(), locksBefore) << "the inner unknown's last release destroys the control";
}

TEST(ImageViewIdentity, FactoryLocksAndPlainCreation) {
    const long locksBefore = ModuleLocks::Count();
    IClassFactory* factory = ImageViewClassFactory();
    // LockServer adds to and takes from the same module count that live objects use.
    ASSERT_EQ(factory->LockServer(true), S_OK);
    EXPECT_EQ(ModuleLocks::Count(), locksBefore + 1);
    ASSERT_EQ(factory->LockServer(false), S_OK);
    EXPECT_EQ(ModuleLocks::Count(), locksBefore);

    // A null out pointer is refused before any object is made.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IImageView, nullptr), E_POINTER);
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IStream, &face), E_NOINTERFACE);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(ModuleLocks::Count(), locksBefore) << "the refused object is gone";
}

} // namespace
} // namespace viewer::test
