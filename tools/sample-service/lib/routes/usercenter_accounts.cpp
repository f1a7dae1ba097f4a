// Account endpoints of the sample service's user centre beyond login.
// Every one is signed like the login (see usercenter.h).
//   GET  /passport/authcode.json?gid&magic          a PNG captcha the service draws
//   GET  /passport/signup.json?passport&pwd&gid&authcode
//   GET  /passport/third/provider.json[?passport]   "sina" and "qq" with their icons
//   GET  /passport/third/icons/<provider>.png       a provider's icon
//   GET  /passport/third/login.json?provider        -> the provider's page -> /passport/third/callback.json
//   GET  /passport/third/bind.json?provider&passport -> the provider's page -> /passport/third/<p>callback.json
//   GET  /passport/third/outside/authorize          the page standing for the outside provider
//   GET  /passport/third/unbind.json?passport&provider&gid
//   GET  /passport/third/bindlist.json?passport&gid
//   GET  /passport/share.json?passport&content&vid&ugc&provider
//   GET  /passport/updateuser.json?pwd&passport&newpwd&nick
//   GET  /passport/updateuserinfo.json, /passport/biz.json, /passport/position.json
//   POST /passport/avatar/upload.json?passport&token&gid  one JPEG part "avatar"
//   GET  /passport/avatar/<uid>.jpg  the last accepted avatar of that account
// The callback pages answer the service's JSON as the page body: the login
// callback as HTML with the JSON in a preformatted block, the bind
// callbacks as plain text.
#include "routes/usercenter_accounts.h"

#include "SampleService.h"
#include "SampleState.h"
#include "routes/usercenter.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>

namespace sample::usercenter {

namespace {

// Guards the containers and the counter below. Functions that take the account lock, such as
// findAccount() and addAccount(), must not be called while it is held: reset() takes the two in
// the opposite order, and the threads could then wait for each other. bindings() and
// bindProvider() take this lock themselves.
std::mutex g_extrasLock;
// One code for each gid: asking for a new picture replaces the code before it.
std::map<std::string, std::string> g_authCodes;                 // gid -> code
std::map<std::string, std::vector<std::string>> g_bindings;     // passport -> providers
// The provider is not part of the entry, so the same content shared to a second provider counts as
// repeated too. These pairs are not written to the state folder.
std::set<std::pair<std::string, std::string>> g_shared;         // passport, content
// Holds uploads refused for their format as well, so tests can see what was sent.
std::vector<AvatarUpload> g_avatarUploads;
// The last accepted avatar picture of each uid, served at its address.
std::map<std::string, std::string> g_avatarPictures;
// The next number a sign-up gets. It is saved with the state, so an account made after a restart
// does not take the uid of an earlier one.
long long g_nextUid = 50000001;

// Two kinds of data together: what the provider list answers (site id, names) and what the account
// made by a login through that provider gets (utype, uid).
struct ProviderFixture {
    const char* code;
    int siteId;
    const char* name;
    const char* shareName;
    int utype;
    const char* uid;
    std::array<unsigned char, 3> colour; // its page's band; its icon (data/static/provider) has the same
};
// Handlers keep references to these entries for as long as the server runs, so the array has to
// stay at namespace scope.
const std::array<ProviderFixture, 2> kProviders{{
    {"sina", 1, "甲网登录", "甲网", 31, "70000031", {230, 22, 45}},
    {"qq", 2, "乙网登录", "乙网", 32, "70000032", {18, 183, 245}},
}};

// The match is exact, including case; callers must handle the null they get for an unknown code.
const ProviderFixture* providerNamed(const std::string& code)
{
    for (const ProviderFixture& p : kProviders)
        if (code == p.code)
            return &p;
    return nullptr;
}

// ------------------------------------------------------------ pictures

// A PNG of RGB pixels, its image data in stored (uncompressed) deflate blocks.
class AccountsPng {
public:
    // The caller must supply width * height * 3 bytes, row after row from the top. The rows are
    // joined, wrapped as a zlib stream (header, stored blocks, checksum) and put between the
    // header and end chunks.
    static std::string encode(int width, int height, const std::vector<unsigned char>& rgb)
    {
        std::string raw;
        for (int y = 0; y < height; ++y) {
            raw += char(0); // no filter
            raw.append(reinterpret_cast<const char*>(rgb.data()) + size_t(y) * width * 3, size_t(width) * 3);
        }
        // The two-byte zlib header. Its value, 0x7801, has to be a multiple of 31 (31 * 991),
        // which decoders check.
        std::string z("\x78\x01", 2);
        // A stored block has a 16-bit length, so 65535 bytes is the most it can hold. The test for
        // at == 0 gives empty data one empty block, because a stream needs a final one.
        for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
            const size_t n = std::min<size_t>(65535, raw.size() - at);
            const bool last = at + n >= raw.size();
            // Bit 0 marks the final block and the two type bits stay 0 for "stored"; the rest of
            // the byte is padding, as the length must start on a byte boundary.
            z += char(last ? 1 : 0);
            // The length goes low byte first, followed by its complement. A 100 x 40 picture has
            // 40 rows of 301 bytes, 12040 or 0x2f08, written as 08 2f f7 d0.
            z += char(n & 0xff);
            z += char(n >> 8);
            z += char(~n & 0xff);
            z += char((~n >> 8) & 0xff);
            z.append(raw, at, n);
            if (last)
                break;
        }
        // Adler-32 over the data before it was split into blocks. For the single byte 97 both sums
        // become 98, giving 0x00620062. Unlike the block lengths it is stored high byte first.
        uint32_t a = 1, b = 0;
        for (unsigned char c : raw) {
            a = (a + c) % 65521;
            b = (b + a) % 65521;
        }
        appendBig(z, (b << 16) | a);

