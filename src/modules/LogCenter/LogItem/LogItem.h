#pragma once
// The base of every statistics record: its kind, sending mode and retry
// count, the stored form in which it waits on disk (a dictionary of
// property-list values), the parameters the wire form is built from, and the
// wire form itself, an HTTP GET address: the kind's base address (ending in
// "?") followed by key=value pairs joined by "&", in the kind's key order.
//
// Records are plain values, made and used on the main thread and handed
// around as shared pointers.
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class LogItem {
public:
    // Record kinds (`logType`).
    enum Kind { KindPlaying = 1, KindUserAction = 2, KindPlayingQuality = 3, KindSearch = 4, KindScoreWall = 5 };
    // Bits of `sendingMode`.
    static constexpr int kSendRealTime = 0x1;
    static constexpr int kSendDelayed = 0x2;
    // At least this, read unsigned: the stored queue.
    static constexpr unsigned kSendStoredFloor = 0x10000000u;
    static constexpr int kSendStored = int(0xF0000000u);

    // A new record: retry count 3, stored-queue mode, user-action kind; counts
    // the record in the debug counter allLogGenerated.
    LogItem();
    // A record restored from its stored form: the three base values, 0 where
    // absent, and nothing else (no counting, no defaults).
    explicit LogItem(const QVariantMap& stored);
    virtual ~LogItem() = default;

    int numberOfTimesToRetryOnTimeout = 3;
    int sendingMode = kSendStored;
    int logType = KindUserAction;

    virtual QVariantMap toDictionary() const;
    // The wire keys in order; none for the base.
    virtual QStringList allKeys() const;
    // The stored form without the three base keys; kinds change it.
    virtual QVariantMap toLogParameters() const;
    // The kind's base address from the configuration; a null text for a kind
    // outside 1 to 5.
    virtual QString baseLogURL() const;
    // The wire form; a null text when the record has no base address.
    QString toLogURL() const;

    template <class T>
    static std::shared_ptr<T> logItem()
    {
        return std::make_shared<T>();
    }
    template <class T>
    static std::shared_ptr<T> logItemWithDictionary(const QVariantMap& stored)
    {
        return std::make_shared<T>(stored);
    }
    // Restores a playing, user-action or quality record by the stored
    // "logItem_logType"; null for any other kind.
    static std::shared_ptr<LogItem> logItemByParsingDictionary(const QVariantMap& stored);
    // Every listed key present in `params` whose value reads as the integer 0
    // gets the empty text.
    static void filterIntParams(QVariantMap& params, const QStringList& keys);
};

// Escaping of the wire form, on UTF-8 bytes, as "%" and two upper-case digits.
namespace LogItemEncoding {
// Everything RFC 2396 does not allow in a URI (controls, blank, non-ASCII,
// the double quote, the back quote, # % < > [ \ ] ^ { | }), and also "&",
// "=" and "+", so that a value never adds or splits a pair.
QString valueEncoded(const QString& text);
// The value escaping, and also ! ( ) * , - . / : ; ? @ _ ~ (the apostrophe
// and "$" stay as they are). Used for keys and for "memo".
QString fullEncoded(const QString& text);
} // namespace LogItemEncoding
