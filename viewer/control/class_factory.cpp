/*
 * Supplies a single static factory object that creates ImageView objects, possibly inside an outer
 * object, and forwards server locks to the module lock count.
 */
#include "viewer/control/class_factory.h"

#include "viewer/control/image_view.h"

namespace viewer {

namespace {

class ImageViewFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!(iid == IID_IUnknown) && !(iid == IID_IClassFactory))
            return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    // Fixed counts: the static object is never freed, so its references need no counting.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        // The outer unknown goes to ObjectRoot, which builds the aggregated or the plain object.
        return ObjectRoot::CreateInstance<ImageView>(outer, iid, out);
    }

    // Each lock must be matched by an unlock to balance the module count.
    HRESULT LockServer(bool lock) override {
        if (lock)
            ModuleLocks::Lock();
        else
            ModuleLocks::Unlock();
        return S_OK;
    }
};

} // namespace

IClassFactory* ImageViewClassFactory() {
    static ImageViewFactory factory;
    return &factory;
}

} // namespace viewer
