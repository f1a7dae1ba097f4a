#pragma once
// A search and the choice of a result (kind 4), sent in real time only.
// Which fields travel depends on the type: 1001 a search was made, 1002 a
// result was chosen, 1003 a result was played on the web page.
#include "modules/LogCenter/LogItem/LogItem.h"

class SearchLogItem : public LogItem {
public:
    enum Type { TypeSearch = 1001, TypeChooseResult = 1002, TypePlayOnWeb = 1003 };

    SearchLogItem();
    // A new record of that type with the type's defaults.
    explicit SearchLogItem(int type);
    explicit SearchLogItem(const QVariantMap& stored);

    QString plat;        // "expand2"
    QString page;        // "expand4": result page
    QString url;         // "expand1" of 1003: the address played
    int type = 0;        // "type"
    QString domain;      // "expand6": source site of the result
    QString urlID;       // "expand8": video id of a result from another source
    QString appVersion;  // "expand3"
    QString order;       // "expand5": position of the chosen result
    QString key;         // "expand1" of 1001 and 1002: the search words
    QString rID;         // "expand7": album id of the chosen result

    // No stored form and no keys for a type other than the three.
    QVariantMap toDictionary() const override;
    QStringList allKeys() const override;
};
