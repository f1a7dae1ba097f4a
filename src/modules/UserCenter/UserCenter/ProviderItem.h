#pragma once
// One outside login provider (a social network) as the service lists it,
// and as an account that logged in through it keeps it.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class ProviderItem {
public:
    ProviderItem() = default;
    // "siteId" as an integer (0 when absent), the texts and "operateIds" as
    // they are, "feedFlag", "configFlag" and "bindFlag" as booleans.
    explicit ProviderItem(const QVariantMap& dic);
    // The keys above; texts and "operateIds" only when they have a value.
    QVariantMap toDictionary() const;

    // The provider code in lower case is "quma".
    bool isQumaProviderItem() const;
    // The provider code in lower case is "sina" or "qq".
    bool isNeedProviderItem() const;

    qint64 siteId = 0;
    QString provider;  // the code sent in requests
    QString loginName; // "name": shown on login buttons
    QString shareName; // shown on share and binding views
    QVariant operateIds;
    QString iconLoginSmall;
    QString iconLoginLarge;
    QString iconShareSmall;
    QString iconShareLarge;
    bool isShareFeed = false; // "feedFlag"
    bool connectFlag = false; // "configFlag"
    bool bindFlag = false;
};

using ProviderItemPtr = std::shared_ptr<ProviderItem>;
Q_DECLARE_METATYPE(ProviderItemPtr)
