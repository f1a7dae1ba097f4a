#pragma once
// Reading action addresses. An action address asks the client to open one of
// its screens: "<scheme>://qva://action.cmd?action=A.B&key=value&...", where
// A.B is the action number and the keys carry its values. Three older forms
// are rewritten into this one first. Values are the texts as they stand in
// the address, percent escapes kept; whoever needs decoded text decodes it.
//
// The address comes from outside (other applications, web pages, push
// messages): every function here takes any text, and its work is linear in
// the text's length.
#include <QString>
#include <QStringList>

#include <optional>

namespace ActionUrlParsUtility {

// The accepted prefix of a scheme, in lower case:
// "<scheme>://qva://action.cmd?action="; empty for an empty scheme.
QString actionUrlPrefix(const QString& scheme);

// Rewrites the older forms "<scheme>://action.cmd?...", "qva://action.cmd?..."
// and "<scheme>://qva//action.cmd?..." into the accepted one; any other text
// comes back unchanged. The tests are case-sensitive.
QString convert2NewActionUrl(const QString& url, const QString& scheme);

// The address from the first occurrence of the prefix on (text before it is
// dropped); none when the prefix does not occur or is empty.
std::optional<QString> getClearLowercaseActionStr(const QString& url, const QString& prefix);

// The action number of an address that begins with the prefix: A - 1 and
// B - 1 for A = 1 with B from 1 to 20, and A = 2 with B from 1 to 5; none
// for anything else.
struct ActionNumber {
    int type = 0;
    int subType = 0;
};
std::optional<ActionNumber> parseCmdId(const QString& actionUrl, const QString& prefix);

// The value of a key: the text after "key=" up to the next "&" or the end.
// A key is matched only as a whole parameter, one that begins right after
// the "?" or after an "&": "xvid=5&vid=7" gives vid 7. A missing key (or
// one of the texts empty) reads as the empty text.
QString getValueForKey(const QString& key, const QString& actionUrl);

// The value of "urls" split at ",", empty items kept; none when the key is
// missing or its value is empty.
std::optional<QStringList> parseUrls(const QString& actionUrl);

// The integer value of a text as the address's readers take it: leading
// white space, an optional sign, then digits up to the first other
// character; no digits give 0; values beyond the int range are clamped.
int intValue(const QString& text);
// Whether a text reads as true: after leading white space, an optional sign
// and zeros, its first character is one of "YyTt" or a digit 1 to 9.
bool boolValue(const QString& text);

// What the application is asked to open for an address a page or a
// promotion hands over: an address that begins with the client's own scheme
// "qumavideohd://" as it is, one that begins with "qva://" with that scheme
// put in front (no case in either test); none for any other address, also
// one that merely holds "qva://" somewhere inside (a query value).
std::optional<QString> ownActionURL(const QString& address);

// Whether a percent-encoded address decodes (UTF-8) to a web address
// (platform::isWebAddress: "http" or "https" in any case, with a host).
bool isWebAddress(const QString& encodedAddress);

} // namespace ActionUrlParsUtility
