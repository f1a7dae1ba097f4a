#pragma once
#include <QString>

// A cookie as requests send and receive it.
struct NimbCookie {
    QString name;
    QString value;
    QString domain;
    QString path = QStringLiteral("/");
    bool operator==(const NimbCookie&) const = default;
};
