#pragma once
// The information block's facts: a column of one-line labels ("label：value")
// about the album, chosen by its category. Each category lists the facts it
// shows in order; two categories change one label word (animation shows the
// director as "监督", music the main actors as "歌手"). A fact without a
// usable value is left out; before the album information or the single
// video has loaded the block shows a spinner, afterwards the facts or, when
// none survived, the no-data picture. Main thread only.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QStringList>

#include <vector>

namespace platform::ui {
class ImageView;
class Label;
}
class QVActivityIndicatorView;

// The facts of one category and its label-word overrides.
struct VideoBasicInfoCategory {
    QString className;     // the category's class of facts, e.g. "VideoBasicInfoViewMovie"
    QStringList albumKeys; // facts of an album, in order
    QStringList videoKeys; // facts of a video of no album (the same list unless it differs)
    QString directorWord = QStringLiteral("导演");
    QString mainActorWord = QStringLiteral("主演");
};

class VideoBasicInfoViewCommon : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kWidth = 300;
    static constexpr double kLabelWidth = 275;
    static constexpr double kLineHeight = 24;

    explicit VideoBasicInfoViewCommon(const VideoBasicInfoCategory& category,
                                      const platform::ui::Rect& frame = platform::ui::Rect(0, 0, 300, 60));
    ~VideoBasicInfoViewCommon() override;

    // The category of a cid (any unknown cid: the common one).
    static VideoBasicInfoCategory categoryForCid(int cid);

    VideoAlbumPtr videoAlbum() const { return m_videoAlbum; }
    const VideoBasicInfoCategory& category() const { return m_category; }
    void reloadDataWithVideoAlbum(const VideoAlbumPtr& album);
    // The keys of the album's facts, in order.
    QStringList getVideoInfoConfigArray() const;
    // The texts of the keys that have a usable value.
    QStringList getValidVideoInfoItems(const QStringList& keys) const;
    // The fact of a key ("label：value"), empty for an unknown key.
    QString factText(const QString& key) const;
    int getInfoViewHeight() const;
    const std::vector<platform::ui::Label*>& labels() const { return m_labels; }
    QStringList labelTexts() const;
    // Ignored for an index beyond the labels.
    void setValue(const QString& text, int index);
    bool isShowingLoadingView() const;
    bool isShowingNoDataView() const;

    // "1万" below ten thousand, "%lld万", "%lld亿", "%d亿%d千万".
    static QString formatPlayedTimesStr(const QString& count);
    // "%d分" and "%d秒" of a length in seconds; empty for none.
    static QString formatTimeLengthStr(const QString& seconds);
    // The hand-split two-line text of a long main-actor line, or the text
    // itself when it fits one line.
    static QString twoLineText(const QString& text);

private:
    void configLabelsValue();
    void adjustLabelsWithTotalCount(int count);
    void adjustLabelsFrame();
    static bool textShouldHaveTwoLine(const QString& text);
    platform::ui::Rect getLabelRectByLabelIndex(int index) const;
    void showLoadingView(bool show);
    void showNoDataView(bool show);
    QString playCountText() const;
    QString scoreText() const;
    QString lengthText() const;
    // The information of publish time, keyword and tag: the album
    // information for an album, the single video otherwise.
    VideoBaseInfoPtr publishSource() const;

    VideoBasicInfoCategory m_category;
    VideoAlbumPtr m_videoAlbum;
    std::vector<platform::ui::Label*> m_labels;
    QPointer<platform::ui::ImageView> m_noDataImageView;
    QPointer<QVActivityIndicatorView> m_loadingImageView;
};