        std::string header;
        appendBig(header, uint32_t(width));
        appendBig(header, uint32_t(height));
        // The length is given because the text holds zero bytes; without it the string would end
        // after two bytes and the header would miss its compression, filter and interlace fields.
        header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB
        std::string png("\x89PNG\r\n\x1a\n", 8);
        // The order is fixed by the format: the header chunk first, the end chunk last.
        chunk(png, "IHDR", header);
        chunk(png, "IDAT", z);
        chunk(png, "IEND", "");
        return png;
    }

private:
    static void appendBig(std::string& out, uint32_t v)
    {
        // Highest byte first, as PNG wants its numbers: 100 becomes 00 00 00 64.
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((v >> shift) & 0xff);
    }
    static uint32_t crc(const std::string& bytes)
    {
        // The usual CRC-32, bit by bit with the reflected polynomial, inverted at the start and at
        // the end. For "IEND" it gives ae426082, the last four bytes of a PNG file.
        uint32_t c = 0xffffffffu;
        for (unsigned char byte : bytes) {
            c ^= byte;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xffffffffu;
    }
    static void chunk(std::string& png, const char* type, const std::string& data)
    {
        // The length counts the data only, while the checksum covers the type and the data. The
        // type must have exactly four characters.
        appendBig(png, uint32_t(data.size()));
        const std::string body = std::string(type, 4) + data;
        png += body;
        appendBig(png, crc(body));
    }
};

// Digits 2 to 9 in a 5 x 7 grid, one row a byte (high bits left).
const std::array<std::array<unsigned char, 7>, 8> kCaptchaDigits{{
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}, // 2
    {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e}, // 3
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}, // 4
    {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}, // 5
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}, // 6
    {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, // 7
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}, // 8
    {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}, // 9
}};

