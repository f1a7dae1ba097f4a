#pragma once
// A table cell with empty hooks that poster rows and other cells override.
#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"

#include <QVariant>

namespace platform::ui {
class ViewController;
}

class BaseCustomCell_iPad : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    using TableViewCell::TableViewCell;

    virtual void ConfigCell() {}
    virtual void setOrientation(int orientation) { Q_UNUSED(orientation); }
    virtual void updateImageview(const platform::ui::Image& image, int index) { Q_UNUSED(image); Q_UNUSED(index); }
    virtual void updateImageview(const platform::ui::Image& image, int index, bool animated)
    {
        Q_UNUSED(image); Q_UNUSED(index); Q_UNUSED(animated);
    }
    // Whether the cell took the address; no cell here takes any.
    virtual bool setImageUrl(const QString& url, int index) { Q_UNUSED(url); Q_UNUSED(index); return false; }
    virtual void setVideoCustomTableViewCellBasicVideoInfo(const QVariant& info) { Q_UNUSED(info); }
    virtual void setVideoCustomTableViewCellInfo(const QVariant& info) { Q_UNUSED(info); }
    virtual void setParentViewController(platform::ui::ViewController* controller) { Q_UNUSED(controller); }
};
