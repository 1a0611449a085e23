/*
 * Declares the model side of form controls. A TControl base holds name, enabled and visible state,
 * hint and font, and the subclasses add caption, text, items, check, progress and selection state.
 * Most setters go through Assign, which writes and emits Changed only when the value differs, so
 * anything following Changed hears of real changes only. Item and range operations emit Changed
 * themselves. Click and KeyDown model operator input and reach the std::function handlers only
 * past the checks in their implementations. Menu items hold non-owning pointers to their
 * sub-items.
 */
#pragma once

#include "platform/vcl/signal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vcl {

// Colours in Windows byte order 00BBGGRR; 0x80000000 marks a system colour.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x00000000;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clGray = 0x00808080;
// The high bit marks clBtnFace and clWindowText as system colours, not literal RGB values.
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clWindowText = 0x80000008;

// The key code that KeyDown passes on to OnKeyDown for the Return key.
constexpr int VK_RETURN = 13;

// The model of one control. Every change emits Changed; the window view (or nothing, in batch
// mode and tests) follows it. Main thread only.
class TControl {
public:
    explicit TControl(std::string name) : name_(std::move(name)) {}
    virtual ~TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    // Setters using Assign leave it silent when the new value equals the old.
    Signal Changed;

    const std::string& Name() const { return name_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { Assign(enabled_, value); }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { Assign(visible_, value); }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value) { Assign(hint_, value); }
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor value) { Assign(fontColor_, value); }
    bool FontBold() const { return fontBold_; }
    void SetFontBold(bool value) { Assign(fontBold_, value); }

protected:
    // Compares first, so T needs operator==; assigning an equal value writes nothing and emits
    // nothing.
    template <class T> void Assign(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        Changed.Emit();
    }

private:
    std::string name_;
    bool enabled_ = true;
    bool visible_ = true;
    std::string hint_;
    // The font starts in the system window-text colour rather than an RGB value.
    TColor fontColor_ = clWindowText;
    bool fontBold_ = false;
};

class TCaptionControl : public TControl {
public:
    using TControl::TControl;
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value) { Assign(caption_, value); }

private:
    std::string caption_;
};

class TLabel : public TCaptionControl {
public:
    using TCaptionControl::TCaptionControl;
};

class TImage : public TControl {
public:
    using TControl::TControl;
};

class TButton : public TCaptionControl {
public:
    using TCaptionControl::TCaptionControl;
    // Empty by default; Click checks that it is set before calling it.
    std::function<void()> OnClick;
    // A click reaches the handler only while the button is enabled and visible.
    void Click();
};

class TCheckBox : public TCaptionControl {
public:
    using TCaptionControl::TCaptionControl;
    bool Checked() const { return checked_; }
    // Setting Checked directly never runs OnClick; only Click does.
    void SetChecked(bool value) { Assign(checked_, value); }
    // The operator's click: toggles, then runs OnClick; ignored while disabled.
    void Click();
    std::function<void()> OnClick;

private:
    bool checked_ = false;
};

class TEdit : public TControl {
public:
    using TControl::TControl;
    const std::string& Text() const { return text_; }
    void SetText(const std::string& value) { Assign(text_, value); }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value) { Assign(tabStop_, value); }

private:
    std::string text_;
    bool tabStop_ = true;
};

class TComboBox : public TControl {
public:
    using TControl::TControl;
    const std::string& Text() const { return text_; }
    void SetText(const std::string& value) { Assign(text_, value); }
    const std::vector<std::string>& Items() const { return items_; }
    // Returned as an int so that it can bound the clamp in InsertItem.
    int Count() const { return static_cast<int>(items_.size()); }
    // Positions past the end append, as the Windows list does with Count.
    void InsertItem(int position, const std::string& item);
    // A key pressed in the box (virtual key code); ignored while disabled.
    void KeyDown(int key);
    std::function<void(int key)> OnKeyDown;

private:
    std::string text_;
    std::vector<std::string> items_;
};

class TMenuItem : public TCaptionControl {
public:
    using TCaptionControl::TCaptionControl;
    bool Checked() const { return checked_; }
    void SetChecked(bool value) { Assign(checked_, value); }
    // Sub-items, owned by the form that owns this item.
    std::vector<TMenuItem*> Items;
    std::function<void()> OnClick;
    void Click();

private:
    bool checked_ = false;
};

class TMainMenu : public TControl {
public:
    using TControl::TControl;
    // The top-level items, held as pointers in the same way as TMenuItem::Items.
    std::vector<TMenuItem*> Items;
};

// Position stays within [Min, Max]; StepIt and StepBy stop at Max.
class TProgressBar : public TControl {
public:
    using TControl::TControl;
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int Step() const { return step_; }
    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);
    void SetStep(int value) { Assign(step_, value); }
    void StepIt() { StepBy(step_); }
    // StepBy clamps its result, so a negative delta stops at Min.
    void StepBy(int delta) { SetPosition(position_ + delta); }

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    // With the defaults of 0 to 100 and step 10, ten StepIt calls move Position from 0 to 100.
    int step_ = 10;
};

class TStatusBar : public TControl {
public:
    using TControl::TControl;
    const std::string& SimpleText() const { return simpleText_; }
    // Emits TextSet every time, and Changed only when the text differs.
    void SetSimpleText(const std::string& value);
    TColor Color() const { return color_; }
    void SetColor(TColor value) { Assign(color_, value); }
    // Fires for every text set, also when it repeats the shown text.
    Signal TextSet;

private:
    std::string simpleText_;
    // Starts as the system button-face colour.
    TColor color_ = clBtnFace;
};

class TListBox : public TControl {
public:
    using TControl::TControl;
    const std::vector<std::string>& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear();
    void Add(const std::string& item);
    bool Selected(int index) const;
    // Ignores an out-of-range index, and ignores a value the item already has.
    void SetSelected(int index, bool value);
    int SelCount() const;
    bool MultiSelect() const { return multiSelect_; }
    // Turning MultiSelect off keeps the existing selections; only the next selection clears them.
    void SetMultiSelect(bool value) { Assign(multiSelect_, value); }

private:
    std::vector<std::string> items_;
    // One flag per item; Add and Clear keep it the same length as items_.
    std::vector<bool> selected_;
    bool multiSelect_ = false;
};

class TSpeedButton : public TCaptionControl {
public:
    using TCaptionControl::TCaptionControl;
    bool Down() const { return down_; }
    // Touches only this button and runs no handler.
    void SetDown(bool value) { Assign(down_, value); }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { Assign(groupIndex_, value); }
    std::function<void()> OnClick;
    void Click();

private:
    bool down_ = false;
    // Zero means no group, so Click then leaves Down unchanged.
    int groupIndex_ = 0;
};

} // namespace vcl
