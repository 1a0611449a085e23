/*
 * Tests how fleet::ParseFleetCommandLine turns vxfleet's arguments into FleetOptions: addresses
 * from the command line or an address file, defaults, and the refusals it must make.
 * fleet::IsDeviceAddress is tested on its own as the check every address passes. Each case builds
 * the argument list through Parse, which supplies the program name, so a test lists only what a
 * user would type after it.
 */
#include "fleet/fleet_options.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

namespace {

// Prepends "vxfleet" so the first argument is the program name. When `error` is null, the message
// goes into a local that is then dropped, so a test can ignore why parsing was refused.
std::optional<fleet::FleetOptions> Parse(const QStringList& arguments, std::string* error = nullptr) {
    std::string ignored;
    return fleet::ParseFleetCommandLine(QStringList{"vxfleet"} + arguments, error ? *error : ignored);
}

// Only plain dotted decimal is accepted: a leading zero ("01"), hex, a sign, an empty part,
// surrounding spaces or a host name are all refused.
TEST(FleetOptions, DeviceAddressesAreFourDecimalNumbersUpTo255) {
    for (const char* good : {"127.0.0.2", "0.0.0.0", "255.255.255.255", "192.168.20.2"})
        EXPECT_TRUE(fleet::IsDeviceAddress(good)) << good;
    for (const char* bad : {"", "127.0.0", "127.0.0.1.5", "256.0.0.1", "127.0.0.01", "0x7f.0.0.1",
                            " 127.0.0.1", "127.0.0.1 ", "a.b.c.d", "127..0.1", "-1.0.0.1", "localhost"})
        EXPECT_FALSE(fleet::IsDeviceAddress(bad)) << bad;
}

// The first parse shows the defaults: jobs equals the number of addresses (2 here), port 21, no
// --yes, and a time scale of "1". The time scale is kept as the text given, not as a number.
TEST(FleetOptions, DefaultsAndPassedValues) {
    auto options = Parse({"127.0.0.2", "127.0.0.3"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->addresses, (QStringList{"127.0.0.2", "127.0.0.3"}));
    EXPECT_EQ(options->jobs, 2);
    EXPECT_FALSE(options->answerYes);
    EXPECT_EQ(options->ftpPort, 21);
    EXPECT_EQ(options->timeScale, "1");

    options = Parse({"--jobs", "1", "--yes", "--ftp-port", "2121", "--time-scale", "0.05", "--report",
                     "r.json", "10.0.0.1"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->jobs, 1);
    EXPECT_TRUE(options->answerYes);
    EXPECT_EQ(options->ftpPort, 2121);
    EXPECT_EQ(options->timeScale, "0.05");
    EXPECT_EQ(options->report, "r.json");
}

// Twenty addresses with no --jobs give kDefaultMaxJobs runs at once. An explicit --jobs 20 is kept
// even though it is above that limit.
TEST(FleetOptions, AtMostSixteenRunsAtOnceUnlessAsked) {
    QStringList many;
    for (int i = 1; i <= 20; ++i)
        many << QStringLiteral("127.0.0.%1").arg(i);
    EXPECT_EQ(Parse(many)->jobs, fleet::kDefaultMaxJobs);
    EXPECT_EQ(Parse(QStringList{"--jobs", "20"} + many)->jobs, 20);
}

TEST(FleetOptions, AnAddressFileGivesOneAddressALine) {
    vxtest::ScratchDir folder;
    // A line may hold a comment after '#', blank lines are skipped, and whitespace and a trailing
    // CR are trimmed, so this file yields three addresses.
    vxtest::WriteFile(folder / "site.txt", "# studio A\n127.0.0.2\n\n  127.0.0.3  # rack 2\r\n127.0.0.4\n");
    const auto options = Parse({"--addresses", QString::fromStdString((folder / "site.txt").string())});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->addresses, (QStringList{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
}

// Every mistake must make the parse return nothing, and its message must start with the listed
// text. The check uses rfind(text, 0) == 0, so "cannot read" matches whatever path follows it.
// Duplicates are caught within an address file as well as on the command line.
TEST(FleetOptions, MistakesAreRefusedBeforeAnythingRuns) {
    vxtest::ScratchDir folder;
    const QString twice = QString::fromStdString((folder / "twice.txt").string());
    vxtest::WriteFile(folder / "twice.txt", "127.0.0.2\n127.0.0.2\n");
    const struct {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{}, "no device address"},
        {{"127.0.0.2", "127.0.0.2"}, "address given twice: 127.0.0.2"},
        {{"--addresses", twice}, "address given twice: 127.0.0.2"},
        {{"127.0.0.2", "host.example"}, "not a device address: host.example"},
        {{"--addresses", twice, "127.0.0.5"},
         "give addresses either on the command line or with --addresses"},
        {{"--addresses", twice + ".missing"}, "cannot read"},
        {{"--jobs", "0", "127.0.0.2"}, "--jobs takes a number of 1 or more"},
        {{"--jobs", "x", "127.0.0.2"}, "--jobs takes a number of 1 or more"},
        {{"--yes", "--no", "127.0.0.2"}, "--yes and --no exclude each other"},
        {{"--ftp-port", "70000", "127.0.0.2"}, "--ftp-port takes a port number from 1 to 65535"},
        {{"--time-scale", "-1", "127.0.0.2"}, "--time-scale takes a number of 0 or more"},
        {{"--bogus", "127.0.0.2"}, "Unknown option 'bogus'."},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.arguments, &error)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

} // namespace
