#pragma once

#include "updater/shell/program.h"

#include <memory>

namespace vxfarsend {

class MainWindowView;
class AboutBoxView;
class FilesSView;

// The windowed front end: a Qt window per form, boxes as Qt message boxes, and a font with the
// Japanese glyphs.
class WindowFrontEnd : public FrontEnd {
public:
    WindowFrontEnd();
    ~WindowFrontEnd() override;

    void Attach(TVXFarsend& main, TAboutBox& about, TFilesS& files) override;
    void Detach() override;

private:
    std::unique_ptr<MainWindowView> main_;
    std::unique_ptr<AboutBoxView> about_;
    std::unique_ptr<FilesSView> files_;
};

} // namespace vxfarsend
