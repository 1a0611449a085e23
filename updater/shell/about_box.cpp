/*
 * Builds the version box with fixed captions and an OK button that closes it. Each showing
 * replaces the version given at construction with STARTUP/Version from the .ini file named after
 * the executable, or "X.X.X" when that key is absent.
 */
#include "updater/shell/about_box.h"

#include "platform/vcl/application.h"
#include "platform/vcl/ini_file.h"
#include "platform/vcl/sysutils.h"

TAboutBox::TAboutBox(const std::string& app_version) : vcl::TForm("AboutBox") {
    SetCaption("Version Information");
    ProductName.SetCaption("Product Name : ");
    LProductName.SetCaption("VXFarsend");
    Version.SetCaption("Version         :");
    LVersion.SetCaption(app_version);
    OKButton.SetCaption("OK");
    OKButton.OnClick = [this] { Close(); };
}

void TAboutBox::FormShow() {
    const vcl::TIniFile settings(vcl::ChangeFileExt(vcl::Application.ExeName(), ".ini"));
    LVersion.SetCaption(settings.ReadString("STARTUP", "Version", "X.X.X"));
}
