#pragma once

#include "platform/vcl/controls.h"

#include <string>

namespace vcl {

constexpr int mrNone = 0;
constexpr int mrOk = 1;

// How a form is shown: a window view, or none (batch mode and tests).
class FormPresenter {
public:
    virtual ~FormPresenter() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Returns when the form's modal window closed.
    virtual int ShowModal() = 0;
    // Paints the form's pending changes at once.
    virtual void Repaint() = 0;
};

// The model of a window: its caption, visibility and life events. Main thread only.
class TForm : public TControl {
public:
    explicit TForm(std::string name);
    ~TForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value) { Assign(caption_, value); }

    // Runs FormShow, then shows the window.
    void Show();
    void Hide();
    // Runs FormShow and the modal window; without a presenter returns mrOk at once.
    int ShowModal();
    // Asks CloseQuery; then hides the form, and closing the main form ends the application.
    void Close();
    // Immediate repaint.
    void Update();

    void SetPresenter(FormPresenter* presenter) { presenter_ = presenter; }

protected:
    virtual void FormShow() {}
    virtual bool CloseQuery() { return true; }

private:
    std::string caption_;
    FormPresenter* presenter_ = nullptr;
};

} // namespace vcl
