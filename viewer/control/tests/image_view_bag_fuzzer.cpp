// Feeds arbitrary PARAMs to the control, as a hostile page would: each input line is NAME=VALUE.
// Loading must succeed or fail cleanly; what it takes must persist and load again.
#include "viewer/control/image_view.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Each NAME=VALUE line becomes a VT_BSTR entry in a memory property bag, and a line without '=' is
// skipped; the control then loads the bag, saves to a stream and loads that stream again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ComPtr<IPersistPropertyBag> control;
    if (Failed(ObjectRoot::CreateInstance<viewer::ImageView>(nullptr, IID_IPersistPropertyBag,
                                                             control.OutVoid())))
        return 0;
    ComPtr<IPropertyBag> bag;
    if (Failed(CreateMemoryPropertyBag(bag.Out())))
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        // The last line may have no newline: find returns npos, which is clamped to the input's
        // size, and remove_prefix is clamped the same way so the loop ends.
        const std::size_t end = std::min(input.find('\n'), input.size());
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::u16string name = Utf8ToUtf16(line.substr(0, equals));
        Variant value;
        value.vt = VT_BSTR;
        value.bstrVal = BstrFromUtf8(line.substr(equals + 1));
        bag->Write(name.c_str(), &value);
    }
    // A refused load is an acceptable outcome; only what the control accepted must survive Save
    // and Load.
    if (Failed(control->Load(bag.Get(), nullptr)))
        return 0;
    ComPtr<IPersistStreamInit> stream;
    control->QueryInterface(IID_IPersistStreamInit, stream.OutVoid());
    ComPtr<IStream> saved;
    CreateMemoryStream({}, saved.Out());
    // Trapping makes the fuzzer report a failure to save or reload the accepted state as a crash.
    if (Failed(stream->Save(saved.Get(), true)))
        __builtin_trap();
    // Rewound so that Load starts at the first byte just written.
    saved->Seek(0, STREAM_SEEK_SET, nullptr);
    if (Failed(stream->Load(saved.Get())))
        __builtin_trap();
    return 0;
}
