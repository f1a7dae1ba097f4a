/*
 * Builds the background, mask and clear bands of the boards as new views without a superview,
 * which the caller has to add to its own hierarchy.
 */
#include "Class/VideoPlayer/Boards/QMBoardLook.h"

#include "platform/ui/ImageView.h"

using namespace platform::ui;

View* QMPlayerBoards::boardBackground(const Rect& bounds)
{
    auto* background = new ImageView(bounds);
    background->setImage(
        Image::named(QStringLiteral("PlayerFullScreen-Series-BG.png")).resizable(EdgeInsets(10, 10, 10, 10)));
    background->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    return background;
}

View* QMPlayerBoards::boardMask(const Rect& tableFrame)
{
    const Image image =
        Image::named(QStringLiteral("PlayerFullScreen-Series-Mask.png")).resizable(EdgeInsets(0, 1, 0, 1));
    const double h = image.size().height;
    // Sits flush with the table's bottom edge: a table ending at 400 with an image 30 high puts
    // the mask at 370.
    auto* mask = new ImageView(Rect(tableFrame.x(), tableFrame.maxY() - h, tableFrame.width(), h));
    mask->setImage(image);
    // The mask covers the last visible rows, which must still receive their touches.
    mask->setUserInteractionEnabled(false);
    mask->setAutoresizingMask(AutoresizingFlexibleTopMargin | AutoresizingFlexibleWidth);
    return mask;
}

View* QMPlayerBoards::emptyBand(double width, std::optional<double> height)
{
    // A height of zero still gives a view; a missing one gives null.
    if (!height)
        return nullptr;
    auto* band = new View(Rect(0, 0, width, *height));
    band->setBackgroundColor(Qt::transparent);
    return band;
}
