#pragma once
// The entry points of the play-history board: one manager for the process
// that lays an invisible mask over the root tab bar's view (a tap on it
// outside the board closes the board), shows the board on it, fades it out
// in 0.3 s when it closes (also when the player is about to be presented)
// and opens a record: its detail page when a network is reachable (from the
// personal centre when that is open over the page), otherwise its
// downloaded copy in the player, or a toast when there is none. Main thread
// only.
#include "Class/Model/PlayRecording/PRPlayRecordingItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"

#include <QObject>
#include <QPointer>

#include <memory>

class PRPlayRecordingViewController;
namespace platform::ui {
class View;
}

class PRPlayRecordingViewManager : public m9::GuardedSingleton<PRPlayRecordingViewManager>,
                                   public platform::ui::GestureRecognizerDelegate {
    friend class m9::GuardedSingleton<PRPlayRecordingViewManager>;

public:
    static constexpr double kFadeSeconds = 0.3;
    static inline const QString kToastNoPlay = QStringLiteral("网络加载出错\n该视频无法播放");

    static PRPlayRecordingViewManager& currentPlayRecordingViewManager() { return sharedInstance(); }
    static void showPlayRecordingBoard();
    static void dismissPlayRecordingBoard();
    // Opens the record from the root tab bar's selected page.
    static void playVideoWithRecordingItem(const PRPlayRecordingItemPtr& item, const QString& enterSource);

    void setup();
    void showPlayRecordingViewController();
    void dismissPlayRecordingViewController();
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer* recognizer) override;

    PRPlayRecordingViewController* playRecordingVC() const { return m_board.get(); }
    platform::ui::View* maskView() const { return m_mask.data(); }

private:
    PRPlayRecordingViewManager();
    ~PRPlayRecordingViewManager() override;

    void layoutMaskView();
    void registerGestureRecognizer();
    void onDismiss(platform::ui::GestureRecognizer* recognizer);
    void removeMask();

    QObject m_context;
    // The mask while it lies on no view; once on the root view, that view owns it.
    std::unique_ptr<platform::ui::View> m_detachedMask;
    QPointer<platform::ui::View> m_mask;
    std::unique_ptr<PRPlayRecordingViewController> m_board;
    bool m_fading = false;
    platform::ObserverToken m_playerObserver;
};
