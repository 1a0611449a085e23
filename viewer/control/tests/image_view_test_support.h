/*
 * Builds the control for tests and reads its state back as one comparable record. String
 * properties pass through Text, which marks a null string so it differs from an empty one. Read
 * gathers every getter into Properties, which compares field by field and which gtest prints
 * through PrintTo. Failures are reported with EXPECT, so a test goes on with whatever was
 * returned.
 */
#pragma once

#include "viewer/control/image_view.h"

#include <gtest/gtest.h>

namespace viewer::test {

// A new control, held through IImageView.
inline ComPtr<IImageView> NewControl() {
    ComPtr<IImageView> control;
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_EQ(ObjectRoot::CreateInstance<ImageView>(nullptr, IID_IImageView, control.OutVoid()), S_OK);
    return control;
}

template <typename I> ComPtr<I> As(IUnknown* object, REFIID iid) {
    ComPtr<I> face;
    EXPECT_EQ(object->QueryInterface(iid, face.OutVoid()), S_OK);
    return face;
}

inline std::string Text(IImageView* control, HRESULT (IImageView::*getter)(BSTR*)) {
    Bstr text;
    EXPECT_EQ((control->*getter)(text.Out()), S_OK);
    // A null BSTR becomes "(null)", so null and empty strings stay distinguishable in comparisons.
    return text.Get() ? BstrToUtf8(text.Get()) : "(null)";
}

// The seven properties as one comparable record.
struct Properties {
    std::string serverAddress;
    std::int16_t serverPort;
    std::string multicastAddress;
    std::int16_t recvPort;
    std::int32_t fpsAverage;
    std::int16_t debugMode;
    float drawArea;
    friend bool operator==(const Properties&, const Properties&) = default;
};

inline Properties Read(IImageView* control) {
    // Value-initialized, so a getter that fails without writing leaves zero.
    Properties p{};
    p.serverAddress = Text(control, &IImageView::get_ServerAddress);
    p.multicastAddress = Text(control, &IImageView::get_MulticastAddress);
    EXPECT_EQ(control->get_ServerPort(&p.serverPort), S_OK);
    EXPECT_EQ(control->get_RecvPort(&p.recvPort), S_OK);
    EXPECT_EQ(control->get_FPSAverage(&p.fpsAverage), S_OK);
    EXPECT_EQ(control->get_DebugMode(&p.debugMode), S_OK);
    EXPECT_EQ(control->get_DrawArea(&p.drawArea), S_OK);
    return p;
}

// gtest finds this by name to print a Properties value in failure messages.
inline void PrintTo(const Properties& p, std::ostream* out) {
    *out << "{" << p.serverAddress << ", " << p.serverPort << ", " << p.multicastAddress << ", " << p.recvPort
         << ", " << p.fpsAverage << ", " << p.debugMode << ", " << p.drawArea << "}";
}

inline const Properties kDefaults{"127.0.0.1", 10001, "224.0.0.1", 10002, 10, 0, 1.0f};

} // namespace viewer::test
