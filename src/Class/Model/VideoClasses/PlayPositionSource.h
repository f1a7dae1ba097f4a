#pragma once
// The local play-position store as the basic video controller reads it: the
// play records of an album's videos. Each record is a dictionary with
// "playOrder" (int), "video playId" (int), "videoPlayTimeLength" (float,
// seconds), "videoQuality" (int, quality bit) and "video play ended" (bool).
#include <QVariantList>

#include <optional>

class PlayPositionSource {
public:
    virtual ~PlayPositionSource() = default;
    // The album's records, read afresh, in the order the store keeps them;
    // nothing when the store, the album's entry or its records are missing.
    virtual std::optional<QVariantList> getLocalHistoryByAid(int aid) const = 0;
};
