#pragma once

#include "platform/com/unknown.h"

#include <atomic>

// Counts what keeps a component library loaded: live objects and server locks.
class ModuleLocks {
public:
    static void Lock() { count_.fetch_add(1); }
    static void Unlock() { count_.fetch_sub(1); }
    static long Count() { return count_.load(); }

private:
    static inline std::atomic<long> count_{0};
};

// Identity and reference count of an object that can be aggregated. The object's interfaces
// forward their IUnknown methods to Controlling(): the outer object when aggregated, the
// object's own inner unknown otherwise. The inner unknown alone answers for the object's
// identity and lifetime; the outer object holds it. A live object holds a module lock.
class ObjectRoot {
public:
    ObjectRoot(const ObjectRoot&) = delete;
    ObjectRoot& operator=(const ObjectRoot&) = delete;

    IUnknown* Controlling() const { return controlling_; }
    IUnknown* Inner() { return &inner_; }

    // Creates T (constructed with the outer unknown) and hands out the interface asked for.
    // With an outer object, only IUnknown may be asked for: the inner unknown is what it gets.
    template <typename T> static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer && !(iid == IID_IUnknown))
            return CLASS_E_NOAGGREGATION;
        T* object = new (std::nothrow) T(outer);
        if (!object)
            return E_OUTOFMEMORY;
        IUnknown* inner = object->Inner();
        inner->AddRef();
        const HRESULT hr = inner->QueryInterface(iid, out);
        inner->Release();
        return hr;
    }

protected:
    explicit ObjectRoot(IUnknown* outer);
    virtual ~ObjectRoot();

    // The object's own interface for `iid` (as the IUnknown at its start), without a new
    // reference, or null.
    virtual IUnknown* FindInterface(REFIID iid) = 0;

private:
    struct InnerUnknown final : IUnknown {
        explicit InnerUnknown(ObjectRoot* owner) : owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void** out) override;
        ULONG AddRef() override;
        ULONG Release() override;
        ObjectRoot* owner;
    };

    InnerUnknown inner_{this};
    IUnknown* controlling_;
    std::atomic<ULONG> references_{0};
};
