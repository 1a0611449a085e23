/*
 * Tests the control's in-place activation inside a Qt container widget. Site is the client and
 * in-place site a container would supply: it reports the container's window and a fixed 320 by 240
 * rectangle, and it records each activation notification in order so the tests can compare the
 * sequence. The tests call SetClientSite, DoVerb, SetObjectRects, InPlaceDeactivate and Close,
 * then check the window the control reports, its geometry and its focus. The last test paints
 * through IViewObject::Draw into a QImage before any window exists.
 */
#include "platform/gdi/device_context.h"
#include "platform/gdi/window.h"
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "viewer/control/tests/image_view_test_support.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace viewer::test {
namespace {

// A container's site: the parent window and the in-place notifications it receives.
class Site final : public IOleClientSite, public IOleInPlaceSite {
public:
    explicit Site(HWND parent) : parent_(parent) {}

    // IOleWindow is answered with the IOleInPlaceSite base, which derives from it; any other IID
    // sets out to null and fails.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *out = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleInPlaceSite || iid == IID_IOleWindow)
            *out = static_cast<IOleInPlaceSite*>(this);
        else
            return *out = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }

    HRESULT SaveObject() override { return S_OK; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(bool) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
    HRESULT GetWindow(HWND* window) override {
        *window = parent_;
        return S_OK;
    }
    HRESULT ContextSensitiveHelp(bool) override { return E_NOTIMPL; }
    HRESULT CanInPlaceActivate() override { return S_OK; }
    HRESULT OnInPlaceActivate() override {
        events.push_back("activate");
        return S_OK;
    }
    HRESULT OnUIActivate() override {
        events.push_back("ui activate");
        return S_OK;
    }
    HRESULT GetWindowContext(RECT* position, RECT* clip) override {
        *position = *clip = RECT{0, 0, 320, 240};
        return S_OK;
    }
    HRESULT OnUIDeactivate(bool) override {
        events.push_back("ui deactivate");
        return S_OK;
    }
    HRESULT OnInPlaceDeactivate() override {
        events.push_back("deactivate");
        return S_OK;
    }
    HRESULT OnPosRectChange(const RECT*) override { return S_OK; }

    // Only counted: the site lives on the test's stack and Release never deletes it, so the final
    // count shows whether the control released every reference it took.
    ULONG references = 1;
    std::vector<std::string> events;

private:
    HWND parent_;
};

// The image starts all white, so any pixel with a gray level below 128 counts as drawn.
bool HasDarkPixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST(ImageViewActivation, ActivatesInPlaceInTheSitesWindowAndDeactivates) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    QWidget container;
    container.resize(400, 300);
    Site site(gdi::WindowFromWidget(&container));
    {
        auto control = NewControl();
        // Each activated control is given a free TCP port as its ServerPort.
        control->put_ServerPort(static_cast<std::int16_t>(vxtest::FreeTcpPort()));
        auto object = As<IOleObject>(control.Get(), IID_IOleObject);
        auto inPlace = As<IOleInPlaceObject>(control.Get(), IID_IOleInPlaceObject);
        HWND window = nullptr;
        // Until DoVerb activates the control in place there is no window, and GetWindow reports
        // E_FAIL.
        EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL) << "no window before activation";
        ASSERT_EQ(object->SetClientSite(&site), S_OK);

        ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, nullptr), S_OK);
        ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
        QWidget* widget = gdi::WidgetFromWindow(window);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), &container);
        EXPECT_EQ(widget->geometry(), QRect(0, 0, 320, 240));
        const RECT moved{10, 20, 110, 120};
        ASSERT_EQ(inPlace->SetObjectRects(&moved, &moved), S_OK);
        // RECT right and bottom are exclusive, so {10, 20, 110, 120} becomes a 100 by 100 geometry
        // at 10, 20.
        EXPECT_EQ(widget->geometry(), QRect(10, 20, 100, 100));

        ASSERT_EQ(object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, nullptr), S_OK);
        HWND again = nullptr;
        inPlace->GetWindow(&again);
        EXPECT_EQ(again, window) << "a second verb keeps the window";

        ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
        EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
        // UI activation follows in-place activation and is undone first when the control
        // deactivates.
        EXPECT_EQ(site.events,
                  (std::vector<std::string>{"activate", "ui activate", "ui deactivate", "deactivate"}));

        // Activated again: a new window, reception restarted with the current properties.
        ASSERT_EQ(object->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, nullptr), S_OK);
        EXPECT_EQ(inPlace->GetWindow(&window), S_OK);
        ASSERT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
        // Close removes the window, just as InPlaceDeactivate did.
        EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
        // Clearing the site here is what lets the count fall back to 1 below.
        ASSERT_EQ(object->SetClientSite(nullptr), S_OK);
    }
    EXPECT_EQ(site.references, 1u) << "the control let go of its site";
}

TEST(ImageViewActivation, AClickGivesTheControlTheFocusAndMakesItUiActive) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    QWidget container;
    container.resize(400, 300);
    container.show();
    container.activateWindow();
    // Up to 100 rounds of 10 ms event processing give the window system time to make the container
    // active.
    for (int i = 0; i < 100 && !container.isActiveWindow(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(container.isActiveWindow()) << "the focus goes only to a widget of the active window";
    Site site(gdi::WindowFromWidget(&container));
    auto control = NewControl();
    control->put_ServerPort(static_cast<std::int16_t>(vxtest::FreeTcpPort()));
    auto object = As<IOleObject>(control.Get(), IID_IOleObject);
    ASSERT_EQ(object->SetClientSite(&site), S_OK);
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, nullptr), S_OK);
    HWND window = nullptr;
    ASSERT_EQ(As<IOleInPlaceObject>(control.Get(), IID_IOleInPlaceObject)->GetWindow(&window), S_OK);
    QWidget* widget = gdi::WidgetFromWindow(window);
    ASSERT_NE(widget, nullptr);
    // In-place activation alone does not make the control UI active.
    EXPECT_EQ(site.events, std::vector<std::string>{"activate"});

    // A click inside the control's widget must give it the focus and raise exactly one
    // OnUIActivate.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->hasFocus());
    EXPECT_EQ(site.events, (std::vector<std::string>{"activate", "ui activate"})) << "once, for the click";
    ASSERT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
    ASSERT_EQ(object->SetClientSite(nullptr), S_OK);
}

TEST(ImageViewActivation, DrawsTheConnectingTextBeforeAnyWindow) {
    auto control = NewControl();
    auto view = As<IViewObject>(control.Get(), IID_IViewObject);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter and its device context end with this block, so drawing is finished before
        // the image is scanned.
        QPainter painter(&image);
        gdi::DeviceContext dc(painter);
        const RECT bounds{0, 0, 200, 100};
        // An aspect other than content is refused, and so is a null bounds rectangle.
        EXPECT_EQ(view->Draw(DVASPECT_CONTENT + 1, &dc, &bounds), DV_E_DVASPECT);
        EXPECT_EQ(view->Draw(DVASPECT_CONTENT, &dc, nullptr), E_INVALIDARG);
        ASSERT_EQ(view->Draw(DVASPECT_CONTENT, &dc, &bounds), S_OK);
    }
    EXPECT_TRUE(HasDarkPixels(image)) << "the state text of code 1";
}

} // namespace
} // namespace viewer::test
