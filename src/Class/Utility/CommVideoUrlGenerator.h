#pragma once
// The request addresses of the older mobile web API and of the statistics
// services: watch, buffer-times and upgrade reports, the random statistics
// address, home page focus and topics, category lists, search and search
// suggestions, the loading page, the activity zone and the feedback page.
// Every address starts from a base of the configuration centre and carries
// the client's identity. It also turns the chosen filter positions of a
// channel page into the category codes the older list requests expect.
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <optional>

class CommVideoUrlGenerator : public m9::PlainSingleton<CommVideoUrlGenerator> {
    friend class m9::PlainSingleton<CommVideoUrlGenerator>;

public:
    // ------------------------------------------------------------ addresses
    QUrl getUserWatchVideoUrl(int type, int code, int videoPlayID, int videoAID, float onTime, int wt, int ct,
                              int st) const;
    QUrl getLoginUrl() const;
    QUrl getUserCommentUrl() const;
    QUrl getHomePageFocusUrl() const;
    QUrl getHomePageSuggestionContentUrl() const;
    QUrl getHomePageSuggestionVideoListUrl(const QString& pathAndQuery) const;
    QUrl getVideoChannelCategoryUrl(int channel) const;
    QString getSearchUrlString(int category, const QString& keyword, int videoOrderRule) const;
    QUrl getSuggestionUrl(const QString& keyword) const;
    QString getLoadingPageUrl() const;
    QString getActivityZoneUrl() const;
    QString getSearchSuggestionVideoUrl(const QString& keyword, unsigned count) const;
    QString getStaticsRandomUrl() const;
    QString getUpdatingStatisticUrl(const QString& version, const QString& curPartner, const QString& prevVersion,
                                    const QString& prevPartner) const;
    // videoInfo: vid, pid, cid, player list id, HD flag.
    QUrl getVideoPlayBufferTimesUrl(unsigned vt, int bufferNumber, unsigned totalTime, unsigned onTime,
                                    bool videoBuffer, const QVariantList& videoInfo) const;
    QUrl _getVideoPlayBufferTimesUrl(const QString& uid, unsigned long vid, unsigned long pid, unsigned long cid,
                                     unsigned long playerListId, const QString& type, int hd, unsigned long vt,
                                     const QString& clientIP, int allBufNo, unsigned long totalTime,
                                     unsigned long onTime, bool videoBuffer) const;

    // ------------------------------------------------------------ category codes
    // The code table of type 1, 2, 6, 7, 8 or 16; null for any other type.
    QList<QVariantList>* getDefaultCategoryArray(int type);
    // Loads the type's code lists from the user defaults; NO when none are stored.
    bool initDefaultCategory(int type);
    std::optional<QVariantList> getMovieCategoryArray(int area, int cat, int year);
    std::optional<QVariantList> getTVCategoryArray(int area, int cat, int year);
    std::optional<QVariantList> getComicCategoryArray(int area, int cat, int csIndex, int year);
    std::optional<QVariantList> getVarietyChinaCategoryArray(int area, int cat);
    // An empty list instead of nothing when no codes are stored.
    std::optional<QVariantList> getNewsreelCategoryArray(int cat);
    // User videos have no category filter.
    std::optional<QVariantList> getBlogaCategoryArray(int) { return std::nullopt; }
    std::optional<QVariantList> getChanelVideoCategories(const std::optional<QVariantList>& positions, int videoType);

    QList<QVariantList> movieDefaultCategory, tvDefaultCategory, comicDefaultCategory, newsreelDefaultCategory,
        varietyChinaDefaultCategory, originalDefaultCategory;

private:
    CommVideoUrlGenerator();
    ~CommVideoUrlGenerator() = default;
    std::optional<QVariantList> codesForPositions(int type, const QList<int>& positions);
};
