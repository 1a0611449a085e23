#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/form.h"

#include <string>

// The version box: product name and the program's version, re-read each time it is shown.
class TAboutBox : public vcl::TForm {
public:
    explicit TAboutBox(const std::string& app_version);

    vcl::TControl Panel1{"Panel1"};
    vcl::TImage ProgramIcon{"ProgramIcon"};
    vcl::TLabel ProductName{"ProductName"};
    vcl::TLabel LProductName{"LProductName"};
    vcl::TLabel Version{"Version"};
    vcl::TLabel LVersion{"LVersion"};
    vcl::TButton OKButton{"OKButton"};

protected:
    void FormShow() override;
};
