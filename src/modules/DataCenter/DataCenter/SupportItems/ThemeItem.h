#pragma once
// One theme (a special topic) of the home page: its entry picture and the
// web page it opens.
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

class ThemeItem {
public:
    ThemeItem() = default;
    // An empty item when the value is not a dictionary.
    explicit ThemeItem(const QVariant& dictionary);
    static std::shared_ptr<ThemeItem> initWithDictionary(const QVariant& dictionary)
    {
        return std::make_shared<ThemeItem>(dictionary);
    }

    QString themeId; // "id" as text, a number as its decimal text
    QString title;
    QString imageUrl;
    QString webUrl;
    qint64 createTime = 0;
    QString tip;
};

using ThemeItemPtr = std::shared_ptr<ThemeItem>;
Q_DECLARE_METATYPE(ThemeItemPtr)
