/*
 * Builds, once per process, the IDispatch side of IImageView from the module's type library,
 * pairing the interface described there with a table of the accessor members. Callers receive null
 * when it could not be built.
 */
#include "viewer/control/image_view_dispatch.h"

#include "viewer/registration/module_registration.h"

#include <optional>

namespace viewer {

namespace {

using Dispatch = TypeLibraryDispatch<IImageView>;

// IImageView's methods in vtable order; the type library says which is which.
const Dispatch::Accessor kAccessors[] = {
    &IImageView::get_ServerAddress, &IImageView::put_ServerAddress,    &IImageView::get_ServerPort,
    &IImageView::put_ServerPort,    &IImageView::get_MulticastAddress, &IImageView::put_MulticastAddress,
    &IImageView::get_RecvPort,      &IImageView::put_RecvPort,         &IImageView::get_FPSAverage,
    &IImageView::put_FPSAverage,    &IImageView::get_DebugMode,        &IImageView::put_DebugMode,
    &IImageView::get_DrawArea,      &IImageView::put_DrawArea,
};

// Gives nullopt when there is no type library, it has no IImageView, its IID differs, or the
// accessor table does not fit the description.
std::optional<Dispatch> MakeDispatch() {
    const TypeLibrary* library = ModuleTypeLibrary();
    const TypeLibInterface* face = library ? library->FindInterface("IImageView") : nullptr;
    if (!face || !(face->iid == IID_IImageView))
        return std::nullopt;
    Dispatch dispatch(*face, kAccessors);
    if (!dispatch.Consistent())
        return std::nullopt;
    return dispatch;
}

} // namespace

const Dispatch* ImageViewDispatch() {
    // Built on the first call under the language's one-time static initialization; a failure is
    // kept too and never retried.
    static const std::optional<Dispatch> dispatch = MakeDispatch();
    return dispatch ? &*dispatch : nullptr;
}

} // namespace viewer
