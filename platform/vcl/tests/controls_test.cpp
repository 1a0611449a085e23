/*
 * Checks control models through their public setters. It covers progress bar stepping and
 * clamping, change signals that fire once per real change, a status bar signal that fires for
 * every text, combo box insertion, and disabled controls ignoring key and click input.
 */
#include "platform/vcl/controls.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressBar, StepsStayWithinTheRange) {
    vcl::TProgressBar bar("ProgressBar");
    bar.SetMax(1);
    // Max becomes 36 on the next line, so the steps reach 5, then 35, then stop at 36.
    bar.SetStep(5);
    bar.SetMax(bar.Max() + 35);
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 5);
    bar.StepBy(30);
    EXPECT_EQ(bar.Position(), 35);
    bar.StepBy(30);
    EXPECT_EQ(bar.Position(), 36) << "StepBy stops at Max";
    bar.SetMax(10);
    EXPECT_EQ(bar.Position(), 10) << "a smaller Max pulls the position along";

    bar.SetMax(300);
    bar.SetPosition(120);
    // Stepping by the exact remainder, 300 - 120 = 180, lands on Max.
    bar.StepBy(bar.Max() - bar.Position());
    EXPECT_EQ(bar.Position(), 300);
}

TEST(Controls, EveryChangeIsSignalledOnceAndRepeatsAreNot) {
    vcl::TLabel label("LD1");
    int changes = 0;
    auto connection = label.Changed.Connect([&] { ++changes; });
    label.SetFontBold(true);
    // The repeated value changes nothing, so three of the four setter calls signal.
    label.SetFontBold(true);
    label.SetFontColor(vcl::clBlue);
    label.SetCaption("1");
    EXPECT_EQ(changes, 3);
    connection.Disconnect();
    label.SetVisible(false);
    EXPECT_EQ(changes, 3);
}

TEST(Controls, StatusTextIsSignalledEvenWhenRepeated) {
    vcl::TStatusBar status("StatusBar");
    int texts = 0;
    auto connection = status.TextSet.Connect([&] { ++texts; });
    status.SetSimpleText("Transmitting Of Data");
    status.SetSimpleText("Transmitting Of Data");
    EXPECT_EQ(texts, 2);
}

TEST(Controls, ComboBoxInsertsAtPositionsAndDisabledControlsIgnoreTheOperator) {
    vcl::TComboBox box("IPHost");
    box.InsertItem(0, "b");
    box.InsertItem(0, "a");
    box.InsertItem(box.Count(), "c");
    // An index past the end appends the item.
    box.InsertItem(99, "d");
    EXPECT_EQ(box.Items(), (std::vector<std::string>{"a", "b", "c", "d"}));

    int keys = 0;
    box.OnKeyDown = [&](int) { ++keys; };
    box.SetEnabled(false);
    box.KeyDown(vcl::VK_RETURN);
    EXPECT_EQ(keys, 0);

    vcl::TButton button("UPDATE");
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    // The click made while disabled is ignored; only the one after re-enabling counts.
    button.SetEnabled(false);
    button.Click();
    button.SetEnabled(true);
    button.Click();
    EXPECT_EQ(clicks, 1);
}

} // namespace
