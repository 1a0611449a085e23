// The batch mode's JSON report, read after whole runs against vxdevice in a network namespace of
// the test's own: however the run ends, the report says how.
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gmock/gmock.h>
#include <map>

namespace {

using testing::Contains;

// The restart wait becomes a second, time enough for the device to be back even on a busy machine.
const std::string kTimeScale = "0.01";

// Category names in the order the report's categories array must list them; the loop below
// compares by index.
const char* const kCategories[] = {"CPU", "FPGA",  "RESIZE", "WEB0", "WEB1", "CURSOR", "ICON",
                                   "SDT", "GAMMA", "SCENE",  "LOGO", "SIP",  "FONT"};

// One message box from the report, compared field by field so Contains can match it.
struct Box {
    QString caption;
    QString text;
    QString answer;
    bool operator==(const Box&) const = default;
};

// Lets gtest print a box in failure messages as caption, text and chosen answer.
void PrintTo(const Box& box, std::ostream* out) {
    *out << box.caption.toStdString() << ": " << box.text.toStdString() << " -> " << box.answer.toStdString();
}

// One whole run: the faults vxdevice injects, whether a parameter file exists, the exit code
// expected, and the outcomes that differ from the default.
struct ReportCase {
    const char* name;
    std::vector<std::string> faults;
    bool parameterFile;
    int exitCode;
    std::map<std::string, std::string> outcomes; // the rest: "sent" after a search, else "absent"
    Box box;                                     // among the boxes
    bool identified;                             // the identity before is known
};

void PrintTo(const ReportCase& c, std::ostream* out) {
    *out << c.name;
}

// Each fault list is passed to vxdevice as is. "retried" fails one upload that succeeds on the
// retry. "failed" fails it on both attempts. "firmware failed" fails the first upload, so every
// later category is "not reached".
const ReportCase kCases[] = {
    {"completed",
     {},
     true,
     0,
     {},
     {"Finished", "The upgrade ended.\n\nPlease reactivate the VX-Series.", "OK"},
     true},
    {"retried",
     {"fail-stor=2"},
     true,
     0,
     {{"FPGA", "sent on retry"}},
     {"Finished", "The upgrade ended.\n\nPlease reactivate the VX-Series.", "OK"},
     true},
    {"failed",
     {"fail-stor=2", "fail-stor=3"},
     true,
     2,
     {{"FPGA", "failed"}},
     {"WARNING", "FPGA Update is failed : It is necessary to update data individually.", "OK"},
     true},
    {"firmware failed",
     {"fail-stor=1"},
     true,
     1,
     {{"CPU", "failed"},
      {"FPGA", "not reached"},
      {"RESIZE", "not reached"},
      {"WEB0", "not reached"},
      {"WEB1", "not reached"},
      {"CURSOR", "not reached"},
      {"ICON", "not reached"},
      {"SDT", "not reached"},
      {"GAMMA", "not reached"},
      {"SCENE", "not reached"},
      {"LOGO", "not reached"},
      {"SIP", "not reached"},
      {"FONT", "not reached"}},
     {"UPDATEERROER",
      "\"CUP UPDATE\" did not complete.\n\nPlease Restart Application after this application is shutdown.",
      "OK"},
     true},
    {"not a VX device",
     {"foreign-identity"},
     true,
     1,
     {},
     {"Error", "VX Error : Not VX-Series", "OK"},
     false},
    {"no parameter file", {}, false, 1, {}, {"error", "The \"prm\" file doesn't open it.", "OK"}, false},
};

class BatchReport : public testing::TestWithParam<ReportCase> {};

// Each case starts from a fresh folder with vxdevice's generated update files and a private
// device, so cases do not share state.
TEST_P(BatchReport, SaysHowTheRunEnded) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    const ReportCase& c = GetParam();
    vxtest::ScratchDir folder;
    ASSERT_EQ(vxtest::RunAndWait({vxtest::BuiltProgram("vxdevice"), "--make-update-files", folder.Path()}),
              0);
    // Turns off the CF/USB warning.
    vxtest::WriteFile(folder / "VXFarsend.ini", "[SETTING]\r\nCF_USB_Warning=OFF\r\n");
    if (c.parameterFile)
        vxtest::WriteFile(folder / "VXFarsend.prm", "L\r\n");
    vxtest::VxDeviceOptions options;
    options.faults = c.faults;
    // The device restarts at once; the program's own wait is shortened by kTimeScale.
    options.restartSeconds = 0;
    vxtest::VxDevice device(options);

