// t4host: shows a control from a page's object tag, as a browser would, or registers a control library.
//   t4host [--register LIB | --unregister LIB] [PAGE.html | URL] [--param NAME=VALUE]... [--size WxH]
//          [--snapshot FILE.png --after SECONDS]

#include "host/control_host.h"
#include "host/host_window.h"
#include "host/object_tag.h"
#include "host/page_source.h"
#include "host/server_exports.h"
#include "platform/com/activation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <vx_version.h>

namespace {

// Used when neither --size nor the tag's WIDTH and HEIGHT give a size.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
// Exit code for command-line mistakes, kept apart from 1, which means a failure while running.
constexpr int kUsageError = 64;

// Filled in by ParseCommandLine. FindControl later puts the page's PARAMs in front of `params` and
// may set `size` from the tag.
struct Options {
    QString registerLibrary;
    bool unregister = false;
    QString page;
    host::Params params;
    std::optional<QSize> size;
    QString snapshot;
    // Seconds before the snapshot, from 0 to 86400. It is allowed only together with `snapshot`.
    double after = 0;
};

void Fail(const QString& text) {
    std::fprintf(stderr, "t4host: %s\n", qPrintable(text));
}

// Parsed before any application object exists: registration needs no display.
std::optional<Options> ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Shows the control of a page's object tag, or registers a control library.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption registerOption("register", "Registers the control library LIB.", "LIB");
    const QCommandLineOption unregisterOption("unregister", "Unregisters the control library LIB.", "LIB");
    const QCommandLineOption paramOption("param", "A PARAM for the control, after the page's own.",
                                         "NAME=VALUE");
    const QCommandLineOption sizeOption("size", "The window's size, instead of the tag's WIDTH and HEIGHT.",
                                        "WxH");
    const QCommandLineOption snapshotOption("snapshot", "Saves the window as PNG, then exits.", "FILE.png");
    const QCommandLineOption afterOption("after", "Seconds to wait before the snapshot.", "SECONDS");
    parser.addOptions(
        {registerOption, unregisterOption, paramOption, sizeOption, snapshotOption, afterOption});
    parser.addPositionalArgument("page", "The page with the object tag: a file or an http URL.",
                                 "[PAGE.html | URL]");
    // On a parse error, main prints the hint to try --help and exits with kUsageError.
    if (!parser.parse(arguments)) {
        Fail(parser.errorText());
        return std::nullopt;
    }
    if (parser.isSet("help")) {
        // Without an application object Qt cannot name the program in the usage line.
        std::fputs(qPrintable(parser.helpText().replace("<executable_name>", "t4host")), stdout);
        std::exit(0);
    }
    // Exits at once, like --help, so nothing after the version line runs.
    if (parser.isSet("version")) {
        std::fputs(vx::VersionLine("t4host").c_str(), stdout);
        std::exit(0);
    }

    Options options;
    if (parser.isSet(registerOption) && parser.isSet(unregisterOption)) {
        Fail("--register and --unregister exclude each other");
        return std::nullopt;
    }
    options.unregister = parser.isSet(unregisterOption);
    // One field holds the library for either option, and `unregister` says which was meant. With
    // neither option the field is empty.
    options.registerLibrary = parser.value(options.unregister ? unregisterOption : registerOption);
    const QStringList pages = parser.positionalArguments();
    if (pages.size() > 1) {
        Fail("one page at most");
        return std::nullopt;
    }
    options.page = pages.value(0);
    // The split is at the first '=', so "A=b=c" gives name "A" and value "b=c". An index of -1 (no
    // '=') or 0 (empty name) is refused, but an empty value is allowed.
    for (const QString& param : parser.values(paramOption)) {
        const qsizetype equals = param.indexOf('=');
        if (equals <= 0) {
            Fail("--param wants NAME=VALUE, not " + param);
            return std::nullopt;
        }
        options.params.emplace_back(param.left(equals).toStdString(), param.mid(equals + 1).toStdString());
    }
    if (parser.isSet(sizeOption)) {
        // For example, "800x600" passes. "800x" splits into two parts, but the empty second part
        // fails toInt, and "0x600" fails the > 0 check.
        const QStringList parts = parser.value(sizeOption).split('x');
        bool wide = false, high = false;
        const int width = parts.value(0).toInt(&wide), height = parts.value(1).toInt(&high);
        if (parts.size() != 2 || !wide || !high || width <= 0 || height <= 0 || width > 16384 ||
            height > 16384) {
            Fail("--size wants WxH, not " + parser.value(sizeOption));
            return std::nullopt;
        }
        options.size = QSize(width, height);
    }
    options.snapshot = parser.value(snapshotOption);
    if (parser.isSet(afterOption)) {
        bool ok = false;
        options.after = parser.value(afterOption).toDouble(&ok);
        // A value that is not a number, is negative, is above a day, or comes without --snapshot
        // is refused in one message.
        if (!ok || options.after < 0 || options.after > 86400 || options.snapshot.isEmpty()) {
            Fail("--after wants a number of seconds, and --snapshot");
            return std::nullopt;
        }
    }
    return options;
}

// The class and PARAMs of the page's first object tag that names a class id.
std::optional<CLSID> FindControl(const QByteArray& page, Options& options) {
    // Tags without a classid that parses as a GUID are skipped. The first tag that has one
    // decides, even if later tags also name classes.
    for (const host::ObjectTag& tag : host::FindObjectTags(std::string_view(page.constData(), page.size()))) {
        const auto text = host::ClassIdOf(tag);
        const auto clsid = text ? GuidFromString(*text) : std::nullopt;
        if (!clsid)
            continue;
        // The page's PARAMs come first and the command line's follow, so a later duplicate can
        // override an earlier one where the last one wins, as in DeviceAddress.
        host::Params params = tag.params;
        params.insert(params.end(), options.params.begin(), options.params.end());
        options.params = std::move(params);
        // The tag's size is used only when --size was not given and the tag has both a width and a
        // height.
        if (!options.size && tag.width && tag.height)
            options.size = QSize(*tag.width, *tag.height);
        return clsid;
    }
    return std::nullopt;
}