// A 100 x 40 picture of the four digits over a pale background crossed by lines.
std::string captchaPng(const std::string& code)
{
    // Each grid point becomes a 4 x 4 square, so a digit is 20 pixels wide and 28 high.
    const int w = 100, h = 40, cell = 4;
    std::vector<unsigned char> rgb(size_t(w) * h * 3, 0);
    auto put = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        // Drops points outside the picture, so drawing code need not clip before writing to the
        // buffer.
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    };
    // The green value falls from 242 to 235 over eight rows and starts again, which gives faint
    // bands.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(x, y, 238, 242 - (y % 8), 230);
    // One line sinks from row 8 to row 24, the other climbs from row 34 to row 15. The digits are
    // drawn afterwards and so lie on top.
    for (int x = 0; x < w; ++x) {
        put(x, 8 + x / 6, 170, 190, 210);
        put(x, 34 - x / 5, 200, 170, 170);
    }
    for (size_t i = 0; i < code.size(); ++i) {
        // Only '2' to '9' have a glyph: '7' is index 5. Another character would index outside the
        // table, so the code must come from that range.
        const auto& glyph = kCaptchaDigits[size_t(code[i] - '2')];
        // The left edges are 10, 32, 54 and 76, so the fourth digit ends before column 96. Every
        // second digit sits two pixels lower and ends before row 36.
        const int left = 10 + int(i) * 22, top = 6 + int(i % 2) * 2;
        // Bit 0x10 is the leftmost of the five columns; a row of 0x1f, such as the bar of the 4,
        // sets them all.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyph[size_t(row)] & (0x10 >> col))
                    for (int dy = 0; dy < cell; ++dy)
                        for (int dx = 0; dx < cell; ++dx)
                            put(left + col * cell + dx, top + row * cell + dy, 40, 60, 120);
    }
    return AccountsPng::encode(w, h, rgb);
}

// ------------------------------------------------------------ helpers

std::string htmlEscaped(const std::string& text)
{
    // Each character is looked at once, so the ampersand of an entity just written is not escaped
    // again.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The entries are ready JSON members without a leading comma; the comma after "status" is added
// only when there are some.
std::string accepted(const std::string& entries = "")
{
    return R"({"status":200,"attachment":{"status":0)" + (entries.empty() ? "" : "," + entries) + "}}";
}

// The password is empty and no salt is set, so passwordMatches() refuses every password for this
// account; it is reached through the provider or with its token, "tok-sina" for "sina". The
// nickname holds characters that htmlEscaped() has to turn into entities on the callback page.
Account providerAccount(const ProviderFixture& p)
{
    return Account{p.uid, providerAccountPassport(p.code), "", std::string("tok-") + p.code, "R&D <小组>", p.utype,
                   false, ""};
}

// The first JPEG frame header's size; false when the bytes are no JPEG.
bool jpegSize(const std::string& data, int* width, int* height)
{
    // A JPEG starts with ff d8. On false the two sizes are left as they were.
    if (data.size() < 4 || uint8_t(data[0]) != 0xff || uint8_t(data[1]) != 0xd8)
        return false;
    size_t at = 2;
    // The farthest byte read below is at + 8, so a file cut off inside a header ends the loop and
    // counts as no JPEG.
    while (at + 9 < data.size()) {
        if (uint8_t(data[at]) != 0xff)
            return false;
        const uint8_t marker = uint8_t(data[at + 1]);
        const size_t length = (size_t(uint8_t(data[at + 2])) << 8) | uint8_t(data[at + 3]);
        // The markers c0 to cf start a frame, except c4, c8 and cc, which have other uses. A frame
        // header holds its precision at byte 4, then the height and the width in two bytes each:
        // 01 e0 is 480.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            *height = (uint8_t(data[at + 5]) << 8) | uint8_t(data[at + 6]);
            *width = (uint8_t(data[at + 7]) << 8) | uint8_t(data[at + 8]);
            return true;
        }
        // The length counts its own two bytes but not the marker. A segment of length 16 at offset
        // 2 leads to the next marker at 20.
        at += 2 + length;
    }
    return false;
}

// Where the state folder keeps an account's avatar picture.
std::string avatarFile(const std::string& uid)
{
    // Writing and reading back both go through this name, so a change here loses sight of pictures
    // already stored.
    return "avatars/" + uid + ".jpg";
}

// ------------------------------------------------------------ answers

