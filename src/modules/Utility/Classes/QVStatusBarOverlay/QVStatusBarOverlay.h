#pragma once
// The download-finished message: a window of its own over the status bar
// that slides down with a green "缓存成功", a tick and the video's title,
// stays for a given time and slides away. A message that arrives while
// another is shown is tried again every `duration` seconds until the
// screen is free. Tapping it posts "kNotificationDidClickQVStatusBar" (aid
// when known, vid), and the application opens the download page.
//
// The screen is landscape in its own coordinates, so the window needs no
// turn: it lies along the top edge, over the status bar, or in its place
// when the status bar is hidden.
//
// Main thread only; the delayed calls and animations run on the platform's
// clock.
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace platform::ui {
class ImageView;
class Label;
class View;
class Window;
} // namespace platform::ui

inline constexpr const char* kNotificationDidClickQVStatusBar = "kNotificationDidClickQVStatusBar";

class QVStatusBarOverlay : public m9::GuardedSingleton<QVStatusBarOverlay>, public platform::Guarded {
    friend class m9::GuardedSingleton<QVStatusBarOverlay>;

public:
    // The shared message shows (or queues) the video's message.
    static void showDownloadSuccessedWithVideoTitle(const QString& title, const QString& aid, const QString& vid,
                                                    double duration);
    void showDownloadSuccessed(const QString& title, const QString& aid, const QString& vid, double duration);
    // "videoTitle", "aid", "vid" and "duration" (whole seconds).
    void showDownloadSuccessedWithUserInfoDict(const QVariantMap& info);
    void didClickStatusView();

    // What is on screen (tests).
    platform::ui::Window* statusWindow() const { return m_statusWindow.get(); }
    platform::ui::View* contentView() const;
    platform::ui::Label* textLabel() const;
    platform::ui::ImageView* downloadImageView() const;
    platform::ui::Label* downloadSuccessLabel() const;
    const QString& aid() const { return m_aid; }
    const QString& vid() const { return m_vid; }

private:
    QVStatusBarOverlay();
    ~QVStatusBarOverlay();

    void perpareToShowWithVideoTitle(const QString& title);
    void setupViews();
    void adjustFrames();
    void adjustTextLabelFrameWithVideoTitle(const QString& title);
    void dismiss();

    std::unique_ptr<platform::ui::Window> m_statusWindow;
    QPointer<platform::ui::View> m_contentView;
    QPointer<platform::ui::Label> m_textLabel;
    QPointer<platform::ui::ImageView> m_downloadImageView;
    QPointer<platform::ui::Label> m_downloadSuccessLabel;
    QPointer<platform::ui::Window> m_lastKeyWindow;
    QString m_aid;
    QString m_vid;
};
