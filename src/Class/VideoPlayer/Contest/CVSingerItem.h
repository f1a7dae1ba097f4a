#pragma once
// A contestant of the singing contest: the album and video of the song, the
// song and singer, the votes and whether the user has voted for them. The
// contest page fills it from the control panel's commands and keeps the
// current one across its openings (backup); its detail board shows it
// below the video in the player.
#include "platform/ui/View.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class CVSingerItem;
using CVSingerItemPtr = std::shared_ptr<CVSingerItem>;

class CVSingerItem {
public:
    // Where the backup record is kept in the standard user defaults.
    static constexpr const char* kBackupKey = "CVSingerItem";

    // From the command's texts: vid, cid and sid as integers (their leading
    // digits, as the action addresses' readers take them), the category
    // code as it is, the song and singer freed of percent escapes.
    static CVSingerItemPtr initWithVid(const QString& vid, const QString& cid, const QString& cateCode,
                                       const QString& sid, const QString& songName, const QString& singerName);
    // The backup record ("a" vid, "b" sid, "c" cid, "d" song, "e" singer,
    // "f" category code, "g" votes, "h" voted); empty when vid is not above
    // 0 or cid is 0.
    QVariantMap singerItemInfo() const;
    // Stores the record (an item without one removes what was stored).
    void backup() const;
    // The stored contestant; none when nothing is stored.
    static CVSingerItemPtr recoverFromBackup();
    // Fills the item from a record; an empty record changes nothing.
    void recoverFromBackup(const QVariantMap& record);

    int sid = 0;
    int vid = 0;
    int cid = 0;
    QString cateCode;
    QString songName = QStringLiteral("");
    QString singerName = QStringLiteral("");
    int wantNum = 0;
    bool beenHaveWanted = false; // the user has voted for this contestant
};

// A one-line, centred, tail-truncated label of runs of text, each in its
// own font and colour, on a clear background.
class CVAttributedLabel : public platform::ui::View {
    Q_OBJECT
public:
    struct Run {
        QString text;
        QFont font;
        QColor color;
    };
    static CVAttributedLabel* attributedLabelWithFrame(const platform::ui::Rect& frame);
    explicit CVAttributedLabel(const platform::ui::Rect& frame);
    void setRuns(const QList<Run>& runs);
    const QList<Run>& runs() const { return m_runs; }
    QString text() const;
    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;

private:
    QList<Run> m_runs;
};

// The contestant's board below the video (668 x 84): the singer and song
// over the number of votes.
class CVSingerDetailBoard : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kWidth = 668;
    static constexpr double kHeight = 84;

    explicit CVSingerDetailBoard(const CVSingerItemPtr& item);
    // Keeps the item and shows it; none clears the title and keeps the count.
    virtual void resetContentWithSingerItem(const CVSingerItemPtr& item);
    void setSingerTitle(const QString& title);
    // Counts below 1 change nothing.
    void setClickNum(int count);
    const CVSingerItemPtr& singerItem() const { return m_singerItem; }
    CVAttributedLabel* titleLabel() const { return m_titleLabel.data(); }
    CVAttributedLabel* descriptionLabel() const { return m_descriptionLabel.data(); }

    void willMoveToSuperview(platform::ui::View* newSuperview) override;

private:
    CVSingerItemPtr m_singerItem;
    QPointer<CVAttributedLabel> m_titleLabel;
    QPointer<CVAttributedLabel> m_descriptionLabel;
};
