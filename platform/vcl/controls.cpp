/*
 * Implements the control behaviour that goes beyond storing a field: clicks gated by state,
 * clamped insertion and progress values, and single or multiple list selection.
 */
#include "platform/vcl/controls.h"

#include <algorithm>

namespace vcl {

void TButton::Click() {
    if (Enabled() && Visible() && OnClick)
        OnClick();
}

void TCheckBox::Click() {
    if (!Enabled())
        return;
    SetChecked(!Checked());
    if (OnClick)
        OnClick();
}

void TComboBox::InsertItem(int position, const std::string& item) {
    // Clamping to [0, Count] makes a negative position insert first and a large one append, so
    // with three items position 7 becomes 3.
    const auto at = static_cast<std::size_t>(std::clamp(position, 0, Count()));
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), item);
    Changed.Emit();
}

void TComboBox::KeyDown(int key) {
    if (Enabled() && OnKeyDown)
        OnKeyDown(key);
}

void TMenuItem::Click() {
    if (Enabled() && Visible() && OnClick)
        OnClick();
}

void TProgressBar::SetMin(int value) {
    min_ = value;
    // Min above Max drags Max up, then Position follows: Min 150, Max 100, Position 40 gives Max
    // 150, Position 150.
    max_ = std::max(max_, min_);
    position_ = std::clamp(position_, min_, max_);
    Changed.Emit();
}

void TProgressBar::SetMax(int value) {
    max_ = std::max(value, min_);
    position_ = std::clamp(position_, min_, max_);
    Changed.Emit();
}

void TProgressBar::SetPosition(int value) {
    // Assign emits only when the clamped value differs, so stepping at Max emits nothing.
    Assign(position_, std::clamp(value, min_, max_));
}

void TStatusBar::SetSimpleText(const std::string& value) {
    Assign(simpleText_, value);
    TextSet.Emit();
}

void TListBox::Clear() {
    items_.clear();
    selected_.clear();
    Changed.Emit();
}

void TListBox::Add(const std::string& item) {
    items_.push_back(item);
    selected_.push_back(false);
    Changed.Emit();
}

bool TListBox::Selected(int index) const {
    return index >= 0 && index < Count() && selected_[static_cast<std::size_t>(index)];
}

void TListBox::SetSelected(int index, bool value) {
    if (index < 0 || index >= Count() || selected_[static_cast<std::size_t>(index)] == value)
        return;
    // Without MultiSelect, selecting an item clears all the others first, while deselecting leaves
    // the others alone.
    if (value && !multiSelect_)
        std::fill(selected_.begin(), selected_.end(), false);
    selected_[static_cast<std::size_t>(index)] = value;
    Changed.Emit();
}

int TListBox::SelCount() const {
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TSpeedButton::Click() {
    if (!Enabled())
        return;
    // Only a grouped button, with a nonzero index, latches down on a click.
    if (groupIndex_ != 0)
        SetDown(true);
    if (OnClick)
        OnClick();
}

} // namespace vcl
