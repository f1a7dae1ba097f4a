#pragma once
// The request of adverts of one type from the advert server: the pre-roll
// video adverts, the pause picture, the detail page's banner and the
// start-up picture. The player screen, the picture advert view and the
// advert manager fill it; the advert endpoints turn it into an address.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"

#include <QString>

#include <memory>

// Advert types: the same numbers in the request and in the advert record.
enum ASAdvertType : int { ASAdvertTypePreRoll = 0, ASAdvertTypePause = 1, ASAdvertTypeBanner = 2, ASAdvertTypeStartUp = 3 };

// The type text sent as "pt" ("oad", "pad", "banner", "open"), which is also
// the key of the adverts in the reply; null for other types.
QString advertTypeText(int type);

class AdRequestItem : public VideoRequestItem {
public:
    AdRequestItem() = default;
    explicit AdRequestItem(const RequestOwner& owner) : VideoRequestItem(owner) {}
    static std::shared_ptr<AdRequestItem> requestItemWithOwner(const RequestOwner& owner);
    RequestItemPtr copy() const override { return std::make_shared<AdRequestItem>(*this); }

    int advertType() const { return m_advertType; }
    // Stores the type; for the four known types also sets adTypeStr.
    void setAdvertType(int type);

    QString adTypeStr = QStringLiteral("");    // "pt"
    QString cateCode = QStringLiteral("");     // "vc": the album's category code
    QString videoAge = QStringLiteral("");     // "ag"
    QString videoActors = QStringLiteral("");  // "st"
    QString videoDuration = QStringLiteral(""); // "du": seconds written with "%f"
    QString videoArea = QStringLiteral("");    // "ar": the album's area id
    QString resourceID = QStringLiteral("");   // "res"
    QString videoFileFormat = QStringLiteral("m3u8"); // "videoType"
    QString productID = QStringLiteral("1");   // kept and copied, never sent
    QString source = QStringLiteral("");       // "source": the play-source code
    QString poscode;                           // "poscode" (types 2 and 3 only); null while unset

    // "wifi" on Wi-Fi, "3G" on a cellular network, otherwise "Unkown".
    static QString webType();
    // The passport of a logged-in VIP member; otherwise the empty text.
    static QString VIP();

private:
    int m_advertType = ASAdvertTypePreRoll;
};
