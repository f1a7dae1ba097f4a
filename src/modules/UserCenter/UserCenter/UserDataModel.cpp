/*
 * Converts an account's fields from and to dictionaries. One table of names and members drives
 * both directions for the texts, so what toDictionary writes is what updateWithDic reads back.
 * Incoming keys pass through formatDic first, which leaves the model's own names alone, so service
 * answers and stored accounts take the same path.
 */
#include "modules/UserCenter/UserCenter/UserDataModel.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <array>
#include <utility>

namespace {

// A value the dictionary holds for the key: neither absent nor null.
const QVariant* userDataModelValueOf(const QVariantMap& dic, const QString& key)
{
    const auto it = dic.constFind(key);
    if (it == dic.constEnd() || !it->isValid() || Shortcuts::isNullObject(*it))
        return nullptr;
    return &*it;
}

// A template so that a const model yields pointers to const texts and a mutable one writable
// pointers. The array size must match the list: a surplus entry would hold null pointers, which
// the loops would dereference.
template <class Model>
auto userDataModelTextFields(Model& m)
{
    return std::array<std::pair<const char*, decltype(&m.passport)>, 12>{{
        {"passport", &m.passport},
        {"password", &m.password},
        {"nickname", &m.nickname},
        {"profileImage", &m.profileImage},
        {"mobile", &m.mobile},
        {"email", &m.email},
        {"birthday", &m.birthday},
        {"requestToken", &m.requestToken},
        {"vipExpire", &m.vipExpire},
        {"score", &m.score},
        {"grade", &m.grade},
        {"uid", &m.uid},
    }};
}

} // namespace

QVariantMap UserDataModel::formatDic(const QVariantMap& dic)
{
    static const std::array<std::pair<const char*, const char*>, 6> renames{{
        {"smallimg", "profileImage"},
        {"vipexpire", "vipExpire"},
        {"token", "requestToken"},
        {"jifen", "score"},
        {"dengji", "grade"},
        {"utype", "loginTpye"},
    }};
    QVariantMap out;
    for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
        QString key = it.key();
        for (const auto& [from, to] : renames)
            if (key == QLatin1String(from))
                key = QString::fromLatin1(to);
        // When both spellings are present, the later key in sorted order wins: "score" over
        // "jifen", but "token" over "requestToken".
        out.insert(key, it.value());
    }
    return out;
}

void UserDataModel::updateWithDic(const QVariantMap& dic)
{
    const QVariantMap fields = formatDic(dic);
    for (const auto& [name, field] : userDataModelTextFields(*this)) {
        if (const QVariant* v = userDataModelValueOf(fields, QString::fromLatin1(name)))
            *field = Shortcuts::descriptionText(*v);
        if (field->isNull())
            *field = QStringLiteral("");
    }
    // The current value is passed as the fallback for this and the two numbers below.
    if (const QVariant* v = userDataModelValueOf(fields, QStringLiteral("isVip")))
        isVip = Shortcuts::boolValue(*v, isVip);
    if (const QVariant* v = userDataModelValueOf(fields, QStringLiteral("gender")))
        gender = int(Shortcuts::integerValue(*v, gender));
    if (const QVariant* v = userDataModelValueOf(fields, QStringLiteral("loginTpye")))
        loginTpye = int(Shortcuts::integerValue(*v, loginTpye));
    // Runs on every update, even one without an account kind; for example 5 becomes 1, while an
    // unset 0 stays 0.
    if (loginTpye != 0 && loginTpye != 31 && loginTpye != 32)
        loginTpye = 1;
}

QVariantMap UserDataModel::toDictionary() const
{
    QVariantMap out;
    for (const auto& [name, field] : userDataModelTextFields(*this))
        out.insert(QString::fromLatin1(name), field->isNull() ? QStringLiteral("") : *field);
    out.insert(QStringLiteral("isVip"), isVip ? 1 : 0);
    out.insert(QStringLiteral("gender"), gender);
    out.insert(QStringLiteral("loginTpye"), loginTpye);
    return out;
}
