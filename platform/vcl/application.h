#pragma once

#include "platform/vcl/message_box.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TForm;

// The application object: title, program path, the forms in creation order (the first is the
// main form) and the event loop. A Qt application object must exist before Run.
class TApplication {
public:
    // The program path is the current folder and the program's name: its files (".ini", ".log")
    // sit in the folder it is started from, under its own name.
    void Initialize(const std::string& program_name);

    std::string Title;
    const std::string& ExeName() const { return exeName_; }
    void SetExeName(std::string path) { exeName_ = std::move(path); }

    // Creates a form owned by the application; the first one becomes the main form.
    template <class Form, class... Args> Form* CreateForm(Args&&... args) {
        auto form = std::make_unique<Form>(std::forward<Args>(args)...);
        Form* raw = form.get();
        AddForm(std::move(form));
        return raw;
    }
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

    // Shows the main form and runs the event loop until Terminate; returns its exit code.
    int Run();
    void Terminate(int exit_code = 0);
    // Destroys the forms, newest first.
    void DestroyForms();

    // The standard exception box: the message, captioned with the title, stop icon.
    void ShowException(const std::exception& error);
    // Runs a handler; an exception escaping it goes to the exception box.
    template <class Handler> void Guard(Handler&& handler) {
        try {
            handler();
        } catch (const std::exception& error) {
            ShowException(error);
        }
    }

    static int MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
        return ShowMessageBox(Text, Caption, Flags);
    }

private:
    void AddForm(std::unique_ptr<TForm> form);

    std::string exeName_;
    std::vector<std::unique_ptr<TForm>> forms_;
};

extern TApplication Application;

// The plain message dialog, captioned with the application title.
void ShowMessage(const std::string& text);

} // namespace vcl
