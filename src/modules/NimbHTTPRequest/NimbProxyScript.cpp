/*
 * Runs a proxy script in a JavaScript engine made for the one call and turns its answer into a
 * proxy. proxyForURL loads the helpers, then the script, then calls FindProxyForURL, and
 * parseAnswer reads the string that comes back. The helpers make no DNS lookup: only dotted
 * addresses and localhost resolve, so isResolvable and isInNet answer false for other names. A
 * second thread enforces the time limit over all of these steps. An empty result means there was
 * no usable answer, which differs from an explicit DIRECT.
 */
#include "modules/NimbHTTPRequest/NimbProxyScript.h"

#include <QJSEngine>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The helper functions proxy scripts expect, in plain JavaScript.
const char* const kHelpers = R"JS(
function isPlainHostName(host) { return String(host).indexOf('.') < 0; }
function dnsDomainIs(host, domain) {
    host = String(host); domain = String(domain);
    return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
}
function localHostOrDomainIs(host, hostdom) {
    host = String(host); hostdom = String(hostdom);
    return host === hostdom || (host.indexOf('.') < 0 && hostdom.indexOf(host + '.') === 0);
}
function __isAddress(host) { return /^\d{1,3}(\.\d{1,3}){3}$/.test(String(host)); }
function dnsResolve(host) {
    host = String(host);
    if (__isAddress(host)) return host;
    if (host === 'localhost') return '127.0.0.1';
    return null;
}
function isResolvable(host) { return dnsResolve(host) !== null; }
function myIpAddress() { return '127.0.0.1'; }
function __toNumber(address) {
    var p = String(address).split('.');
    if (p.length !== 4) return null;
    var n = 0;
    for (var i = 0; i < 4; i++) { var v = parseInt(p[i], 10); if (isNaN(v) || v < 0 || v > 255) return null; n = n * 256 + v; }
    return n;
}
function isInNet(host, pattern, mask) {
    var a = __toNumber(dnsResolve(host)), p = __toNumber(pattern), m = __toNumber(mask);
    if (a === null || p === null || m === null) return false;
    for (var bit = 0; bit < 32; bit++) {
        var weight = Math.pow(2, 31 - bit);
        var ma = Math.floor(m / weight) % 2;
        if (ma === 1 && (Math.floor(a / weight) % 2) !== (Math.floor(p / weight) % 2)) return false;
    }
    return true;
}
function dnsDomainLevels(host) { return String(host).split('.').length - 1; }
function shExpMatch(str, shexp) {
    var re = '^' + String(shexp).replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.') + '$';
    return new RegExp(re).test(String(str));
}
var __days = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
var __months = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
function __now(args) {
    var d = new Date();
    return { gmt: args.length > 0 && args[args.length - 1] === 'GMT', date: d };
}
function weekdayRange() {
    var n = __now(arguments), day = n.gmt ? n.date.getUTCDay() : n.date.getDay();
    var a = __days.indexOf(arguments[0]);
    var b = (arguments.length > 1 && arguments[1] !== 'GMT') ? __days.indexOf(arguments[1]) : a;
    if (a < 0 || b < 0) return false;
    return a <= b ? (day >= a && day <= b) : (day >= a || day <= b);
}
function dateRange() {
    var n = __now(arguments), d = n.date;
    var args = Array.prototype.slice.call(arguments).filter(function (x) { return x !== 'GMT'; });
    var day = n.gmt ? d.getUTCDate() : d.getDate(), month = n.gmt ? d.getUTCMonth() : d.getMonth();
    var year = n.gmt ? d.getUTCFullYear() : d.getFullYear();
    if (args.length === 1) {
        var x = args[0];
        if (typeof x === 'number') return x > 31 ? year === x : day === x;
        return __months.indexOf(x) === month;
    }
    if (args.length === 2) {
        var lo = args[0], hi = args[1];
        if (typeof lo === 'number' && lo > 31) return year >= lo && year <= hi;
        if (typeof lo === 'number') return day >= lo && day <= hi;
        var m1 = __months.indexOf(lo), m2 = __months.indexOf(hi);
        return m1 <= m2 ? (month >= m1 && month <= m2) : (month >= m1 || month <= m2);
    }
    return false;
}
function timeRange() {
    var n = __now(arguments), d = n.date;
    var args = Array.prototype.slice.call(arguments).filter(function (x) { return x !== 'GMT'; });
    var hour = n.gmt ? d.getUTCHours() : d.getHours();
    if (args.length === 1) return hour === args[0];
    if (args.length === 2) return args[0] <= args[1] ? (hour >= args[0] && hour < args[1]) : (hour >= args[0] || hour < args[1]);
    return false;
}
function alert(message) {}
)JS";