std::string answerSignUp(const httplib::Request& req)
{
    // Checked before the captcha, so a badly signed request does not use up a code.
    if (auto refused = checkSignature(req))
        return *refused;
    const std::string passport = req.get_param_value("passport");
    const std::string code = req.get_param_value("authcode");
    {
        // The block releases the lock before findAccount() takes the account lock. A wrong code
        // returns before the erase, so the client may try the same picture again.
        std::lock_guard lock(g_extrasLock);
        const auto issued = g_authCodes.find(req.get_param_value("gid"));
        if (issued == g_authCodes.end() || issued->second != code)
            return refusal(2, "验证码错误");
        g_authCodes.erase(issued); // a code serves once
    }
    // The code is already spent by now: after this refusal the client needs a new picture for its
    // next try.
    if (findAccount(passport))
        return refusal(3, "用户名已存在");
    Account account;
    {
        std::lock_guard lock(g_extrasLock);
        account.uid = std::to_string(g_nextUid++);
    }
    account.passport = passport;
    // Kept just as it was sent; logins are then compared with the MD5 of this text.
    account.password = req.get_param_value("pwd");
    account.token = "tok-" + account.uid;
    account.nickname = passport.substr(0, passport.find('@'));
    addAccount(account);
    return accountJson(account, req);
}

std::string answerProviders(const httplib::Request& req)
{
    if (auto refused = checkSignature(req))
        return *refused;
    // Built from the Host header, so the icons are reachable at the same address the client used
    // for this request.
    const std::string base = "http://" + req.get_header_value("Host") + "/passport/third/icons/";
    // An unknown passport gives an empty list, and each provider is then answered with "bindFlag"
    // 0.
    const std::vector<std::string> bound = bindings(req.get_param_value("passport"));
    std::string list;
    for (const ProviderFixture& p : kProviders) {
        const std::string icon = jsonText(base + p.code + ".png");
        const bool isBound = std::find(bound.begin(), bound.end(), p.code) != bound.end();
        list += std::string(list.empty() ? "" : ",") + R"({"siteId":)" + std::to_string(p.siteId)
            + ",\"provider\":" + jsonText(p.code) + ",\"name\":" + jsonText(p.name)
            + ",\"shareName\":" + jsonText(p.shareName) + ",\"iconLoginSmall\":" + icon + ",\"iconLoginLarge\":"
            + icon + ",\"iconShareSmall\":" + icon + ",\"iconShareLarge\":" + icon
            + R"(,"feedFlag":1,"configFlag":1,"operateIds":[1,2],"bindFlag":)" + (isBound ? "1" : "0") + "}";
    }
    return accepted("\"providers\":[" + list + "]");
}

std::string answerUnbind(const httplib::Request& req)
{
    if (auto refused = checkSignature(req))
        return *refused;
    const std::string passport = req.get_param_value("passport");
    const std::string provider = req.get_param_value("provider");
    // Held from the search to the erase, so the iterator stays good. The lookup may leave an empty
    // list for an unknown passport, which writes no record when the state is saved.
    std::lock_guard lock(g_extrasLock);
    auto& list = g_bindings[passport];
    const auto found = std::find(list.begin(), list.end(), provider);
    if (found == list.end())
        return refusal(21300, "未绑定");
    list.erase(found);
    return accepted("\"provider\":" + jsonText(provider));
}

std::string answerBindList(const httplib::Request& req)
{
    if (auto refused = checkSignature(req))
        return *refused;
    std::string list;
    for (const std::string& p : bindings(req.get_param_value("passport")))
        list += std::string(list.empty() ? "" : ",") + jsonText(p);
    return accepted("\"bindlist\":[" + list + "]");
}

std::string answerShare(const httplib::Request& req)
{
    if (auto refused = checkSignature(req))
        return *refused;
    const std::string passport = req.get_param_value("passport");
    const std::string provider = req.get_param_value("provider");
    // Fetched before the lock below is taken, because bindings() takes the same lock.
    const std::vector<std::string> bound = bindings(passport);
    if (std::find(bound.begin(), bound.end(), provider) == bound.end())
        return refusal(21327, "binding expired");
    std::lock_guard lock(g_extrasLock);
    // The insert is test and record in one: it reports false when this passport has already shared
    // the same content, and the pair stays until a reset.
    if (!g_shared.insert({passport, req.get_param_value("content")}).second)
        return refusal(20019, "repeated content");
    return accepted("\"ugc\":" + jsonText(req.get_param_value("ugc")));
}

