#pragma once
// The contract of JSON-backed models, and a base class that keeps its JSON
// dictionary.
//
// A class conforms to the JSONObject protocol when it derives from
// JSONObjectProtocol and can be constructed from a dictionary
// (initWithJSONDictionary); instanceWithJSONDictionary<T>() makes one. The
// concept JSONObjectClass checks both at compile time, so asking the text
// parsers for a class that does not conform is refused by the compiler.
#include <QVariantMap>

#include <concepts>
#include <memory>

class JSONObjectProtocol {
public:
    virtual ~JSONObjectProtocol() = default;
    // Adds every entry of the dictionary, replacing entries with the same key.
    virtual void updateWithJSONDictionary(const QVariantMap& dictionary) = 0;
    virtual QVariantMap toJSONDictionary() const = 0;
};

template <class T>
concept JSONObjectClass = std::derived_from<T, JSONObjectProtocol> && std::constructible_from<T, const QVariantMap&>;

// A new instance of T made from the dictionary.
template <JSONObjectClass T>
std::shared_ptr<T> instanceWithJSONDictionary(const QVariantMap& dictionary)
{
    return std::make_shared<T>(dictionary);
}

class JSONObject : public JSONObjectProtocol {
public:
    JSONObject() = default;
    // Keeps a copy of the dictionary (empty when none is given).
    explicit JSONObject(const QVariantMap& dictionary) : m_JSONDictionary(dictionary) {}

    void updateWithJSONDictionary(const QVariantMap& dictionary) override;
    // The object's own dictionary.
    QVariantMap toJSONDictionary() const override { return m_JSONDictionary; }

    const QVariantMap& JSONDictionary() const { return m_JSONDictionary; }
    // The live dictionary, for subclasses and owners that edit it in place.
    QVariantMap& mutableJSONDictionary() { return m_JSONDictionary; }
    void setJSONDictionary(const QVariantMap& dictionary) { m_JSONDictionary = dictionary; }

private:
    QVariantMap m_JSONDictionary;
};
