#pragma once
// The header bar's search field: a stretched search-bar background, a
// magnifier on the left, a delete button on the right (hidden until the
// owner shows it while the user types) that empties the field, the search
// return key and text kept clear of both icons. Main thread only.
#include "platform/ui/TextField.h"

class CustomTextField : public platform::ui::TextField {
    Q_OBJECT
public:
    explicit CustomTextField(const platform::ui::Rect& frame);

    void setCustomSearchIcon();
    // Empties the field, hides the delete button and keeps the keyboard up.
    void clearText();
    // The delete button on the right; hidden until shown here (layout keeps it so).
    void setDeleteButtonShown(bool shown);
    bool deleteButtonShown() const { return rightView() && rightViewMode() == platform::ui::TextFieldViewMode::Always; }

    platform::ui::Rect textRectForBounds(const platform::ui::Rect& b) const override;
    platform::ui::Rect editingRectForBounds(const platform::ui::Rect& b) const override;
    platform::ui::Rect placeholderRectForBounds(const platform::ui::Rect& b) const override
    {
        return textRectForBounds(b);
    }
    // Answers yes whatever the field answered.
    bool becomeFirstResponder() override;
};