    // Runs through sh so the program starts in the scratch folder and its stderr goes to a file
    // there.
    const int code = vxtest::RunAndWait(
        {"/bin/sh", "-c",
         "cd '" + folder.Path().string() + "' && exec '" + vxtest::BuiltProgram("VXFarsend") +
             "' --batch 127.0.0.1 --time-scale " + kTimeScale + " --ftp-port " +
             std::to_string(device.FtpPort()) + " --report report.json 2>stderr.txt"});
    EXPECT_EQ(code, c.exitCode);
    // A missing or unparsable report gives an empty object, which the next assertion rejects
    // before any field is read.
    const QJsonObject report =
        QJsonDocument::fromJson(QByteArray::fromStdString(vxtest::ReadFile(folder / "report.json"))).object();
    ASSERT_FALSE(report.isEmpty());

    EXPECT_EQ(report["address"].toString(), "127.0.0.1");
    EXPECT_EQ(report["exitCode"].toInt(-1), c.exitCode);
    EXPECT_FALSE(report["started"].toString().isEmpty());
    // The times are compared as strings, so this holds only while their format sorts in time
    // order.
    EXPECT_GE(report["ended"].toString(), report["started"].toString());
    // The log path is null exactly when the run had no parameter file.
    EXPECT_EQ(report["log"].isNull(), !c.parameterFile);
    if (c.parameterFile)
        EXPECT_EQ(report["log"].toString().toStdString(), (folder / "VXFarsend.log").string());
    // Identity texts are the device's first 31 characters from "VX".
    if (c.identified)
        EXPECT_EQ(report["identityBefore"].toString().toStdString(), "VX-T4: 310.12.3.A00001         ");
    else
        EXPECT_TRUE(report["identityBefore"].isNull());
    // The firmware changes the version; the identity after is read once the categories are done.
    EXPECT_EQ(report["identityAfter"].toString().startsWith("VX-T4: 410.12.3.B41001"), c.exitCode != 1);

    std::vector<Box> boxes;
    // Collects every box shown during the run; the expected one need only be among them.
    for (const auto& entry : report["boxes"].toArray()) {
        const QJsonObject box = entry.toObject();
        boxes.push_back({box["caption"].toString(), box["text"].toString(), box["answer"].toString()});
    }
    EXPECT_THAT(boxes, Contains(c.box));

    const QJsonArray categories = report["categories"].toArray();
    // All 13 categories are reported even when the run stopped early.
    ASSERT_EQ(categories.size(), 13);
    for (int i = 0; i < 13; ++i) {
        const std::string name = kCategories[i];
        const auto expected = c.outcomes.find(name);
        EXPECT_EQ(categories[i].toObject()["name"].toString().toStdString(), name);
        // Unlisted categories default by identification: "sent" in the "retried" case, for
        // example, but "absent" for every category when the device was not identified.
        EXPECT_EQ(categories[i].toObject()["outcome"].toString().toStdString(), expected != c.outcomes.end()
                                                                                    ? expected->second
                                                                                : c.identified ? "sent"
                                                                                               : "absent")
            << name;
    }
}

// Spaces become underscores because gtest rejects them in parameterised test names.
INSTANTIATE_TEST_SUITE_P(Runs, BatchReport, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

} // namespace
