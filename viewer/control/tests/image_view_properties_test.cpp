/*
 * Checks the control's seven properties through its own interface, through IDispatch and through
 * IObjectSafety. Each test makes a fresh control with NewControl and compares whole states with
 * Read and kDefaults from the support header. The string cases pin down that getters hand out
 * copies and that null and empty strings stay apart. The numeric cases show that setters store any
 * value. The dispatch cases cover name lookup, conversion and error codes, and the safety cases
 * show how a mask limits which option bits a call may change.
 */
#include "viewer/control/tests/image_view_test_support.h"

namespace viewer::test {
namespace {

// A fresh control must report every value of kDefaults at once; on a mismatch, PrintTo prints both
// records.
TEST(ImageViewProperties, DefaultsOfANewControl) {
    auto control = NewControl();
    EXPECT_EQ(Read(control.Get()), kDefaults);
    EXPECT_EQ(static_cast<ImageView*>(control.Get())->View().ReceiverState(), 1)
        << "shows \"connecting\" first";
}

TEST(ImageViewProperties, StringGettersHandOutNewCopiesAndKeepNull) {
    auto control = NewControl();
    Bstr first, second;
    ASSERT_EQ(control->get_ServerAddress(first.Out()), S_OK);
    ASSERT_EQ(control->get_ServerAddress(second.Out()), S_OK);
    EXPECT_NE(first.Get(), second.Get()) << "each caller frees its own copy";
    // The default server address has nine characters, so its UTF-16 copy is 18 bytes long; a
    // getter that dropped or padded characters would change this.
    EXPECT_EQ(SysStringByteLen(first.Get()), 18u);

    Bstr address(SysAllocString(u"192.0.2.7"));
    ASSERT_EQ(control->put_ServerAddress(address.Get()), S_OK);
    EXPECT_EQ(Text(control.Get(), &IImageView::get_ServerAddress), "192.0.2.7");

    // Putting null is accepted for both string properties; one is then read raw and the other
    // through Text.
    EXPECT_EQ(control->put_ServerAddress(nullptr), S_OK);
    EXPECT_EQ(control->put_MulticastAddress(nullptr), S_OK);
    Bstr none;
    ASSERT_EQ(control->get_ServerAddress(none.Out()), S_OK);
    EXPECT_EQ(none.Get(), nullptr) << "a null string is held and given back as null";
    // Text turns a null result into the placeholder "(null)", which is how the null multicast
    // address shows here.
    EXPECT_EQ(Text(control.Get(), &IImageView::get_MulticastAddress), "(null)");

    Bstr empty(SysAllocString(u""));
    ASSERT_EQ(control->put_ServerAddress(empty.Get()), S_OK);
    Bstr back;
    ASSERT_EQ(control->get_ServerAddress(back.Out()), S_OK);
    ASSERT_NE(back.Get(), nullptr) << "an empty string is not a null one";
    // The returned copy has zero characters, so the empty value comes back as an allocated
    // zero-length string.
    EXPECT_EQ(SysStringLen(back.Get()), 0u);

    // A null out-pointer is refused with E_POINTER by a string getter and by the float getter
    // alike.
    EXPECT_EQ(control->get_ServerAddress(nullptr), E_POINTER);
    EXPECT_EQ(control->get_DrawArea(nullptr), E_POINTER);
}

TEST(ImageViewProperties, SettersStoreWithoutRangeChecks) {
    auto control = NewControl();
    ASSERT_EQ(control->put_ServerPort(-1), S_OK); // port 65535
    ASSERT_EQ(control->put_RecvPort(0), S_OK);
    // Negative values are stored unchanged too, so -7 reads back from the 16-bit DebugMode.
    ASSERT_EQ(control->put_DebugMode(-7), S_OK);
    ASSERT_EQ(control->put_DrawArea(2.5f), S_OK);
    // Any ring length is held as set; the rings themselves stay within 65536 entries.
    for (const std::int32_t value : {5, 0, -3, 65536, 65537, INT32_MAX}) {
        // Zero, negatives and values past 65536 are all accepted with S_OK and read back
        // unchanged.
        EXPECT_EQ(control->put_FPSAverage(value), S_OK) << value;
        std::int32_t held = 0;
        ASSERT_EQ(control->get_FPSAverage(&held), S_OK);
        EXPECT_EQ(held, value);
    }
    // Read collects all seven values, so the port, debug and area values set above are checked
    // again after the FPSAverage loop.
    const Properties p = Read(control.Get());
    // ServerPort is a signed 16-bit field, so the -1 put above reads back as -1.
    EXPECT_EQ(p.serverPort, -1);
    EXPECT_EQ(p.recvPort, 0);
    EXPECT_EQ(p.debugMode, -7);
    EXPECT_EQ(p.drawArea, 2.5f);
}

// Script reaches the properties through IDispatch, driven by the type library.
TEST(ImageViewProperties, DispatchByNameWithConversions) {
    auto control = NewControl();
    // The name is matched without regard to case: this spelling still resolves to DrawArea's
    // DISPID 7.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"drawAREA")};
    DISPID id = 0;
    ASSERT_EQ(control->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 7);
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Zoom")};
    // An unknown name fails with DISP_E_UNKNOWNNAME and sets the returned id to DISPID_UNKNOWN
    // instead of leaving the old 7.
    EXPECT_EQ(control->GetIDsOfNames(GUID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    Variant text;
    text.vt = VT_BSTR;
    // A string holding a number is converted to the property's float type, so the put of "0.5"
    // reads back as VT_R4 0.5.
    text.bstrVal = BstrFromUtf8("0.5");
    DISPID named = DISPID_PROPERTYPUT;
    // One argument, named as DISPID_PROPERTYPUT, which is the form a property put takes.
    DISPPARAMS put{&text, &named, 1, 1};
    ASSERT_EQ(control->Invoke(7, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    DISPPARAMS none;
    Variant result;
    ASSERT_EQ(control->Invoke(7, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_R4);
    EXPECT_EQ(result.fltVal, 0.5f);

    Variant bad;
    bad.vt = VT_BSTR;
    // A string with no numeric reading cannot be converted for property 6, so the put fails with
    // DISP_E_TYPEMISMATCH.
    bad.bstrVal = BstrFromUtf8("loud");
    DISPPARAMS badPut{&bad, &named, 1, 1};
    std::uint32_t argumentError = 99;
    EXPECT_EQ(
        control->Invoke(6, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &badPut, nullptr, nullptr, &argumentError),
        DISP_E_TYPEMISMATCH);
    // The argument-error output changes from 99 to 0, the index of the only argument.
    EXPECT_EQ(argumentError, 0u);
    // No member has DISPID 8, so a get on it fails with DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(control->Invoke(8, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    // A get that is passed one argument, the put parameters, is refused with DISP_E_BADPARAMCOUNT.
    EXPECT_EQ(control->Invoke(7, GUID_NULL, 0, DISPATCH_PROPERTYGET, &put, &result, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);

    ComPtr<ITypeInfo> info;
    ASSERT_EQ(control->GetTypeInfo(0, 0, info.Out()), S_OK);
    Bstr name, help;
    // Member id 1 is documented as ServerAddress, with a help string taken from the type library.
    ASSERT_EQ(info->GetDocumentation(1, name.Out(), help.Out()), S_OK);
    EXPECT_EQ(BstrToUtf8(name.Get()), "ServerAddress");
    EXPECT_EQ(BstrToUtf8(help.Get()), "ﾌﾟﾛﾊﾟﾃｨ ServerAddress");
}

TEST(ImageViewProperties, ObjectSafety) {
    auto control = NewControl();
    auto safety = As<IObjectSafety>(control.Get(), IID_IObjectSafety);
    std::uint32_t supported = 9, enabled = 9;
    // Either null out-pointer gives E_POINTER.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, nullptr, &enabled), E_POINTER);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, nullptr), E_POINTER);
    // An interface the control does not cover gives E_NOINTERFACE and still writes zero over both
    // 9s.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IStream, &supported, &enabled), E_NOINTERFACE);
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    // Two option bits are supported, 1 and 2, which the table below calls caller and data.
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 0u) << "none enabled at construction";

    // Each step is read back through IDispatch, so the IPersistPropertyBag step shows one enabled
    // set shared by the interfaces. Only bits inside the mask change: the second step keeps 1 and
    // sets 2, giving 3.
    const struct {
        REFIID iid;
        std::uint32_t mask, options;
        HRESULT result;
        std::uint32_t enabledAfter;
    } steps[] = {
        {IID_IDispatch, 3, 1, S_OK, 1},           // caller only
        {IID_IPersistPropertyBag, 2, 2, S_OK, 3}, // data added; the caller bit outside the mask stays
        {IID_IDispatch, 1, 0, S_OK, 2},           // caller cleared
        {IID_IDispatch, 4, 4, E_FAIL, 2},         // an unknown bit is refused
        {IID_IDispatch, 7, 3, E_FAIL, 2},         {IID_IStream, 3, 3, E_NOINTERFACE, 2},
    };
    // A mask with any bit outside the supported 3 fails with E_FAIL and changes nothing, even
    // where its known bits would have set bit 1, as in the mask 7 step.
    for (const auto& step : steps) {
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(step.iid, step.mask, step.options), step.result);
        ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
        EXPECT_EQ(enabled, step.enabledAfter) << step.mask << " " << step.options;
    }
}

} // namespace
} // namespace viewer::test
