#pragma once
// The pages and panels laid over the screen: the personal centre, the
// play-history board, the search overlay, the login board, the share panel,
// the comment composer, the advert's web poster, the download sheets.
// While one lies over the view the shared player shows in, the player is
// held (`QMVideoPlayerViewController::updateHold`): its video and its advert
// pause, it starts nothing, and when the last cover goes it plays again if it
// was playing. A panel the player shows inside (a detail page opened within
// the personal centre) does not cover it. Covers are views: one deleted
// without being lifted is lifted with it. A lifted panel is let go: nothing
// of the covers stays connected to it.
//
// A slot of the services root (its default keeps the covers), reached with
// `platform::service<QMPlayerCovers>()`. Main thread only.
#include <QMetaObject>
#include <QPointer>

#include <vector>

namespace platform::ui {
class View;
}

// Posted when a cover is laid or lifted.
inline constexpr const char* QMPlayerCoversDidChangeNotification = "QMPlayerCoversDidChangeNotification";

class QMPlayerCovers {
public:
    QMPlayerCovers() = default;
    QMPlayerCovers(const QMPlayerCovers&) = delete;
    QMPlayerCovers& operator=(const QMPlayerCovers&) = delete;
    ~QMPlayerCovers();
    // Lays `panel` over the screen; twice is once.
    void cover(platform::ui::View* panel);
    // Lifts it; a panel not laid is nothing.
    void lift(platform::ui::View* panel);
    // Whether a panel lies over `shown`: one in a window, not hidden, that
    // is not `shown` nor holds it.
    bool covers(const platform::ui::View* shown) const;
    bool isEmpty() const;

private:
    // A panel laid, and its deletion's connection, cut when it is lifted.
    struct Cover {
        QPointer<platform::ui::View> panel;
        QMetaObject::Connection gone;
    };
    void changed();
    static void changedOnNextPass();
    std::vector<Cover> m_panels;
};