std::string answerUpdateUser(const httplib::Request& req)
{
    if (auto refused = checkSignature(req))
        return *refused;
    const std::string passport = req.get_param_value("passport");
    const std::string nick = req.get_param_value("nick");
    const std::string newPassword = req.get_param_value("newpwd");
    const auto account = findAccount(passport);
    if (!account)
        return refusal(1, "用户不存在");
    // Only a new password needs the old one; a nickname alone is changed without it. Here "pwd" is
    // the plain password, not its MD5 as in the login.
    if (!newPassword.empty() && !passwordMatches(*account, req.get_param_value("pwd")))
        return refusal(2, "密码错误");
    // Two fixed nicknames stand for the refusals, so a client can call up codes 8 and 7 at will.
    if (nick == "已注册的昵称")
        return refusal(8, "昵称已存在");
    if (nick == "不知何故")
        return refusal(7, "昵称暂不可用");
    // Reached only after all checks, so a refused request changes nothing, not even the nickname
    // when the password was wrong. An empty value leaves its field as it is.
    changeAccount(passport, [&](Account& a) {
        if (!nick.empty())
            a.nickname = nick;
        if (!newPassword.empty()) {
            a.password = newPassword;
            // With the old hash still there withPasswordHashes() would keep it, and after a
            // restart the old password would be good again instead of the new one.
            a.passwordSalt.clear();
            a.passwordHash.clear();
            a.passwordMd5Hash.clear();
        }
    });
    return accepted();
}

std::string answerProfileField(const httplib::Request& req)
{
    if (auto refused = checkSignature(req))
        return *refused;
    // Serves three paths that store nothing: the fields sent can be read from the recorded request
    // only.
    if (!findAccount(req.get_param_value("passport")))
        return refusal(1, "用户不存在");
    return accepted();
}

std::string answerAvatar(const httplib::Request& req)
{
    if (auto refused = checkSignature(req))
        return *refused;
    const auto account = findAccount(req.get_param_value("passport"));
    if (!account || account->token != req.get_param_value("token"))
        return refusal(1, "token无效");
    AvatarUpload upload;
    upload.passport = account->passport;
    std::string picture;
    // A part with neither a file name nor a content type is a plain form field and only counted.
    // With several file parts the details of the last one remain, and the count makes the upload
    // fail below.
    for (const auto& [name, part] : req.files) {
        if (part.filename.empty() && part.content_type.empty()) {
            ++upload.otherParts;
            continue;
        }
        ++upload.fileParts;
        upload.name = name;
        upload.fileName = part.filename;
        upload.contentType = part.content_type;
        upload.isJpeg = jpegSize(part.content, &upload.width, &upload.height);
        picture = part.content;
    }
    {
        // Noted before the format is judged, so refused uploads appear in avatarUploads() as well.
        std::lock_guard lock(g_extrasLock);
        g_avatarUploads.push_back(upload);
    }
    // Exactly one part is accepted: named "avatar", declared as image/jpeg and with a JPEG frame
    // header that could be read. The declared type alone is not enough.
    if (upload.fileParts != 1 || upload.otherParts != 0 || upload.name != "avatar" || upload.contentType != "image/jpeg"
        || !upload.isJpeg)
        return refusal(3, "头像格式不正确");
    {
        std::lock_guard lock(g_extrasLock);
        g_avatarPictures[account->uid] = picture;
    }
    // The file is written before serveChange() has the state saved, so the "avatar" record never
    // goes out ahead of its picture.
    state::writeFile(avatarFile(account->uid), picture);
    return accepted("\"avatarurl\":" + jsonText("http://" + req.get_header_value("Host") + "/passport/avatar/"
                                                + account->uid + ".jpg"));
}

