/*
 * Tests SettingsRecords against a real INI file in a scratch folder, with RecordingServices
 * collecting every message box. Make builds new records on each call, so each case reads what was
 * written to the file and never a cached value. Recent reads the five recent-address keys and uses
 * "?" as the fallback, so an absent key cannot be mistaken for a stored default.
 */
#include "platform/vcl/ini_file.h"
#include "tests/support/scratch_dir.h"
#include "updater/worker/settings_records.h"
#include "updater/worker/tests/recording_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vxfarsend;

namespace {

using testing::ElementsAre;
using workertest::Box;

class Records : public ::testing::Test {
protected:
    // The INI file the records use; tests that need it present write it first.
    std::string Ini() const { return (scratch_ / "VXFarsend.ini").string(); }
    SettingsRecords Make() {
        return SettingsRecords(Ini(), services_,
                               std::make_shared<RunLog>(scratch_.Path().string(), services_));
    }
    std::vector<std::string> Recent() const {
        std::vector<std::string> list;
        for (int i = 1; i <= 5; ++i)
            list.push_back(vcl::TIniFile(Ini()).ReadString("STARTUP", "IP" + std::to_string(i), "?"));
        return list;
    }
    vxtest::ScratchDir scratch_;
    std::shared_ptr<workertest::RecordingServices> services_ =
        std::make_shared<workertest::RecordingServices>();
};

TEST_F(Records, RecentAddressesMoveToTheFront) {
    struct Case {
        const char* address;
        std::vector<std::string> after;
    };
    // Each case starts from A to E. A known address moves to the front and the entries above it
    // shift down one. The new "F" takes the front and pushes E out, so the list stays at five.
    const Case cases[] = {
        {"C", {"C", "A", "B", "D", "E"}},
        {"A", {"A", "B", "C", "D", "E"}},
        {"E", {"E", "A", "B", "C", "D"}},
        {"F", {"F", "A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        vxtest::WriteFile(scratch_ / "VXFarsend.ini",
                          "[STARTUP]\r\nIP1=A\r\nIP2=B\r\nIP3=C\r\nIP4=D\r\nIP5=E\r\n");
        Make().RememberDeviceAddress(c.address);
        EXPECT_EQ(Recent(), c.after) << c.address;
    }
    // A writable file produces no boxes.
    EXPECT_TRUE(services_->Boxes().empty());
}

TEST_F(Records, MissingAddressesReadAsTheDefaultAddress) {
    vxtest::WriteFile(scratch_ / "VXFarsend.ini", "[SETTING]\r\nUSER=USER\r\n");
    Make().RememberDeviceAddress("10.0.0.9");
    EXPECT_EQ(Recent(), (std::vector<std::string>{"10.0.0.9", "192.168.20.2", "192.168.20.2", "192.168.20.2",
                                                  "192.168.20.2"}));
}

TEST_F(Records, SwitchesCompareExactTexts) {
    struct Case {
        const char* stored;
        bool complete;
        bool pending;
    };
    // Only the exact text "FALSE" clears completion, and only the exact "TRUE" sets the pending
    // flag. Other spellings and a missing key fall back to complete true and pending false.
    const Case cases[] = {
        {nullptr, true, false}, {"FALSE", false, false}, {"false", true, false},
        {"TRUE", true, true},   {"True", true, false},
    };
    for (const Case& c : cases) {
        std::string text = "[SWITCH]\r\n";
        // The same text goes into both keys, so one case checks both switches.
        if (c.stored)
            text += std::string("UPDATECOMP=") + c.stored + "\r\n[DEFSET]\r\nVER1XX=" + c.stored + "\r\n";
        vxtest::WriteFile(scratch_ / "VXFarsend.ini", text);
        SettingsRecords records = Make();
        EXPECT_EQ(records.ReadUpdateComplete(), c.complete) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(records.ReadDefaultSetPending(), c.pending) << (c.stored ? c.stored : "missing");
    }
}

TEST_F(Records, WritesAreReadBack) {
    vxtest::WriteFile(scratch_ / "VXFarsend.ini", "");
    SettingsRecords records = Make();
    records.WriteUpdateComplete("FALSE");
    records.WriteDefaultSetPending("TRUE");
    EXPECT_FALSE(records.ReadUpdateComplete());
    EXPECT_TRUE(records.ReadDefaultSetPending());
    // The switch is stored as the text that was passed, not as a converted boolean.
    EXPECT_EQ(vcl::TIniFile(Ini()).ReadString("SWITCH", "UPDATECOMP", ""), "FALSE");
}

TEST_F(Records, AMissingFileIsCreatedAndAnUncreatableOneShowsTheAccessBox) {
    struct Case {
        const char* name;
        std::filesystem::path ini;
        bool created;
    };
    const Case cases[] = {
        {"missing", scratch_ / "VXFarsend.ini", true},
        {"in a missing folder", scratch_ / "gone" / "VXFarsend.ini", false},
    };
    // Each access to an unusable file reports this box with the warning flag.
    const Box access{"There is no right of access to \"INI File\".", "Error", kBoxWarning};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto services = std::make_shared<workertest::RecordingServices>();
        SettingsRecords records(c.ini.string(), services,
                                std::make_shared<RunLog>(scratch_.Path().string(), services));
        const bool complete = records.ReadUpdateComplete();
        const bool pending = records.ReadDefaultSetPending();
        records.RememberDeviceAddress("10.0.0.9");
        EXPECT_EQ(std::filesystem::exists(c.ini), c.created);
        if (c.created) {
            // A first run: the defaults, nothing owed, nothing reported.
            EXPECT_TRUE(complete);
            EXPECT_FALSE(pending);
            EXPECT_TRUE(services->Boxes().empty());
            EXPECT_EQ(vcl::TIniFile(c.ini.string()).ReadString("STARTUP", "IP1", "?"), "10.0.0.9");
        } else {
            // When the file cannot be created, the reads fall back to complete true and, unlike a
            // first run, pending true. Each of the three accesses shows the access box once.
            EXPECT_TRUE(complete);
            EXPECT_TRUE(pending);
            EXPECT_THAT(services->Boxes(), ElementsAre(access, access, access));
        }
    }
}

} // namespace
