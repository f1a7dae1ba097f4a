#pragma once
// The player's type: where a request came from, as bits of playerType.
// Pages that only read a player's type include this alone.

// Where a request came from (bits of playerType).
enum QMPlayerTypeBits {
    QMPlayerTypeOnline = 0x2,
    QMPlayerTypeLive = 0x4,
    QMPlayerTypeInline = 0x8,
    QMPlayerTypeDownloaded = 0x10,
    QMPlayerTypePushMessage = 0x20,
    QMPlayerTypeWebOnly = 0x40,
    QMPlayerTypeActivityPage = 0x80,
    QMPlayerTypeSingingContest = 0x100,
    QMPlayerTypeNoRelatedAlbum = 0x200,
};
