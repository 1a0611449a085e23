#pragma once

#include <QStringList>
#include <optional>
#include <string>
class TVXFarsend;
class TAboutBox;
class TFilesS;

namespace vxfarsend {

struct ProgramOptions {
    std::optional<std::string> batch_address; // CP932
    bool answer_yes = false;
    int ftp_port = 21;
    double time_scale = 1.0;
    // Set for --help and --version: the text for standard output, shown instead of a run.
    std::string text_instead;
    std::optional<std::string> report_path; // batch mode only
};

// Parses the program's arguments (the program name first); on a mistake, `error` says why.
std::optional<ProgramOptions> ParseCommandLine(const QStringList& arguments, std::string& error);

// How the forms are shown: windows, or nothing but lines on a stream.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // The forms exist; connect to them before the event loop runs.
    virtual void Attach(TVXFarsend& main, TAboutBox& about, TFilesS& files) = 0;
    // The event loop ended; let go of the forms before they are destroyed.
    virtual void Detach() = 0;
    // A fatal path ends the process with `exit_code` right after this: the last output.
    virtual void Ending(int /*exit_code*/) {}
};

// The program entry: creates the forms in order, the main window first, runs the event loop and
// destroys the forms. Returns the exit code. A Qt application object must exist.
int RunProgram(const ProgramOptions& options, FrontEnd& front_end);

} // namespace vxfarsend
