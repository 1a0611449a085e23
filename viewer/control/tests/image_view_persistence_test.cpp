/*
 * Tests both persistence paths of the control: the IStream format, checked against bytes built by
 * hand, and the property bag that page PARAMs use. Bytes appends fields in the stream's order, and
 * DefaultStream gives the exact bytes of a fresh control. ChangedControl and kChanged give a
 * control that differs from the defaults in every property, so a load that changes anything shows
 * up. Saved and LoadStream wrap IPersistStreamInit over memory streams; Params and LoadBag do the
 * same for a memory property bag filled with PARAM texts.
 */
#include "viewer/control/tests/image_view_test_support.h"

#include <string_view>

namespace viewer::test {
namespace {

// Little-endian stream bytes, built field by field.
struct Bytes {
    std::vector<std::uint8_t> data;
    Bytes& U16(std::uint16_t v) { return Raw(&v, 2); }
    Bytes& U32(std::uint32_t v) { return Raw(&v, 4); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    Bytes& Text(std::u16string_view s) { // VT_BSTR with count and terminator
        // The count covers the text and its terminator: u"a" gives a count of 4, two text bytes,
        // then the zero terminator.
        U16(VT_BSTR).U32(static_cast<std::uint32_t>(s.size() * 2 + 2));
        Raw(s.data(), s.size() * 2);
        return U16(0);
    }
    Bytes& Raw(const void* p, std::size_t n) {
        data.insert(data.end(), static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
        return *this;
    }
};

Bytes DefaultStream(std::uint32_t version = 0x0710) {
    Bytes b;
    // The version, then the default extent of 5080 by 5080, then the seven properties in dispid
    // order: ServerAddress, ServerPort, MulticastAddress, RecvPort, FPSAverage, DebugMode,
    // DrawArea.
    b.U32(version).U32(5080).U32(5080);
    b.Text(u"127.0.0.1").U16(VT_I2).U16(10001);
    b.Text(u"224.0.0.1").U16(VT_I2).U16(10002);
    // With the two strings this comes to 88 bytes, which GetSizeMax must also report.
    b.U16(VT_I4).U32(10).U16(VT_I2).U16(0).U16(VT_R4).F32(1.0f);
    return b;
}

std::vector<std::uint8_t> Saved(IUnknown* control) {
    auto persist = As<IPersistStreamInit>(control, IID_IPersistStreamInit);
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateMemoryStream({}, stream.Out()), S_OK);
    EXPECT_EQ(persist->Save(stream.Get(), true), S_OK);
    return MemoryStreamBytes(stream.Get());
}

HRESULT LoadStream(IUnknown* control, std::vector<std::uint8_t> bytes) {
    auto persist = As<IPersistStreamInit>(control, IID_IPersistStreamInit);
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateMemoryStream(std::move(bytes), stream.Out()), S_OK);
    return persist->Load(stream.Get());
}

// A control whose every property differs from its default.
ComPtr<IImageView> ChangedControl() {
    auto control = NewControl();
    Bstr address(SysAllocString(u"10.1.2.3"));
    control->put_ServerAddress(address.Get());
    // ServerPort is a signed short: -25536 holds the bits of 40000, since 65536 - 25536 = 40000.
    control->put_ServerPort(-25536); // port 40000
    // A null address is kept as a null string rather than an empty one, and the round trip below
    // checks this.
    control->put_MulticastAddress(nullptr);
    control->put_RecvPort(4321);
    control->put_FPSAverage(3);
    control->put_DebugMode(1);
    control->put_DrawArea(0.75f);
    return control;
}

const Properties kChanged{"10.1.2.3", -25536, "(null)", 4321, 3, 1, 0.75f};

TEST(ImageViewStream, SavesTheDefaultsByteForByte) {
    auto control = NewControl();
    EXPECT_EQ(Saved(control.Get()), DefaultStream().data);
    std::uint64_t size = 0;
    ASSERT_EQ(As<IPersistStreamInit>(control.Get(), IID_IPersistStreamInit)->GetSizeMax(&size), S_OK);
    // GetSizeMax must equal the exact number of bytes that Save writes.
    EXPECT_EQ(size, DefaultStream().data.size());
}

TEST(ImageViewStream, RoundTripKeepsEveryPropertyAndTheNullString) {
    auto source = ChangedControl();
    auto oleObject = As<IOleObject>(source.Get(), IID_IOleObject);
    const SIZEL extent{1234, 567};
    ASSERT_EQ(oleObject->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    const auto bytes = Saved(source.Get());
    Bytes nullString;
    // A VT_BSTR tag followed by a count of zero is how the null MulticastAddress appears in the
    // saved bytes.
    nullString.U16(VT_BSTR).U32(0);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), nullString.data.begin(), nullString.data.end()),
              bytes.end());

