#pragma once
// The slideshow of a music album's video: the pictures of the playing item
// shown over the movie player's view, one for every 5 s of play position,
// each change with a randomly chosen transition. The controller keeps the
// pictures and picks the one for a position; its view performs the
// transitions. The player feeds it the position on every tick of its view
// timer.
//
// Main thread only.
#include "modules/DataCenter/DataCenter/SupportItems/MAAlbumItem.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QList>

#include <functional>
#include <memory>

namespace platform::ui {
class ImageView;
}

using MAAlbumItemPtr = std::shared_ptr<MAAlbumItem>;

// Transition types: 0 none, 1 flip from the left, 2 flip from the right
// (view transitions); 3 fade, 4 move in, 5 push, 6 reveal (layer transitions).
enum MAAlbumAnimationType {
    MAAlbumAnimationNone = 0,
    MAAlbumAnimationFlipFromLeft = 1,
    MAAlbumAnimationFlipFromRight = 2,
    MAAlbumAnimationFade = 3,
    MAAlbumAnimationMoveIn = 4,
    MAAlbumAnimationPush = 5,
    MAAlbumAnimationReveal = 6,
};

// Directions of the layer transitions.
inline constexpr const char* kMATransitionFromLeft = "fromLeft";
inline constexpr const char* kMATransitionFromTop = "fromTop";
inline constexpr const char* kMATransitionFromRight = "fromRight";

class MAAlbumView : public platform::ui::View {
    Q_OBJECT
public:
    explicit MAAlbumView(const platform::ui::Rect& frame);

    void layoutPictureView();
    void showPictureWithAlbumItem(const MAAlbumItemPtr& item, int animationType, const QString& animationSubType);
    void doAnimationWithImage(const QImage& image, int animationType, const QString& animationSubType);
    void cancelAnimation();

    const MAAlbumItemPtr& currentItem() const { return m_currentItem; }
    bool albumTransforming() const { return m_albumTransforming; }
    platform::ui::ImageView* pictureView() const { return m_pictureView; }
    // The transition type of the last change (-1 for a picture set without one).
    int lastAnimationType() const { return m_lastAnimationType; }
    // A layer transition is still moving.
    bool layerTransitionRunning() const { return m_layerTransitionRunning; }

private:
    void doUIViewAnimationWithImage(const QImage& image, int animationType);
    void doCATransitionWithImage(const QImage& image, int animationType, const QString& subType);

    platform::ui::ImageView* m_pictureView = nullptr;
    MAAlbumItemPtr m_currentItem;
    bool m_albumTransforming = false;
    int m_lastAnimationType = -1;
    bool m_layerTransitionRunning = false;
};

class MAAlbumViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    explicit MAAlbumViewController(const platform::ui::Rect& albumViewFrame);
    MAAlbumViewController(const platform::ui::Rect& albumViewFrame, const QStringList& albumPics, bool isLocalPlay);
    ~MAAlbumViewController() override;

    void loadPics();
    void loadView() override;
    void viewDidLoad() override;

    void showPictureOnTime(double seconds);
    void showPicture(int index);
    void show();
    void configAnimationType();
    void albumItemLoadImageDidFinish(const platform::Notification& note);

    MAAlbumView* albumView();
    int animationMainType = MAAlbumAnimationFade;
    QString animationSubType;
    const QList<MAAlbumItemPtr>& albumItemList() const { return m_albumItemList; }
    const MAAlbumItemPtr& currentAlbumItem() const { return m_currentAlbumItem; }
    QStringList picUrls;
    bool isLocalPlay = false;
    double pictureShowDuration = 5.0;

    // The random draws (a whole number below the bound); tests make them fixed.
    static void setRandomSource(std::function<int(int bound)> source);

private:
    platform::ui::Rect m_albumViewFrame;
    QList<MAAlbumItemPtr> m_albumItemList;
    MAAlbumItemPtr m_currentAlbumItem;
    platform::ObserverToken m_pictureObserver;
};

// The slideshow as the player screen drives it (its view over the movie,
// the play position on every tick).
class MAAlbumSlideshow : public QMMusicAlbumSlideshow {
public:
    MAAlbumSlideshow(const platform::ui::Rect& frame, const QStringList& pictures, bool isLocalPlay)
        : m_controller(frame, pictures, isLocalPlay)
    {
    }
    platform::ui::View* view() override { return m_controller.albumView(); }
    void showPictureOnTime(float seconds) override { m_controller.showPictureOnTime(seconds); }
    MAAlbumViewController& controller() { return m_controller; }

    // Makes the player screen's slideshows of this kind.
    static void registerWithPlayer();

private:
    MAAlbumViewController m_controller;
};