// Uses only the first entry of the answer; the alternatives after the semicolon are not tried.
// "PROXY a:8080; DIRECT" gives type HTTP, host a and port 8080. An unknown kind, or a kind without
// an address, gives no result.
std::optional<NimbScriptProxy> parseAnswer(const QString& answer)
{
    const QString first = answer.split(QLatin1Char(';')).value(0).trimmed();
    if (first.isEmpty())
        return std::nullopt;
    const QStringList words = first.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString kind = words.value(0).toUpper();
    // Checked before the word count, because DIRECT is the one kind that stands without an
    // address. It answers a default proxy object, not an empty optional.
    if (kind == QLatin1String("DIRECT"))
        return NimbScriptProxy{};
    if (words.size() < 2)
        return std::nullopt;
    NimbScriptProxy proxy;
    if (kind == QLatin1String("PROXY") || kind == QLatin1String("HTTP"))
        proxy.type = QStringLiteral("HTTP");
    else if (kind == QLatin1String("HTTPS"))
        proxy.type = QStringLiteral("HTTPS");
    else if (kind.startsWith(QLatin1String("SOCKS")))
        proxy.type = QStringLiteral("SOCKS");
    else
        return std::nullopt;
    const QString address = words[1];
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    proxy.host = colon > 0 ? address.left(colon) : address;
    proxy.port = colon > 0 ? address.mid(colon + 1).toInt(&ok) : 0;
    // ok stays false both when there is no colon and when the text after it is not a number, so
    // "SOCKS a" gets port 1080 and "PROXY a" port 80. A number out of range is not replaced:
    // "PROXY a:70000" is rejected below.
    if (!ok)
        proxy.port = proxy.type == QLatin1String("SOCKS") ? 1080 : 80;
    if (proxy.host.isEmpty() || proxy.port <= 0 || proxy.port > 65535)
        return std::nullopt;
    return proxy;
}

} // namespace

std::optional<NimbScriptProxy> NimbProxyScript::proxyForURL(const QString& script, const QUrl& url, int timeLimitMs)
{
    if (script.trimmed().isEmpty())
        return std::nullopt;
    QJSEngine engine; // only the language's own objects: no extensions installed

    // A watchdog interrupts a script that runs too long.
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    // The predicate is tested before waiting as well, so a script that ends before this thread
    // gets going is not missed. setInterrupted may be called from another thread, which is what
    // lets it stop an endless loop.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::milliseconds(timeLimitMs), [&] { return finished; }))
            engine.setInterrupted(true);
    });
    // The thread uses locals of this function by reference, so it must be joined before they go
    // away. Any return added between here and the call below has to stop the watchdog first;
    // destroying a joinable std::thread ends the program.
    auto stopWatchdog = [&] {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        changed.notify_all();
        watchdog.join();
    };

    // The helpers go first, into the same global scope, so the script can call them while it loads
    // and can replace them with functions of its own.
    QJSValue result = engine.evaluate(QString::fromLatin1(kHelpers));
    if (!result.isError())
        result = engine.evaluate(script);
    QJSValue answer;
    if (!result.isError() && !engine.isInterrupted()) {
        // A script that defines no such function leaves the answer undefined, which fails the
        // string test below and gives no result.
        QJSValue find = engine.globalObject().property(QStringLiteral("FindProxyForURL"));
        if (find.isCallable())
            answer = find.call({QJSValue(url.toString(QUrl::FullyEncoded)), QJSValue(url.host())});
    }
    // Read before the watchdog is stopped, so a limit that runs out after this point does not
    // discard an answer already given.
    const bool interrupted = engine.isInterrupted();
    stopWatchdog();
    if (interrupted || answer.isError() || !answer.isString())
        return std::nullopt;
    return parseAnswer(answer.toString());
}
