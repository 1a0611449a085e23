/*
 * Ties each object's lifetime to a module lock and gives the inner unknown its identity and
 * reference count.
 */
#include "platform/com/object_root.h"

ObjectRoot::ObjectRoot(IUnknown* outer) : controlling_(outer ? outer : &inner_) {
    ModuleLocks::Lock();
}

ObjectRoot::~ObjectRoot() {
    ModuleLocks::Unlock();
}

HRESULT ObjectRoot::InnerUnknown::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    // Asking for IUnknown always yields the inner unknown, even when the object is aggregated.
    IUnknown* found = iid == IID_IUnknown ? this : owner->FindInterface(iid);
    *out = found;
    if (!found)
        return E_NOINTERFACE;
    found->AddRef();
    return S_OK;
}

ULONG ObjectRoot::InnerUnknown::AddRef() {
    return ++owner->references_;
}

// The last Release deletes the object through the virtual destructor, which drops the module lock.
ULONG ObjectRoot::InnerUnknown::Release() {
    const ULONG left = --owner->references_;
    if (left == 0)
        delete owner;
    return left;
}