// The device the control is pointed at: the last ServerAddress PARAM, or else the page.
QString DeviceAddress(const Options& options) {
    // The page path or URL is the fallback, so the title names the page when no ServerAddress is
    // given. An empty page and no such PARAM give an empty address.
    QString address = options.page;
    for (const auto& [name, value] : options.params)
        if (QString::fromStdString(name).compare("ServerAddress", Qt::CaseInsensitive) == 0)
            address = QString::fromStdString(value);
    return address;
}

// The command that registers the control library that came with this program: installed, or in
// the build tree.
QString RegisterCommand() {
    // The library in the build tree next to the program is preferred whenever it exists. Otherwise
    // the path comes from VX_CONTROL_FROM_PROGRAM.
    const QDir programDir(QCoreApplication::applicationDirPath());
    QString library = QDir::cleanPath(programDir.filePath(VX_CONTROL_FROM_PROGRAM));
    if (const QString built = QDir::cleanPath(programDir.filePath("../lib/libT4.so")); QFile::exists(built))
        library = built;
    return "t4host --register " + library;
}

// Returns 1 if the page cannot be read, has no usable tag, the control fails to start, the control
// is not registered, or the snapshot cannot be saved. Otherwise it returns 0 after the window
// closes.
int Show(Options& options) {
    CLSID clsid{};
    bool registered = true;
    if (!options.page.isEmpty()) {
        QString error;
        const auto page = host::ReadPage(options.page, error);
        if (!page) {
            Fail(error);
            return 1;
        }
        const auto found = FindControl(*page, options);
        if (!found) {
            Fail(options.page + ": no object tag with a classid \"clsid:...\"");
            return 1;
        }
        clsid = *found;
    } else {
        // Without a page (only --param), the class comes from the ProgID. A failed lookup counts
        // as not registered, and the window still opens to say so.
        registered = Succeeded(CLSIDFromProgID(u"T4.ImageView", &clsid));
    }

    // The window is declared before `site`, so the site is destroyed first. After the event loop,
    // Close runs while the area it covers still exists.
    host::HostWindow window(DeviceAddress(options));
    window.resize(options.size.value_or(QSize(kDefaultWidth, kDefaultHeight)));
    window.show();
    std::optional<host::ControlHost> site;
    if (registered) {
        site.emplace(window.ControlArea());
        std::string error;
        // A class missing from the registry shows the not-registered message instead of failing.
        // Other failures end the program before the event loop.
        if (const HRESULT hr = site->Create(clsid, options.params, error); hr == REGDB_E_CLASSNOTREG) {
            registered = false;
        } else if (Failed(hr)) {
            Fail(QString::fromStdString(error));
            return 1;
        } else if (!error.empty()) {
            Fail(QString::fromStdString(error)); // shown all the same
        }
    }
    int result = 0;
    // The window stays up with the register command, and the exit code is 1 once it is closed.
    if (!registered) {
        const QString command = RegisterCommand();
        Fail("T4.ImageView is not registered; register it with: " + command);
        window.ShowNotRegistered(command);
        result = 1;
    }

    if (!options.snapshot.isEmpty()) {
        // The lambda captures by reference. This holds because the timer is owned by the window
        // and fires only inside the event loop below, which runs while this scope is alive. With
        // --after 0 it fires on the first pass of the loop.
        QTimer::singleShot(static_cast<int>(options.after * 1000), &window, [&] {
            // What the screen shows, not a fresh rendering: the control leaves the area outside its
            // picture as the last erase left it.
            if (!window.SaveSnapshot(options.snapshot)) {
                Fail("cannot save " + options.snapshot);
                result = 1;
            }
            window.close();
        });
    }
    // Returns when the last window closes, which is the user's doing, or the snapshot's after
    // saving.
    QApplication::exec();
    if (site)
        site->Close();
    return result;
}

} // namespace

// Arguments are decoded with the local 8-bit encoding and parsed before any QApplication exists,
// so --register works without a display.
int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    auto options = ParseCommandLine(arguments);
    if (!options) {
        std::fputs("Try 't4host --help' for more information.\n", stderr);
        return kUsageError;
    }
    // After registering or unregistering, the program goes on to show a control only if a page or
    // a --param was also given.
    if (!options->registerLibrary.isEmpty()) {
        std::string error;
        const HRESULT hr =
            host::RegisterServerLibrary(options->registerLibrary.toStdString(), options->unregister, error);
        if (Failed(hr)) {
            // The code is printed as eight zero-padded hex digits, after "0x".
            Fail(QString("%1 failed: 0x%2 %3")
                     .arg(options->unregister ? "unregistration" : "registration")
                     .arg(static_cast<unsigned>(hr), 8, 16, QChar('0'))
                     .arg(QString::fromStdString(error)));
            return 1;
        }
        if (options->page.isEmpty() && options->params.empty())
            return 0;
    }
    if (options->page.isEmpty() && options->params.empty()) {
        Fail("nothing to show: give a page, a --param, or --register");
        return kUsageError;
    }
    // A snapshot needs no screen: without one it is drawn offscreen.
    if (!options->snapshot.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created only after QT_QPA_PLATFORM may have been set, so the offscreen choice applies to
    // this application.
    QApplication application(argc, argv);
    return Show(*options);
}
