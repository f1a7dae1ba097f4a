#pragma once
// The modules of the newer home page: a module (ModualItem) with a type, a
// title, an optional jump target and its entries (ModualDetailItem), each a
// poster with a name, a description and an action id.
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>

class ModualDetailItem;
class ModualItem;
using ModualDetailItemPtr = std::shared_ptr<ModualDetailItem>;
using ModualItemPtr = std::shared_ptr<ModualItem>;

class ModualDetailItem {
public:
    ModualDetailItem() = default;
    // Keeps both poster addresses; posterUrl stays unset until setPosterUrlPriority.
    explicit ModualDetailItem(const QVariantMap& dict);
    // Keeps only the chosen poster (big when bigPosterPriority).
    ModualDetailItem(const QVariantMap& dict, bool bigPosterPriority);

    void setPosterUrlPriority(bool big) { posterUrl = big ? bigPosterUrl : smallPosterUrl; }
    // Equal action ids and this entry's poster is a text equal to the other's.
    bool isEqual(const ModualDetailItem* other) const;
    int actionId() const { return m_actionId; }

    QString posterUrl;
    QString name;
    QString desc;
    QString bigPosterUrl;
    QString smallPosterUrl;

private:
    void readCommon(const QVariantMap& dict);
    int m_actionId = 0;
};

class ModualItem {
public:
    ModualItem() = default;
    explicit ModualItem(const QVariantMap& dict);
    ModualItem(const QVariantMap& dict, bool bigPosterPriority);

    void setBigPosterPriority(bool big);
    // Both first bring currPosterIndex back into the entry range.
    int getModualCurrActionID();
    QString getCurrPosterURL();
    void updateCurrPosterIndex();
    bool isEqual(const ModualItem* other) const;
    unsigned int modualID() const { return m_modualID; }

    int jumpCateCode = 0;
    QString jumpUrl;
    QString agreement;
    // Set only when the answer's "modelDetails" is an array.
    std::shared_ptr<QList<ModualDetailItemPtr>> arrModualDetailItems;
    QString modualTitle;
    bool bBigPosterPrior = false;
    int currPosterIndex = 0;

private:
    void readCommon(const QVariantMap& dict);
    ModualDetailItemPtr currentEntry();
    unsigned int m_modualID = 0;
};

Q_DECLARE_METATYPE(ModualItemPtr)
