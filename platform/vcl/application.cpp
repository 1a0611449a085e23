/*
 * Defines the one global application object, which keeps forms in creation order. Run shows the
 * first form as the main form before entering the Qt event loop. Exceptions and plain messages go
 * to the message box.
 */
#include "platform/vcl/application.h"

#include "platform/vcl/form.h"
#include "platform/vcl/sysutils.h"

#include <QCoreApplication>

namespace vcl {

TApplication Application;

void TApplication::Initialize(const std::string& program_name) {
    exeName_ = GetCurrentDir() + "/" + program_name;
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    forms_.push_back(std::move(form));
}

int TApplication::Run() {
    if (auto* main = MainForm())
        main->Show();
    return QCoreApplication::exec();
}

void TApplication::Terminate(int exit_code) {
    QCoreApplication::exit(exit_code);
}

void TApplication::DestroyForms() {
    // Popping from the back destroys the newest form first, the reverse of creation order.
    while (!forms_.empty())
        forms_.pop_back();
}

void TApplication::ShowException(const std::exception& error) {
    MessageBox(error.what(), Title, MB_OK | MB_ICONSTOP);
}

void ShowMessage(const std::string& text) {
    ShowMessageBox(text, Application.Title, MB_OK);
}

} // namespace vcl