// The page standing for the outside provider: it names the provider and
// sends the browser on to the service's callback once it has loaded.
void answerOutsidePage(const httplib::Request& req, httplib::Response& res)
{
    res.set_header("Connection", "close");
    arrive(req);
    const ProviderFixture* provider = providerNamed(req.get_param_value("provider"));
    if (!provider) {
        res.status = 404;
        return;
    }
    // Any other value, or none, is taken as the login flow.
    const bool bind = req.get_param_value("flow") == "bind";
    // Logins share one callback, while each provider has its own for binding, such as
    // /passport/third/sinacallback.json.
    const std::string callback = bind ? "/passport/third/" + std::string(provider->code) + "callback.json"
                                      : std::string("/passport/third/callback.json");
    // The callbacks accept only this "code". The passport is encoded again because reading the
    // parameter decoded it.
    const std::string next = callback + "?provider=" + provider->code + "&code=granted&passport="
        + httplib::detail::encode_query_param(req.get_param_value("passport"));
    // "hold" keeps the page where it is (to look at it).
    const std::string script = req.has_param("hold")
        ? std::string()
        : "<script>window.onload=function(){setTimeout(function(){location.href='" + next + "';},50);};</script>";
    // Room for '#', six hex digits and the closing zero: 230, 22, 45 becomes #e6162d.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", provider->colour[0], provider->colour[1], provider->colour[2]);
    res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + std::string(provider->shareName)
                        + "授权</title></head><body style=\"margin:0;font-family:sans-serif;background:#fff\">"
                          "<div style=\"background:"
                        + colour + ";color:#fff;padding:16px 24px;font-size:22px\">" + provider->shareName
                        + "</div><p style=\"padding:0 24px;font-size:18px\">将允许此应用访问你的公开信息。</p>"
                          "<p style=\"padding:0 24px;color:#666\">授权中…</p>"
                        + script + "</body></html>",
                    "text/html; charset=utf-8");
}

// The service's first page of a flow: sends the browser to the provider.
void answerFlowStart(const httplib::Request& req, httplib::Response& res, const char* flow)
{
    res.set_header("Connection", "close");
    arrive(req);
    if (auto refused = checkSignature(req)) {
        res.set_content(*refused, "application/json; charset=utf-8");
        return;
    }
    const std::string provider = req.get_param_value("provider");
    // Tested before the redirect, so the address below is built only with a known provider code.
    if (!providerNamed(provider)) {
        res.set_content(refusal(21301, "unknown provider"), "application/json; charset=utf-8");
        return;
    }
    // The flow name and the passport travel in the query, since no session is kept between these
    // pages; the outside page hands the passport on to the callback.
    res.set_redirect("/passport/third/outside/authorize?flow=" + std::string(flow) + "&provider=" + provider
                     + "&passport=" + httplib::detail::encode_query_param(req.get_param_value("passport")));
}

void answerLoginCallback(const httplib::Request& req, httplib::Response& res)
{
    res.set_header("Connection", "close");
    arrive(req);
    const ProviderFixture* provider = providerNamed(req.get_param_value("provider"));
    std::string body;
    // No signature is checked here: the browser arrives from the outside page, whose address
    // carries only the provider, the code and the passport.
    if (!provider || req.get_param_value("code") != "granted") {
        body = refusal(21302, "authorisation refused");
    } else {
        const Account account = providerAccount(*provider);
        // A second login through the same provider finds the account already there, so it is
        // added, and the state saved, only the first time.
        if (!findAccount(account.passport)) {
            addAccount(account);
            state::changed();
        }
        body = accountJson(account, req);
    }
    // The JSON has to be escaped inside the page, or a '<' in the nickname would be read as the
    // start of a tag.
    res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><pre>" + htmlEscaped(body)
                        + "</pre></body></html>",
                    "text/html; charset=utf-8");
}

void answerBindCallback(const httplib::Request& req, httplib::Response& res, const ProviderFixture& provider)
{
    res.set_header("Connection", "close");
    arrive(req);
    const std::string passport = req.get_param_value("passport");
    std::string body;
    // The provider is fixed by the route, so only the account and the code remain to be checked.
    if (!findAccount(passport) || req.get_param_value("code") != "granted") {
        body = refusal(21303, "bind refused");
    } else {
        bindProvider(passport, provider.code);
        // Called here because this handler does not go through serveChange(); it has to follow
        // bindProvider() so that the new binding is saved.
        state::changed();
        body = accepted("\"provider\":" + jsonText(provider.code) + ",\"bindFlag\":1,\"nick\":"
                        + jsonText(providerAccount(provider).nickname));
    }
    res.set_content(body, "text/plain; charset=utf-8");
}

} // namespace

