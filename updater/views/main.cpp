/*
 * Starts the program with a front end chosen from the command line. Batch mode uses only a
 * QCoreApplication and can wrap its front end in a run report; otherwise the window front end runs
 * under a QApplication.
 */
#include "updater/shell/batch_front_end.h"
#include "updater/shell/program.h"
#include "updater/shell/run_report.h"
#include "updater/views/window_front_end.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

using namespace vxfarsend;

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    std::string error;
    const auto options = ParseCommandLine(arguments, error);
    // A bad command line prints the parser's error and a usage text to stderr and exits with 64,
    // before any Qt application object exists.
    if (!options) {
        std::fprintf(stderr,
                     "VXFarsend: %s\n"
                     "usage: VXFarsend [--batch ADDRESS [--yes|--no] [--report FILE]] [--ftp-port N] "
                     "[--time-scale F]\n"
                     "Try 'VXFarsend --help' for more information.\n",
                     error.c_str());
        return 64;
    }
    // When the options ask only for text, it is printed to stdout and the program exits with 0
    // without running.
    if (!options->text_instead.empty()) {
        std::fputs(options->text_instead.c_str(), stdout);
        return 0;
    }
    if (options->batch_address) {
        QCoreApplication app(argc, argv);
        BatchFrontEnd front_end(*options->batch_address, options->answer_yes, stderr);
        if (!options->report_path)
            return RunProgram(*options, front_end);
        // The report wraps the batch front end, runs in its place, and receives the run's exit
        // code once the run ends.
        RunReport report(*options->report_path, *options->batch_address, front_end);
        const int exit_code = RunProgram(*options, report);
        report.Finish(exit_code);
        return exit_code;
    }
    QApplication app(argc, argv);
    WindowFrontEnd front_end;
    return RunProgram(*options, front_end);
}
