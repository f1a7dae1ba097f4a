#pragma once
// The pages and panels laid over the screen: the personal centre, the
// play-history board, the search overlay, the login board, the share panel.
// While one lies over the view the shared player shows in, the player is
// held (`QMVideoPlayerViewController::updateHold`): its video and its advert
// pause, it starts nothing, and when the last cover goes it plays again if it
// was playing. A panel the player shows inside (a detail page opened within
// the personal centre) does not cover it. Covers are views: one deleted
// without being lifted is lifted with it.
//
// A slot of the services root (its default keeps the covers), reached with
// `platform::service<QMPlayerCovers>()`. Main thread only.
#include <QPointer>

#include <vector>

namespace platform::ui {
class View;
}

// Posted when a cover is laid or lifted.
inline constexpr const char* QMPlayerCoversDidChangeNotification = "QMPlayerCoversDidChangeNotification";

class QMPlayerCovers {
public:
    // Lays `panel` over the screen; twice is once.
    void cover(platform::ui::View* panel);
    // Lifts it; a panel not laid is nothing.
    void lift(platform::ui::View* panel);
    // Whether a panel lies over `shown`: one in a window, not hidden, that
    // is not `shown` nor holds it.
    bool covers(const platform::ui::View* shown) const;
    bool isEmpty() const;

private:
    void changed();
    static void changedOnNextPass();
    std::vector<QPointer<platform::ui::View>> m_panels;
};