// Lets a test sign up without reading the picture. Empty when the gid has no code or its code has
// been used.
std::string lastAuthCode(const std::string& gid)
{
    std::lock_guard lock(g_extrasLock);
    const auto found = g_authCodes.find(gid);
    return found == g_authCodes.end() ? std::string() : found->second;
}

std::vector<AvatarUpload> avatarUploads()
{
    std::lock_guard lock(g_extrasLock);
    return g_avatarUploads;
}

// A copy, so the caller can go through it while other requests bind and unbind.
std::vector<std::string> bindings(const std::string& passport)
{
    std::lock_guard lock(g_extrasLock);
    const auto found = g_bindings.find(passport);
    return found == g_bindings.end() ? std::vector<std::string>() : found->second;
}

void bindProvider(const std::string& passport, const std::string& provider)
{
    std::lock_guard lock(g_extrasLock);
    auto& list = g_bindings[passport];
    // Binding twice keeps a single entry, which is why answerUnbind() has only one to erase.
    if (std::find(list.begin(), list.end(), provider) == list.end())
        list.push_back(provider);
}

std::string providerAccountPassport(const std::string& provider)
{
    return provider + "_friend@example.com";
}

void resetAccountExtras()
{
    // reset() calls this while it holds the account lock, so nothing here may ask for that lock.
    std::lock_guard lock(g_extrasLock);
    g_authCodes.clear();
    g_bindings.clear();
    g_shared.clear();
    g_avatarUploads.clear();
    g_avatarPictures.clear();
    g_nextUid = 50000001;
}

namespace {

// Bindings, avatars and the next account number as the state folder keeps
// them; an avatar's picture is a file of the folder.
void saveAccountExtras(std::vector<state::Record>& records)
{
    std::lock_guard lock(g_extrasLock);
    records.push_back({"nextUid", std::to_string(g_nextUid)});
    // One record for each pair, in list order, so reading them back gives the same order of
    // providers.
    for (const auto& [passport, providers] : g_bindings)
        for (const std::string& provider : providers)
            records.push_back({"binding", passport, provider});
    // Only the uid is recorded; answerAvatar() has already written the picture to its file.
    for (const auto& [uid, picture] : g_avatarPictures)
        records.push_back({"avatar", uid});
}

void loadAccountExtras(const std::vector<state::Record>& records)
{
    std::lock_guard lock(g_extrasLock);
    for (const state::Record& r : records) {
        const std::string kind = state::text(r, 0);
        // The larger number wins, so a low or unreadable saved value cannot take the counter below
        // its start. An avatar whose file cannot be read is left out, and its address then answers
        // 404.
        if (kind == "nextUid")
            g_nextUid = std::max(g_nextUid, state::number(r, 1));
        else if (kind == "binding")
            g_bindings[state::text(r, 1)].push_back(state::text(r, 2));
        else if (std::string picture; kind == "avatar" && state::readFile(avatarFile(state::text(r, 1)), &picture))
            g_avatarPictures[state::text(r, 1)] = picture;
    }
}

// Captcha codes, shared contents and the list of uploads are not among the records, so a new
// process starts without them.
SAMPLE_SERVICE_STATE(accountExtras, &saveAccountExtras, &loadAccountExtras, &resetAccountExtras);

} // namespace

} // namespace sample::usercenter

