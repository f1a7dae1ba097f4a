#pragma once
// The fields of one service account, as the service's answers name them and
// as the stored account keeps them. A plain value: its owner serialises
// access to it.
#include <QString>
#include <QVariantMap>

class UserDataModel {
public:
    UserDataModel() = default;
    // An empty model updated with the dictionary.
    explicit UserDataModel(const QVariantMap& dic) { updateWithDic(dic); }

    // Renames the service's keys, takes every field the dictionary holds a
    // value for (texts in their text form, numbers in decimal) and keeps the
    // others; a text field without value becomes the empty text. The
    // account kind is normalised: 0, 31 and 32 stay, every other kind is 1.
    void updateWithDic(const QVariantMap& dic);
    // The renaming step: "smallimg", "vipexpire", "token", "jifen", "dengji"
    // and "utype" become the field names; other keys stay.
    static QVariantMap formatDic(const QVariantMap& dic);
    // Every field under its name: texts, "isVip" as 0 or 1, "gender" and
    // "loginTpye" as integers.
    QVariantMap toDictionary() const;

    QString passport;
    QString password; // as typed at login; empty for token and provider logins
    QString nickname;
    QString profileImage;
    QString mobile;
    QString email;
    QString birthday;
    QString requestToken;
    bool isVip = false;
    QString vipExpire; // "yyyy-MM-dd HH:mm:ss"
    QString score;
    QString grade;
    QString uid;
    int gender = 0;
    int loginTpye = 0; // 0 not set, 1 own account, 31 and 32 outside providers
};
