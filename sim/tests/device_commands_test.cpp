/*
 * Tests DeviceCommands and FaultTable in-process, without sockets. One SimulatedDevice and one
 * FaultTable are shared, and each DeviceCommands stands for one connection. Answer takes an EXCM
 * word and returns a reply whose code the tests check, while Mode shows how far the three-word
 * unlock has gone.
 */
#include "sim/device_commands.h"
#include "sim/device_options.h"

#include <gtest/gtest.h>

namespace vxsim {
namespace {

struct Exchange {
    const char* word;
    int code;
};

class DeviceCommandsTest : public ::testing::Test {
protected:
    // Declared before device_, so it is constructed before device_ receives it.
    FaultTable faults_;
    SimulatedDevice device_{DefaultIdentity(), faults_, QString()};

    // Sends the words on one connection and returns the last mode.
    CommandMode Run(DeviceCommands& commands, std::initializer_list<Exchange> exchanges) {
        for (const Exchange& exchange : exchanges)
            EXPECT_EQ(commands.Answer(exchange.word).reply.code, exchange.code) << exchange.word;
        // Returns the mode after the last word, for checks on the unlock state.
        return commands.Mode();
    }
};

TEST_F(DeviceCommandsTest, CommandModeOpensOnlyAfterTheThreeWordsInOrder) {
    struct Case {
        const char* what;
        std::vector<const char*> words;
        CommandMode mode;
    };
    // Repeating a word keeps the mode. A word out of order, a missing word or a restarted sequence
    // closes it. The first two words alone leave AfterSecondWord.
    const Case cases[] = {
        {"in order", {"g_lqlxj", "c_tarvo", "f_QIGSX"}, CommandMode::Open},
        {"each word twice",
         {"g_lqlxj", "g_lqlxj", "c_tarvo", "c_tarvo", "f_QIGSX", "f_QIGSX"},
         CommandMode::Open},
        {"second word first", {"c_tarvo", "g_lqlxj", "f_QIGSX"}, CommandMode::Closed},
        {"second word left out", {"g_lqlxj", "f_QIGSX"}, CommandMode::Closed},
        {"third word left out", {"g_lqlxj", "c_tarvo"}, CommandMode::AfterSecondWord},
        {"started over", {"g_lqlxj", "c_tarvo", "g_lqlxj", "f_QIGSX"}, CommandMode::Closed},
    };
    for (const Case& c : cases) {
        DeviceCommands commands(device_, faults_);
        for (const char* word : c.words)
            commands.Answer(word);
        EXPECT_EQ(commands.Mode(), c.mode) << c.what;
    }
}

TEST_F(DeviceCommandsTest, AnswersTheCatalogueCodes) {
    DeviceCommands commands(device_, faults_);
    // Before the unlock, every word, known or not, gets 503 and the mode stays Closed.
    EXPECT_EQ(Run(commands, {{"r_inf", 503}, {"k_FP", 503}, {"u_soft", 503}}), CommandMode::Closed);
    // c_tarvo answers 500 yet still advances the unlock.
    Run(commands, {{"g_lqlxj", 200}, {"c_tarvo", 500}, {"f_QIGSX", 200}});
    // Once the mode is open, r_inf gives 123, the w_ words give 200 and an unknown k_ word gives
    // 500.
    Run(commands,
        {{"r_inf", 123}, {"w_V410UP", 200}, {"w_lang 0", 200}, {"w_stupall", 200}, {"k_nothing", 500}});
    for (const char* word : {"k_FP", "k_FP2", "k_WEB0", "k_WEB1", "k_Cr", "k_Ic", "k_Sd", "k_Gm", "k_Mcs",
                             "k_Lg", "k_sp1", "k_sp2", "k_fnx"})
        EXPECT_EQ(commands.Answer(word).reply.code, 200) << word;
    // Nothing was stored, so there is nothing to apply.
    EXPECT_EQ(commands.Answer("u_soft").reply.code, 550);
}

TEST_F(DeviceCommandsTest, EachConnectionOpensItsOwnMode) {
    DeviceCommands first(device_, faults_);
    DeviceCommands second(device_, faults_);
    Run(first, {{"g_lqlxj", 200}, {"c_tarvo", 500}, {"f_QIGSX", 200}});
    // The second connection never unlocked, so it is still Closed.
    EXPECT_EQ(second.Answer("r_inf").reply.code, 503);
    EXPECT_EQ(first.Answer("r_inf").reply.code, 123);
}

TEST_F(DeviceCommandsTest, IdentityAnswerLayout) {
    DeviceCommands commands(device_, faults_);
    Run(commands, {{"g_lqlxj", 200}, {"c_tarvo", 500}, {"f_QIGSX", 200}});
    const QByteArray wire = commands.Answer("r_inf").reply.Wire();
    ASSERT_TRUE(wire.startsWith("123"));
    const int vx = wire.indexOf("VX");
    ASSERT_GE(vx, 0);
    // The layout is a 7-character prefix, then the 15-character version from DefaultIdentity, then
    // the camera code 34 characters after VX.
    EXPECT_EQ(wire.mid(vx, 7), "VX-T4: ");
    EXPECT_EQ(wire.mid(vx + 7, 15), "310.12.3.A00001");
    EXPECT_EQ(wire.mid(vx + 34, 4), "0100");
    EXPECT_TRUE(wire.endsWith("\r\n123 End of information.\r\n"));
}

TEST(FaultTable, RefusesUnknownNamesAndBadArguments) {
    QString error;
    for (const char* bad :
         {"nonsense", "fail-stor", "fail-stor=0", "fail-stor=x", "silent", "silent=", "refuse-g_lqlxj=1"}) {
        // Parse fails on unknown names, on counts that are missing, zero or not numbers, on word
        // faults without a word, and on a word given to a fault that takes none. Each failure
        // fills error.
        EXPECT_FALSE(FaultTable::Parse({bad}, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    const auto table =
        FaultTable::Parse({"fail-stor=3", "silent=r_inf", "silent=u_soft", "stay-away"}, &error);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Count(Fault::FailStor), 3);
    EXPECT_TRUE(table->HasWord(Fault::Silent, "r_inf"));
    EXPECT_TRUE(table->HasWord(Fault::Silent, "u_soft"));
    EXPECT_FALSE(table->HasWord(Fault::Silent, "k_FP"));
    EXPECT_TRUE(table->Has(Fault::StayAway));
    // A counted fault that was not given reads as 0.
    EXPECT_EQ(table->Count(Fault::CloseBeforeStor), 0);
}

} // namespace
} // namespace vxsim
