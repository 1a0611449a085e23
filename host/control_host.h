#pragma once

// The container side of a control: a client site that activates one control in place over the
// whole of a window, as a browser does for an object tag.

#include "platform/com/ole.h"

#include <QObject>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace host {

using Params = std::vector<std::pair<std::string, std::string>>;

class ControlHost final : public QObject, public IOleClientSite, public IOleInPlaceSite {
public:
    explicit ControlHost(QWidget& window);
    ~ControlHost() override;

    // Creates the control through the registry, gives it this site, loads `params` through its
    // property bag (as PARAM texts) and activates it in place. Says what failed in `error`; S_FALSE
    // when the control is shown although it refused some parameters (said in `error` too).
    HRESULT Create(const CLSID& clsid, const Params& params, std::string& error);
    // Deactivates the control and lets it go.
    void Close();

    // IUnknown: the host lives on the stack of its program; counting is for the control's sake.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override { return --references_; }

    // IOleClientSite
    HRESULT SaveObject() override { return S_OK; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(bool) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceSite
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(bool) override { return E_NOTIMPL; }
    HRESULT CanInPlaceActivate() override { return S_OK; }
    HRESULT OnInPlaceActivate() override { return S_OK; }
    HRESULT OnUIActivate() override { return S_OK; }
    HRESULT GetWindowContext(RECT* position, RECT* clip) override;
    HRESULT OnUIDeactivate(bool) override { return S_OK; }
    HRESULT OnInPlaceDeactivate() override { return S_OK; }
    HRESULT OnPosRectChange(const RECT* position) override;

protected:
    // Keeps the control over the whole window when the window is resized.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RECT ClientRect() const;

    QWidget& window_;
    ComPtr<IOleObject> control_;
    ULONG references_ = 1;
};

} // namespace host