    auto copy = NewControl();
    ASSERT_EQ(LoadStream(copy.Get(), bytes), S_OK);
    EXPECT_EQ(Read(copy.Get()), kChanged);
    EXPECT_EQ(Saved(copy.Get()), bytes) << "saved again, the same bytes";
    SIZEL loaded;
    ASSERT_EQ(As<IOleObject>(copy.Get(), IID_IOleObject)->GetExtent(DVASPECT_CONTENT, &loaded), S_OK);
    EXPECT_EQ(loaded.cx, 1234);
    EXPECT_EQ(loaded.cy, 567);
}

TEST(ImageViewStream, OlderVersionsLoad) {
    auto control = ChangedControl();
    // Version 0x0700 is below the current one, so it loads, and its default values replace every
    // changed property.
    ASSERT_EQ(LoadStream(control.Get(), DefaultStream(0x0700).data), S_OK);
    EXPECT_EQ(Read(control.Get()), kDefaults);
}

// Whatever a hostile stream holds, the load fails cleanly and the control is as it was.
TEST(ImageViewStream, BadStreamsFailAndChangeNothing) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;
    // Any version above the current one is refused, up to the largest 32-bit value.
    cases.emplace_back("version 0x0711", DefaultStream(0x0711).data);
    cases.emplace_back("version 0xFFFFFFFF", DefaultStream(0xFFFFFFFF).data);
    const auto whole = DefaultStream().data;
    // Every proper prefix of the default stream, from empty to one byte short, must fail.
    for (std::size_t length = 0; length < whole.size(); ++length)
        cases.emplace_back(
            "truncated to " + std::to_string(length),
            std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
    // Builds a stream whose first property is a string with the given count, followed by
    // bytesAfter UTF-16 units of text.
    auto withString = [](std::uint32_t count, std::size_t bytesAfter) {
        Bytes b;
        b.U32(0x0710).U32(1).U32(1).U16(VT_BSTR).U32(count);
        for (std::size_t i = 0; i < bytesAfter; ++i)
            b.U16(0x41);
        return b.data;
    };
    cases.emplace_back("odd string count", withString(5, 3));
    cases.emplace_back("string count 1", withString(1, 1));
    // Even counts too large for the bytes present fail on a short read without allocating the
    // count.
    cases.emplace_back("string count 0xFFFFFFFE", withString(0xFFFFFFFE, 8));
    cases.emplace_back("string count past the stream's end", withString((1u << 20) + 2, 8));
    auto withFirst = [](auto write) {
        Bytes b;
        b.U32(0x0710).U32(1).U32(1);
        write(b);
        return b.data;
    };
    cases.emplace_back("VT_DISPATCH", withFirst([](Bytes& b) { b.U16(VT_DISPATCH).U32(0x12345678).U32(0); }));
    cases.emplace_back("VT_UNKNOWN", withFirst([](Bytes& b) { b.U16(VT_UNKNOWN).U32(0); }));
    // VT_I4 with VT_BYREF set is not one of the four accepted tags.
    cases.emplace_back("VT_I4 | VT_BYREF", withFirst([](Bytes& b) { b.U16(0x4003).U32(0); }));
    Bytes wrongType;
    // Every field here is well formed, but ServerPort is text that cannot become a short, so
    // Load's conversion pass fails before any property is set.
    wrongType.U32(0x0710).U32(1).U32(1).Text(u"a").Text(u"not a port").Text(u"b").U16(VT_I2).U16(2);
    wrongType.U16(VT_I4).U32(10).U16(VT_I2).U16(0).U16(VT_R4).F32(1.0f);
    cases.emplace_back("text for a short", wrongType.data);

    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        auto control = ChangedControl();
        EXPECT_FALSE(Succeeded(LoadStream(control.Get(), bytes)));
        // Each case must leave all seven properties as ChangedControl set them.
        EXPECT_EQ(Read(control.Get()), kChanged);
    }
}

