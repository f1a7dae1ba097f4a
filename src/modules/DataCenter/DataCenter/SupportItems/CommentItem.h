#pragma once
// One comment, or one critic's review, as the comment panel of the detail
// page shows it.
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>

class CommentItem {
public:
    // From the comment service's comment list; the date of "time"
    // (milliseconds since 1970) is the UTC calendar date.
    void fromCommentDictionary(const QVariantMap& dictionary);
    // From the critics list.
    void fromCriticsDictionary(const QVariantMap& dictionary);

    QString comment;
    QString numberTime; // "yyyy-MM-dd"
    QString time;
    QString name;
    QString avatar;
    bool adaptive = false; // the panel's expanded state of the row
};

using CommentItemPtr = std::shared_ptr<CommentItem>;
Q_DECLARE_METATYPE(CommentItemPtr)
