// Feeds arbitrary bytes to the control's stream loading: it must fail or succeed cleanly, never
// crash or allocate without bound, and a stream it accepts must save again to a loadable stream.
#include "viewer/control/image_view.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ComPtr<IPersistStreamInit> control;
    if (Failed(ObjectRoot::CreateInstance<viewer::ImageView>(nullptr, IID_IPersistStreamInit,
                                                             control.OutVoid())))
        return 0;
    ComPtr<IStream> stream;
    if (Failed(CreateMemoryStream(std::vector<std::uint8_t>(data, data + size), stream.Out())))
        return 0;
    if (Failed(control->Load(stream.Get())))
        return 0;
    ComPtr<IStream> saved;
    CreateMemoryStream({}, saved.Out());
    if (Failed(control->Save(saved.Get(), true)))
        __builtin_trap();
    saved->Seek(0, STREAM_SEEK_SET, nullptr);
    if (Failed(control->Load(saved.Get())))
        __builtin_trap();
    return 0;
}