SAMPLE_SERVICE_ROUTES(usercenter_accounts)(httplib::Server& server, const sample::Context& context)
{
    using namespace sample::usercenter;
    using Req = const httplib::Request&;
    using Res = httplib::Response&;
    server.Get("/passport/authcode.json", [](Req req, Res res) {
        res.set_header("Connection", "close");
        // This route answers a picture and sets its own content types, so it handles the scripted
        // answer itself instead of going through serve().
        if (const auto scripted = arrive(req); scripted && !scripted->body.empty()) {
            res.status = scripted->httpStatus;
            res.set_content(scripted->body, "text/plain");
            return;
        }
        if (auto refused = checkSignature(req)) {
            // A refusal has status 403 here, while the JSON routes answer theirs with 200.
            res.status = 403;
            res.set_content(*refused, "application/json; charset=utf-8");
            return;
        }
        static std::mt19937 random(std::random_device{}());
        std::string code;
        // Draws 0 to 7, giving '2' to '9', exactly the digits captchaPng() has glyphs for.
        for (int i = 0; i < 4; ++i)
            code += char('2' + std::uniform_int_distribution<int>(0, 7)(random));
        {
            std::lock_guard lock(g_extrasLock);
            g_authCodes[req.get_param_value("gid")] = code;
        }
        res.set_content(captchaPng(code), "image/png");
    });
    // serveChange() is for routes that alter accounts, bindings or avatars; serve() is enough for
    // the rest, including sharing, whose record is not saved.
    server.Get("/passport/signup.json", [](Req q, Res r) { serveChange(q, r, &answerSignUp); });
    server.Get("/passport/third/provider.json", [](Req q, Res r) { serve(q, r, &answerProviders); });
    // Each provider's icon is its picture of data/static/provider (drawn by
    // scripts/pictures): a disc in its colour with its name on it.
    auto icons = std::make_shared<std::map<std::string, std::string>>();
    // Read once while the routes are set up. A file that cannot be opened leaves an empty text,
    // which the handler below answers with 404. The handler shares ownership of the map, as it
    // outlives this function.
    for (const ProviderFixture& p : kProviders) {
        std::ifstream file(context.dataDir + "/static/provider/" + p.code + ".png", std::ios::binary);
        (*icons)[p.code] = std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    server.Get(R"(/passport/third/icons/(\w+)\.png)", [icons](Req req, Res res) {
        // Closed after the answer like every other route: a connection the
        // client keeps for later would hold a stopping service for its
        // keep-alive time.
        res.set_header("Connection", "close");
        const auto icon = icons->find(req.matches[1].str());
        if (icon == icons->end() || icon->second.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(icon->second, "image/png");
    });
    server.Get("/passport/third/login.json", [](Req q, Res r) { answerFlowStart(q, r, "login"); });
    server.Get("/passport/third/bind.json", [](Req q, Res r) { answerFlowStart(q, r, "bind"); });
    server.Get("/passport/third/outside/authorize", &answerOutsidePage);
    server.Get("/passport/third/callback.json", &answerLoginCallback);
    // The reference captured is to an entry of kProviders, not to a loop copy, so it is still good
    // when a request comes later.
    for (const ProviderFixture& p : kProviders)
        server.Get("/passport/third/" + std::string(p.code) + "callback.json",
                   [&p](Req q, Res r) { answerBindCallback(q, r, p); });
    server.Get("/passport/third/unbind.json", [](Req q, Res r) { serveChange(q, r, &answerUnbind); });
    server.Get("/passport/third/bindlist.json", [](Req q, Res r) { serve(q, r, &answerBindList); });
    server.Get("/passport/share.json", [](Req q, Res r) { serve(q, r, &answerShare); });
    server.Get("/passport/updateuser.json", [](Req q, Res r) { serveChange(q, r, &answerUpdateUser); });
    for (const char* path : {"/passport/updateuserinfo.json", "/passport/biz.json", "/passport/position.json"})
        server.Get(path, [](Req q, Res r) { serve(q, r, &answerProfileField); });
    server.Post("/passport/avatar/upload.json", [](Req q, Res r) { serveChange(q, r, &answerAvatar); });
    server.Get(R"(/passport/avatar/(\w+)\.jpg)", [](Req req, Res res) {
        // Held until the picture has been copied into the answer, since a new upload may replace
        // it at the same moment.
        std::lock_guard lock(g_extrasLock);
        const auto found = g_avatarPictures.find(req.matches[1]);
        if (found == g_avatarPictures.end()) {
            res.status = 404;
            return;
        }
        res.set_content(found->second, "image/jpeg");
    });
}