TEST(ImageViewStream, ConvertibleTypesAreTakenAsTheirProperty) {
    Bytes b;
    b.U32(0x0710).U32(1).U32(1);
    // Each value is stored in a type different from its property and converted on load: text to
    // short, long to text, float to short, short to long, long to short and short to float.
    b.Text(u"1.2.3.4").Text(u"80").U16(VT_I4).U32(0).U16(VT_R4).F32(2.0f);
    b.U16(VT_I2).U16(4).U16(VT_I4).U32(1).U16(VT_I2).U16(2);
    auto control = NewControl();
    ASSERT_EQ(LoadStream(control.Get(), b.data), S_OK);
    EXPECT_EQ(Read(control.Get()), (Properties{"1.2.3.4", 80, "0", 2, 4, 1, 2.0f}));
}

// Every PARAM is written as a VT_BSTR, as a page's text would be.
ComPtr<IPropertyBag> Params(std::initializer_list<std::pair<const char16_t*, const char*>> params) {
    ComPtr<IPropertyBag> bag;
    EXPECT_EQ(CreateMemoryPropertyBag(bag.Out()), S_OK);
    for (const auto& [name, text] : params) {
        Variant value;
        value.vt = VT_BSTR;
        value.bstrVal = BstrFromUtf8(text);
        EXPECT_EQ(bag->Write(name, &value), S_OK);
    }
    return bag;
}

HRESULT LoadBag(IUnknown* control, IPropertyBag* bag) {
    return As<IPersistPropertyBag>(control, IID_IPersistPropertyBag)->Load(bag, nullptr);
}

// PARAM texts of an object tag are converted to each property's type.
TEST(ImageViewPropertyBag, LoadsParamTexts) {
    auto control = NewControl();
    auto bag = Params({{u"DrawArea", "0.5"},
                       {u"DebugMode", "1"},
                       {u"Zoom", "3"},
                       {u"serverport", "554"},
                       {u"RecvPort", "not a number"},
                       {u"ServerAddress", "192.0.2.1"},
                       {u"_cx", "9000"}});
    // Skipped PARAMs do not make the load fail; only a failing setter would.
    ASSERT_EQ(LoadBag(control.Get(), bag.Get()), S_OK);
    Properties expected = kDefaults;
    expected.drawArea = 0.5f;
    expected.debugMode = 1;
    expected.serverPort = 554;
    expected.serverAddress = "192.0.2.1";
    EXPECT_EQ(Read(control.Get()), expected) << "unknown names and unconvertible texts are passed over";
    SIZEL extent;
    ASSERT_EQ(As<IOleObject>(control.Get(), IID_IOleObject)->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, 9000);
    // _cy was not given, so the default height remains.
    EXPECT_EQ(extent.cy, 5080);
}

// A page may ask for any ring length: it is held as given, saved as given, and costs no memory.
TEST(ImageViewPropertyBag, HugeRingLengthIsHeldWithTheOtherParams) {
    auto control = NewControl();
    // 2000000000 fits the 32-bit FPSAverage and is stored unchanged.
    auto bag = Params({{u"FPSAverage", "2000000000"}, {u"DebugMode", "1"}});
    EXPECT_EQ(LoadBag(control.Get(), bag.Get()), S_OK);
    Properties expected = kDefaults;
    expected.fpsAverage = 2000000000;
    expected.debugMode = 1;
    EXPECT_EQ(Read(control.Get()), expected);
    auto copy = NewControl();
    // The large value also survives a save to a stream and a reload.
    ASSERT_EQ(LoadStream(copy.Get(), Saved(control.Get())), S_OK);
    EXPECT_EQ(Read(copy.Get()), expected);
}

TEST(ImageViewPropertyBag, SaveThenLoadRoundTrip) {
    auto source = ChangedControl();
    ComPtr<IPropertyBag> bag;
    ASSERT_EQ(CreateMemoryPropertyBag(bag.Out()), S_OK);
    // Save ignores its third argument; the second asks it to clear the dirty flag.
    ASSERT_EQ(As<IPersistPropertyBag>(source.Get(), IID_IPersistPropertyBag)->Save(bag.Get(), true, true),
              S_OK);
    std::vector<std::u16string> names;
    for (const auto& [name, value] : MemoryPropertyBagEntries(bag.Get()))
        names.push_back(name);
    // The extent names come first, then the properties in dispid order, as Save writes them; the
    // list also shows that this bag keeps the order of writes.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"_cx", u"_cy", u"ServerAddress", u"ServerPort",
                                                  u"MulticastAddress", u"RecvPort", u"FPSAverage",
                                                  u"DebugMode", u"DrawArea"}));
    auto copy = NewControl();
    ASSERT_EQ(LoadBag(copy.Get(), bag.Get()), S_OK);
    EXPECT_EQ(Read(copy.Get()), kChanged);
}

} // namespace
} // namespace viewer::test
