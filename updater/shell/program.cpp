/*
 * Parses the command line into ProgramOptions and runs the program's forms. ParseCommandLine
 * returns early with the text to print for help and version; otherwise it checks option
 * combinations and ranges. RunProgram sets the global time scale and creates the main, about and
 * file forms in that order. It then hands them to the front end, runs the event loop, and detaches
 * the front end before the forms are destroyed.
 */
#include "updater/shell/program.h"

#include "platform/vcl/application.h"
#include "platform/vcl/text.h"
#include "platform/win32/clock.h"
#include "updater/catalog/files_s.h"
#include "updater/shell/about_box.h"
#include "updater/shell/vx_farsend.h"

#include <QCommandLineParser>
#include <vx_version.h>

namespace vxfarsend {

std::optional<ProgramOptions> ParseCommandLine(const QStringList& arguments, std::string& error) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Updates the firmware and files of a VX-T4 over FTP; with --batch, "
                                     "without windows.");
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version("version", "Show the version and exit.");
    const QCommandLineOption batch("batch", "Run one update against ADDRESS without windows.", "ADDRESS");
    const QCommandLineOption yes("yes", "Answer Yes to the run's questions (batch mode).");
    const QCommandLineOption no("no", "Answer No to the run's questions (batch mode, the default).");
    const QCommandLineOption ftp_port("ftp-port", "The device's FTP port (default 21).", "N", "21");
    const QCommandLineOption time_scale("time-scale", "Scale every wait; 0 makes waits zero (default 1).",
                                        "F", "1");
    const QCommandLineOption report("report", "Write the run's JSON report to FILE (batch mode).", "FILE");
    parser.addOptions({help, version, batch, yes, no, ftp_port, time_scale, report});
    if (!parser.parse(arguments)) {
        error = parser.errorText().toStdString();
        return std::nullopt;
    }
    ProgramOptions options;
    // Help and version are checked before positional arguments and option conflicts, so --help
    // still prints help even when other arguments are wrong.
    if (parser.isSet(help)) {
        // Parsed before the application object exists, which would name the program.
        options.text_instead = parser.helpText().replace("<executable_name>", "VXFarsend").toStdString();
        return options;
    }
    if (parser.isSet(version)) {
        options.text_instead = vx::VersionLine("VXFarsend");
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = "Unexpected argument: " + parser.positionalArguments().first().toStdString();
        return std::nullopt;
    }
    if (parser.isSet(batch))
        options.batch_address = vcl::FromUnicode(parser.value(batch));
    // Setting both flags is refused. With neither set, answer_yes stays false, which is the No
    // default.
    if (parser.isSet(yes) && parser.isSet(no)) {
        error = "--yes and --no exclude each other";
        return std::nullopt;
    }
    options.answer_yes = parser.isSet(yes);
    if (parser.isSet(report)) {
        if (!options.batch_address) {
            error = "--report needs --batch";
            return std::nullopt;
        }
        options.report_path = parser.value(report).toStdString();
    }
    bool ok = false;
    options.ftp_port = parser.value(ftp_port).toInt(&ok);
    // toInt fails on anything that is not a number. Values outside 1 to 65535, such as 0 or 70000,
    // are refused.
    if (!ok || options.ftp_port < 1 || options.ftp_port > 65535) {
        error = "--ftp-port takes a port number from 1 to 65535";
        return std::nullopt;
    }
    options.time_scale = parser.value(time_scale).toDouble(&ok);
    // Written as !(x >= 0) so that NaN, which fails every comparison, is refused along with
    // negatives.
    if (!ok || !(options.time_scale >= 0)) {
        error = "--time-scale takes a number of 0 or more";
        return std::nullopt;
    }
    return options;
}

int RunProgram(const ProgramOptions& options, FrontEnd& front_end) {
    // The scale is set before the application and forms exist, so every wait they make uses it.
    win32::SetTimeScale(options.time_scale);
    vcl::Application.Initialize("VXFarsend");
    vcl::Application.Title = "VXFarsend";
    int exit_code = 0;
    try {
        auto* main = vcl::Application.CreateForm<TVXFarsend>(&front_end);
        main->FtpPort = options.ftp_port;
        // The about box takes the main form's AppVersion, so the main form must be created first.
        auto* about = vcl::Application.CreateForm<TAboutBox>(main->AppVersion);
        auto* files = vcl::Application.CreateForm<TFilesS>();
        main->AboutBox = about;
        main->FilesS = files;
        front_end.Attach(*main, *about, *files);
        exit_code = vcl::Application.Run();
    } catch (const std::exception& error) {
        vcl::Application.ShowException(error);
        exit_code = 1;
    }
    front_end.Detach();
    vcl::Application.DestroyForms();
    return exit_code;
}

} // namespace vxfarsend
