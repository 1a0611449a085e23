/*
 * Keeps a form's visibility flag in step with an optional presenter. Show and ShowModal run the
 * FormShow hook before anything becomes visible, and Close asks CloseQuery before hiding and, for
 * the application's main form, ending the application.
 */
#include "platform/vcl/form.h"

#include "platform/vcl/application.h"

namespace vcl {

TForm::TForm(std::string name) : TControl(std::move(name)) {
    SetVisible(false);
}

TForm::~TForm() = default;

void TForm::Show() {
    FormShow();
    SetVisible(true);
    if (presenter_)
        presenter_->Show();
}

void TForm::Hide() {
    SetVisible(false);
    if (presenter_)
        presenter_->Hide();
}

int TForm::ShowModal() {
    FormShow();
    // Without a presenter there is no window to wait on, so the form never becomes visible.
    if (!presenter_)
        return mrOk;
    SetVisible(true);
    const int result = presenter_->ShowModal();
    SetVisible(false);
    return result;
}

void TForm::Close() {
    if (!CloseQuery())
        return;
    Hide();
    if (Application.MainForm() == this)
        Application.Terminate();
}

void TForm::Update() {
    if (presenter_)
        presenter_->Repaint();
}

} // namespace vcl
