#pragma once
// The callout above the player's progress bar: the time and description of a
// view point with a play arrow, the time under the dragged thumb, or a skip
// prompt about the video's head and tail. It lives in the shared player's
// overlay, points at its anchor with a small arrow, closes itself 5 s (skip
// prompts 10 s) after it was last shown and calls its action when tapped.
//
// Owned by the main thread.
#include "platform/foundation/Scheduler.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

#include <QVariantMap>

#include <functional>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}
class QMProgressTipLabel;

inline const QString kProgressSliderViewPointDataKeyTime = QStringLiteral("kProgressSliderViewPointDataKeyTime");
inline const QString kProgressSliderViewPointDataKeyDesc = QStringLiteral("kProgressSliderViewPointDataKeyDesc");

class QMProgressFlag : public platform::ui::View {
    Q_OBJECT
public:
    enum Type { ViewPoint = 0, SkipPrompt = 1, DragTime = 2 };
    using Action = std::function<void(QMProgressFlag*)>;

    // `target` guards the action.
    QMProgressFlag(QObject* target, Action action);
    ~QMProgressFlag() override;

    void showFlag(const QVariantMap& data, int type, platform::ui::View* anchor);
    void dismiss();
    void playVideoAtTime();

    const QVariantMap& flagData() const { return m_flagData; }
    void setFlagData(const QVariantMap& data) { m_flagData = data; }
    int flagType() const { return m_flagType; }
    void setFlagType(int type) { m_flagType = type; }
    int skipVideoEventType() const { return m_skipVideoEventType; }
    void setSkipVideoEventType(int event) { m_skipVideoEventType = event; }

    void resetContent(platform::ui::View* anchor);
    void layout();
    static platform::ui::Size calculateStringSize(const QString& text);
    void registerTimer();
    void tick();

    platform::ui::Label* timeLabel() const { return m_timeLabel; }
    QMProgressTipLabel* descriptionLabel() const { return m_descriptionLabel; }
    platform::ui::Button* playButton() const { return m_playButton; }
    platform::ui::ImageView* pointerArrow() const { return m_pointerArrow; }
    bool isClosing() const { return m_closing; }
    // A flag made for one showing is freed once it has faded out.
    void setDeleteWhenDismissed(bool on) { m_deleteWhenDismissed = on; }

    void didMoveToSuperview() override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    void layoutFlagTimeLabel();
    void layoutFlagDescriptionLabel();
    void layoutFlagPlayButton();
    void layoutFlagBackgroundImage();
    void removeParts();

    platform::ui::LifeGuard m_target;
    Action m_action;
    QVariantMap m_flagData;
    int m_flagType = 0;
    int m_skipVideoEventType = 0;
    platform::RepeatingTimer m_timer;
    int m_ticks = 0;
    int m_tickLimit = 5;
    double m_boxHeight = 52;
    platform::ui::Point m_offset;
    platform::ui::Label* m_timeLabel = nullptr;
    QMProgressTipLabel* m_descriptionLabel = nullptr;
    platform::ui::Button* m_playButton = nullptr;
    platform::ui::ImageView* m_background = nullptr;
    platform::ui::ImageView* m_pointerArrow = nullptr;
    bool m_closing = false;
    bool m_deleteWhenDismissed = false;
};
