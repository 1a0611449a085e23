#pragma once

#include "platform/com/unknown.h"

#include <atomic>

// IUnknown for a small object with one interface I (identified by `kIid`) besides IUnknown: a
// reference count that starts at 0 and deletes the object at its last release.
template <typename I, const IID& kIid> class SimpleObject : public I {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!(iid == IID_IUnknown) && !(iid == kIid))
            return E_NOINTERFACE;
        *out = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~SimpleObject() = default;

private:
    std::atomic<ULONG> references_{0};
};
