#pragma once
// The information block of the detail page: the facts of the album's
// category over the expandable description. Every change of its height is
// announced with "kBasicInfoViewSizeWillChangeNiti" (no object, userInfo
// {"kBasicInfoViewSizeWillChangeNitiUserInfoKeyAnimation": true}) so that
// the panel around it lays itself out again. Main thread only.
#include "Class/MidPage/MidPageCommonViewController.h"
#include "Class/MidPage/VideoBasicInfoViews/StretchTextView.h"
#include "Class/MidPage/VideoBasicInfoViews/VideoBasicInfoViewCommon.h"

#include <QPointer>


inline constexpr const char* kBasicInfoViewSizeWillChangeNiti = "kBasicInfoViewSizeWillChangeNiti";
inline constexpr const char* kBasicInfoViewSizeWillChangeNitiUserInfoKeyAnimation =
    "kBasicInfoViewSizeWillChangeNitiUserInfoKeyAnimation";

class VideoBasicInfoViewController : public MidPageCommonViewController, private StretchTextViewDelegateProtocol {
    Q_OBJECT
public:
    VideoBasicInfoViewController();
    ~VideoBasicInfoViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void reloadData() override;
    void adjustViewFrames();

    VideoBasicInfoViewCommon* videoInfoView() const { return m_videoInfoView.data(); }
    StretchTextView* videoDesView() const { return m_videoDesView.data(); }

private:
    void loadVideoBasicInfoView();
    void setupVideoDescriptionView();
    void stretchTextViewSizeWillChange(StretchTextView* view, platform::ui::Size size, bool animated) override;
    int infoViewHeight() const;

    QPointer<VideoBasicInfoViewCommon> m_videoInfoView;
    QPointer<StretchTextView> m_videoDesView;
};
