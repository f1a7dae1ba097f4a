// The upload service of the sample service (see uploads.h).
#include "routes/uploads.h"

#include "SampleService.h"
#include "SampleState.h"

#include <httplib.h>
#include <iconv.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

namespace sample::uploads {

namespace {

// A video's parts, written to a file as they come and found by part
// number; a part sent again is written again and found at its latest place.
// A large upload is not held in memory, where each part would take fresh
// pages, which on a virtual machine costs more than the part's whole trip
// through the HTTP client. The file is an unnamed temporary one, or, with a
// state folder, a file there that the parts' places (kept in the state)
// find again after a restart.
class UploadsPartFile {
public:
    // The file is opened once here. If that fails, m_file stays null and the object still exists,
    // but each store() then returns false.
    explicit UploadsPartFile(const std::string& path = {}) : m_file(uploadsOpen(path)) {}
    ~UploadsPartFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    // Copies are ruled out because two objects would close the same FILE. Video shares the object
    // through a shared_ptr instead.
    UploadsPartFile(const UploadsPartFile&) = delete;
    UploadsPartFile& operator=(const UploadsPartFile&) = delete;

    bool store(int partNo, const std::string& bytes)
    {
        // The write goes straight to the descriptor at a given offset, past stdio's buffer and
        // position. A short or failed write leaves m_end and m_parts as they were, so the next
        // store() writes over the same place.
        if (!m_file || ::pwrite(::fileno(m_file), bytes.data(), bytes.size(), off_t(m_end)) != ssize_t(bytes.size()))
            return false;
        // A part sent again replaces its entry here, while its old bytes stay in the file unread.
        // If part 1 comes twice with 10 bytes each, it ends up as {10, 10} with m_end at 20, and
        // joinedSize() gives 10.
        m_parts[partNo] = {m_end, bytes.size()};
        m_end += static_cast<long long>(bytes.size());
        return true;
    }

    // The parts joined in part order.
    std::string joined() const
    {
        std::string out;
        // The map walks by part number, so parts that arrived as 2, 1, 3 are still joined as 1, 2,
        // 3, whatever their offsets in the file.
        for (const auto& [no, place] : m_parts) {
            const size_t at = out.size();
            out.resize(at + place.second);
            // The string is grown first and read into directly. When a part can't be read in full,
            // the resize back drops it whole, so no half-filled bytes stay in the result.
            if (::pread(::fileno(m_file), out.data() + at, place.second, off_t(place.first)) != ssize_t(place.second))
                out.resize(at);
        }
        return out;
    }

    long long joinedSize() const
    {
        // Summed from the map and not taken from the file's length, which also counts the bytes of
        // parts that were sent again.
        long long size = 0;
        for (const auto& [no, place] : m_parts)
            size += static_cast<long long>(place.second);
        return size;
    }

    // Where each part lies: number, offset, length.
    std::vector<std::tuple<int, long long, size_t>> places() const
    {
        std::vector<std::tuple<int, long long, size_t>> out;
        for (const auto& [no, place] : m_parts)
            out.emplace_back(no, place.first, place.second);
        return out;
    }
    // A part found again in the file after a restart.
    void restore(int partNo, long long offset, size_t length)
    {
        m_parts[partNo] = {offset, length};
        // New parts must land behind every restored one, in whatever order these are restored.
        // Restoring offset 10 with length 5 sets m_end to 15; restoring offset 0 with length 10
        // after it leaves 15.
        m_end = std::max(m_end, offset + static_cast<long long>(length));
    }

private:
    static std::FILE* uploadsOpen(const std::string& path)
    {
        if (path.empty())
            return std::tmpfile();
        // There is no O_TRUNC, and "r+b" does not truncate either: the bytes of an earlier run
        // have to survive for restore() to point at them.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        std::FILE* file = fd >= 0 ? ::fdopen(fd, "r+b") : nullptr;
        // When fdopen fails it does not take over the descriptor, so it is closed here or it would
        // leak.
        if (!file && fd >= 0)
            ::close(fd);
        return file;
    }

    std::FILE* m_file;
    long long m_end = 0;
    std::map<int, std::pair<long long, size_t>> m_parts; // by part number (from 1): offset, length
};

// Where the state folder keeps a video's parts.
std::string uploadsPartsFile(const std::string& vid)
{
    // The name is relative to the state folder. Opening and deleting both go through this
    // function, so they agree on the file.
    return "uploads/" + vid + ".parts";
}

// The parts file of a new video: in the state folder when there is one.
std::shared_ptr<UploadsPartFile> uploadsNewParts(const std::string& vid)
{
    // An empty path stands for no state folder, and UploadsPartFile then takes a temporary file.
    const std::string path = state::pathOf(uploadsPartsFile(vid));
    if (!path.empty()) {
        std::error_code error;
        // The error is swallowed here. If the folder is not there, opening the file fails, and
        // store() reports that for each part.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    }
    return std::make_shared<UploadsPartFile>(path);
}

// One registered upload. Its size is the one declared in the form, which the end request is
// checked against; ended turns true once that check passes and does not go back. The shared_ptr
// lets a Video be copied into the map while the copies use one parts file.
struct Video {
    std::string title;
    std::string category;
    std::string privacy;
    long long size = 0;
    std::shared_ptr<UploadsPartFile> parts;
    bool ended = false;
};

// Guards all the variables below, which the HTTP handlers and the test-side functions share. It is
// not recursive, so code holding it must not call uploadsAnswer() or the public functions that
// lock it again.
std::mutex g_lock;
std::vector<Received> g_received;
std::map<std::string, Video> g_videos;
// Ids in the order of registration. Deleting a video takes it out of g_videos but not out of here,
// so a walk over this list has to look each id up and skip those not found.
std::vector<std::string> g_order;
// The next video's id. It is saved with the state, and reset() leaves it alone; resetUploads()
// sets it back to 1000.
int g_nextId = 1000;
// Each queued status or text serves one form request, and the statuses are used up before the
// texts.
std::deque<int> g_formStatuses;
std::deque<std::string> g_formTexts;
std::string g_partBase;
std::set<int> g_refusedParts;
// The part number to hold (0: none), whether one is held now, and what
// tells it that it may go on.
int g_heldPartNo = 0;
bool g_partHeld = false;
std::condition_variable g_partReleased;
std::vector<std::string> g_listEntries;
int g_listCount = 0;
// Whether a test gave the list; until then it is the uploads that ended.
bool g_listGiven = false;
std::deque<int> g_listStatuses;

// Gives lowercase hex, two digits a byte, so an MD5 is 32 characters. The "%02x" keeps leading
// zeros: byte 10 becomes "0a". The signature check compares this text exactly, so the case
// matters.
std::string uploadsMd5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string out;
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        out += hex;
    }
    return out;
}

// GB18030 bytes as UTF-8, through glibc's iconv; empty when they do not convert.
std::string uploadsFromGb18030(const std::string& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1))
        return {};
    // Four output bytes for each input byte are more than enough, so the conversion can't run out
    // of room. Two characters of two bytes each get 20 bytes here; if they take 6 in UTF-8,
    // outLeft is 14 and the resize below cuts the string to 6.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // Only size_t(-1) is a failure; other values count characters converted in a way that can't be
    // reversed. Input that breaks off inside a character fails too and gives an empty string.
    if (done == size_t(-1))
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

int uploadsHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Marks a character that is no hex digit; the decoder tests for this before it combines two
    // digits.
    return -1;
}

std::string uploadsPercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Form encoding writes a space as '+'; a real plus sign comes as "%2B" and is decoded
            // by the next branch.
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && uploadsHexValue(text[i + 1]) >= 0 && uploadsHexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, an 'A'. A percent sign without two hex digits behind it
            // is kept as it stands, so "100%" stays "100%".
            out += char(uploadsHexValue(text[i + 1]) * 16 + uploadsHexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "a=1&b=2" in order; values percent-decoded and, for GB18030, converted.
std::vector<std::pair<std::string, std::string>> uploadsParseForm(const std::string& body, bool gb18030)
{
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    // An empty body gives no fields. Since start may equal the size, a trailing '&' adds one last
    // field with an empty key and value: "a=1&" gives two fields.
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        // Decoding comes after the split at '&' and '=', so an encoded "%26" or "%3D" inside a
        // value does not cut it. Without a '=', eq is npos and the whole piece becomes the key.
        std::string key = uploadsPercentDecode(pair.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : uploadsPercentDecode(pair.substr(eq + 1));
        // The conversion needs the raw bytes, so it follows the percent-decoding. Keys are not
        // converted. A value that is not valid GB18030 becomes empty.
        if (gb18030)
            value = uploadsFromGb18030(value);
        fields.emplace_back(std::move(key), std::move(value));
        start = end + 1;
    }
    return fields;
}

std::string uploadsField(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& key)
{
    // The first field of that name wins. A missing field and an empty one both give an empty
    // string, so callers can't tell them apart.
    for (const auto& [k, v] : fields)
        if (k == key)
            return v;
    return {};
}

std::string uploadsJsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        // Control characters are dropped, not escaped. The cast matters where char is signed: the
        // bytes of UTF-8 text above 0x7f would be negative there and would be dropped as well.
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out + "\"";
}

// The videos whose upload ended, newest first, as the service lists them
// while it reviews them (status 30). Called with g_lock held.
std::vector<std::string> uploadsEndedEntriesLocked()
{
    std::vector<std::string> entries;
    for (auto it = g_order.rbegin(); it != g_order.rend(); ++it) {
        const auto found = g_videos.find(*it);
        if (found == g_videos.end() || !found->second.ended)
            continue;
        const Video& video = found->second;
        // The privacy is kept as the form sent it and turned into a number here, so an empty or
        // non-numeric one is listed as 0.
        entries.push_back("{\"id\":\"" + *it + "\",\"status\":\"30\",\"title\":" + uploadsJsonText(video.title)
                          + ",\"plevel\":" + std::to_string(std::atoi(video.privacy.c_str()))
                          + ",\"categoriesId\":" + uploadsJsonText(video.category) + "}");
    }
    return entries;
}

bool uploadsSigned(const std::vector<std::pair<std::string, std::string>>& fields)
{
    const std::string passport = uploadsField(fields, "passport");
    // The signature is the MD5 of passport, t and the signing text joined without separators. A
    // request without a passport is refused before the signature is looked at.
    return !passport.empty()
        && uploadsField(fields, "sig") == uploadsMd5Hex(passport + uploadsField(fields, "t") + signingText());
}

bool uploadsIsGb18030(const httplib::Request& req)
{
    const std::string type = req.get_header_value("Content-Type");
    return type.find("gb18030") != std::string::npos || type.find("GB18030") != std::string::npos;
}

Received uploadsRecord(const httplib::Request& req, const std::string& path)
{
    Received entry;
    entry.method = req.method;
    entry.path = path;
    const size_t q = req.target.find('?');
    entry.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    entry.contentType = req.get_header_value("Content-Type");
    // Only a POST whose content type begins with the urlencoded one is read from its body. Other
    // requests, multipart parts among them, get their fields from the query, which is not
    // converted from GB18030.
    if (req.method == "POST" && entry.contentType.find("application/x-www-form-urlencoded") == 0)
        entry.fields = uploadsParseForm(req.body, uploadsIsGb18030(req));
    else
        entry.fields = uploadsParseForm(entry.query, false);
    return entry;
}

// Each handler path ends here, so a request is recorded along with the status it was answered
// with. It takes g_lock itself, so callers must have let go of it.
void uploadsAnswer(httplib::Response& res, Received entry, int status, const std::string& text, const char* type)
{
    entry.status = status;
    res.status = status;
    res.set_content(text, type);
    std::lock_guard lock(g_lock);
    g_received.push_back(std::move(entry));
}

constexpr const char* kUploadsXml = "text/xml; charset=utf-8";
constexpr const char* kUploadsJson = "application/json; charset=utf-8";

void uploadsForm(const httplib::Request& req, httplib::Response& res, const Context& context)
{
    Received entry = uploadsRecord(req, "/v.jhtml");
    int status = 200;
    std::string canned;
    bool hasCanned = false;
    {
        std::lock_guard lock(g_lock);
        // A queued 200 is used up but changes nothing: the request goes on to the normal checks.
        // After answerNextForm(200) and answerNextForm(503), the first form is handled as usual
        // and the second is refused with 503.
        if (!g_formStatuses.empty()) {
            status = g_formStatuses.front();
            g_formStatuses.pop_front();
        } else if (!g_formTexts.empty()) {
            canned = g_formTexts.front();
            g_formTexts.pop_front();
            hasCanned = true;
        }
    }
    if (status != 200)
        return uploadsAnswer(res, std::move(entry), status, "refused on purpose", "text/plain");
    if (hasCanned)
        return uploadsAnswer(res, std::move(entry), 200, canned, kUploadsXml);
    // Refusals of the form itself come with HTTP 200 and an errmsg, so a client has to read the
    // body to notice them.
    if (uploadsField(entry.fields, "m") != "add" || !uploadsSigned(entry.fields))
        return uploadsAnswer(res, std::move(entry), 200, "<result><errmsg>签名错误</errmsg></result>", kUploadsXml);
    if (uploadsField(entry.fields, "title").empty())
        return uploadsAnswer(res, std::move(entry), 200, "<result><errmsg>请填写标题</errmsg></result>", kUploadsXml);
    std::string vid;
    std::string base;
    {
        // Taking the id and registering the video happen under one lock, so two forms at once
        // can't get the same id or mix up the order.
        std::lock_guard lock(g_lock);
        vid = std::to_string(g_nextId++);
        Video video;
        video.parts = uploadsNewParts(vid);
        video.title = uploadsField(entry.fields, "title");
        video.category = uploadsField(entry.fields, "categoriesId");
        video.privacy = uploadsField(entry.fields, "plevel");
        video.size = std::atoll(uploadsField(entry.fields, "videosize").c_str());
        g_videos[vid] = video;
        g_order.push_back(vid);
        base = g_partBase.empty() ? context.baseUrl + "/upload/part" : g_partBase;
    }
    uploadsAnswer(res, std::move(entry), 200,
                  "<result><code>100</code><id>" + vid + "</id><vto>" + base + "</vto></result>", kUploadsXml);
    // Called after the lock is released, because saveUploads() takes g_lock to read the videos.
    state::changed();
}

void uploadsPart(const httplib::Request& req, httplib::Response& res)
{
    Received entry = uploadsRecord(req, "/part");
    const std::string vid = req.get_param_value("id");
    const std::string type = req.get_param_value("type");
    if (type == "6") {
        const int partNo = std::atoi(req.get_param_value("partNo").c_str());
        // Gives content something valid to point at when the request carries no file. With several
        // files, the last one in the loop counts.
        static const std::string noContent;
        const std::string* content = &noContent;
        for (const auto& [name, file] : req.files) {
            entry.partFieldName = file.name;
            entry.partFileName = file.filename;
            content = &file.content;
        }
        entry.partBytes = content->size();
        bool refused = false;
        bool stored = false;
        {
            std::unique_lock lock(g_lock);
            if (g_heldPartNo != 0 && g_heldPartNo == partNo) {
                // Cleared before the wait, so the same part sent again meanwhile is not held too.
                g_heldPartNo = 0;
                g_partHeld = true;
                // Waiting releases g_lock, so other requests and releaseHeldPart() can go on.
                // After a minute without a release the part goes on by itself, and the next line
                // clears the flag for that case.
                g_partReleased.wait_for(lock, std::chrono::minutes(1), [] { return !g_partHeld; });
                g_partHeld = false;
            }
            // Erasing uses the refusal up: after refusePartOnce(3), the first part 3 is answered
            // 101 and not stored, and the next one is taken.
            refused = g_refusedParts.erase(partNo) > 0;
            // Looked up after the wait and not before, since a delete or reset() may have removed
            // the video while the lock was free.
            auto it = g_videos.find(vid);
            if (it != g_videos.end() && !refused)
                stored = it->second.parts->store(partNo, *content);
        }
        const bool ok = stored && partNo >= 1;
        uploadsAnswer(res, std::move(entry), 200, ok ? "<code>100</code>" : "<code>101</code>", kUploadsXml);
        if (stored)
            state::changed();
        return;
    }
    if (type == "7") {
        const long long size = std::atoll(req.get_param_value("size").c_str());
        bool ok = false;
        {
            std::lock_guard lock(g_lock);
            auto it = g_videos.find(vid);
            if (it != g_videos.end()) {
                // Three sizes must agree: the bytes stored, the size sent now and the one declared
                // in the form. With 15 declared and parts of 10 and 5 stored, size=15 ends the
                // upload, while size=10 is answered 101.
                ok = it->second.parts->joinedSize() == size && size == it->second.size;
                it->second.ended = it->second.ended || ok;
            }
        }
        uploadsAnswer(res, std::move(entry), 200, ok ? "<code>100</code>" : "<code>101</code>", kUploadsXml);
        if (ok)
            state::changed();
        return;
    }
    uploadsAnswer(res, std::move(entry), 400, "unknown type", "text/plain");
}

void uploadsVideoInfo(const httplib::Request& req, httplib::Response& res)
{
    Received entry = uploadsRecord(req, "/videinfo.jhtml");
    const std::string m = uploadsField(entry.fields, "m");
    if (m == "list") {
        int status = 1;
        std::string list;
        int count = 0;
        {
            std::lock_guard lock(g_lock);
            if (!g_listStatuses.empty()) {
                status = g_listStatuses.front();
                g_listStatuses.pop_front();
            }
            const std::vector<std::string> entries = g_listGiven ? g_listEntries : uploadsEndedEntriesLocked();
            for (size_t i = 0; i < entries.size(); ++i)
                list += (i ? "," : "") + entries[i];
            // A given list is answered with the count given along with it, which may differ from
            // its number of entries; for the uploads the count is that of the entries.
            count = g_listGiven ? g_listCount : int(entries.size());
        }
        return uploadsAnswer(res, std::move(entry), 200,
                             "{\"status\":" + std::to_string(status) + ",\"data\":{\"count\":" + std::to_string(count)
                                 + ",\"list\":[" + list + "]}}",
                             kUploadsJson);
    }
    if (m == "mcat")
        return uploadsAnswer(res, std::move(entry), 200,
                             R"([{"id":"8","name":"原创"},{"id":"2","name":"搞笑"},{"id":"30","name":"旅游"}])",
                             kUploadsJson);
    if (m == "updateInfo") {
        // Checked before the entry is moved into the answer's argument: the
        // order in which a call's arguments are evaluated is unspecified.
        const bool ok = uploadsSigned(entry.fields);
        return uploadsAnswer(res, std::move(entry), 200,
                             ok ? "<result><code>100</code></result>" : "<result><code>101</code></result>",
                             kUploadsXml);
    }
    if (m == "delete") {
        bool ok = uploadsSigned(entry.fields);
        const std::string vid = uploadsField(entry.fields, "id");
        if (ok) {
            std::lock_guard lock(g_lock);
            // The id stays in g_order. Deleting an unknown id, or the same one twice, erases
            // nothing and is answered with status 0.
            ok = g_videos.erase(vid) > 0;
        }
        uploadsAnswer(res, std::move(entry), 200, ok ? R"({"status":1})" : R"({"status":0})", kUploadsJson);
        if (ok) {
            state::changed();
            state::removeFile(uploadsPartsFile(vid));
        }
        return;
    }
    uploadsAnswer(res, std::move(entry), 400, "unknown m", "text/plain");
}

} // namespace

std::string signingText()
{
    // Read on the first call and kept, so a later change of the setting has no effect while the
    // process runs.
    static const std::string value = SampleService::infoSetting("UploadSigningText");
    return value;
}

std::vector<Received> received()
{
    std::lock_guard lock(g_lock);
    return g_received;
}

std::vector<Received> receivedAt(const std::string& path)
{
    std::lock_guard lock(g_lock);
    std::vector<Received> out;
    // Compares with the short paths the handlers record, "/v.jhtml", "/part" and
    // "/videinfo.jhtml", without the "/upload" in front.
    for (const auto& entry : g_received)
        if (entry.path == path)
            out.push_back(entry);
    return out;
}

std::string joinedParts(const std::string& vid)
{
    std::lock_guard lock(g_lock);
    auto it = g_videos.find(vid);
    // An unknown id gives an empty string, as does a video without parts.
    return it != g_videos.end() ? it->second.parts->joined() : std::string();
}

bool ended(const std::string& vid)
{
    std::lock_guard lock(g_lock);
    auto it = g_videos.find(vid);
    return it != g_videos.end() && it->second.ended;
}

void reset()
{
    std::lock_guard lock(g_lock);
    g_received.clear();
    g_videos.clear();
    g_order.clear();
    g_formStatuses.clear();
    g_formTexts.clear();
    g_partBase.clear();
    g_refusedParts.clear();
    g_heldPartNo = 0;
    g_partHeld = false;
    // Wakes a request that is being held. It then finds its video gone and is answered 101.
    g_partReleased.notify_all();
    g_listEntries.clear();
    g_listCount = 0;
    g_listGiven = false;
    g_listStatuses.clear();
}

void answerNextForm(int status)
{
    std::lock_guard lock(g_lock);
    g_formStatuses.push_back(status);
}

void answerNextFormWith(const std::string& text)
{
    std::lock_guard lock(g_lock);
    g_formTexts.push_back(text);
}

void setPartBase(const std::string& base)
{
    std::lock_guard lock(g_lock);
    g_partBase = base;
}

void refusePartOnce(int partNo)
{
    std::lock_guard lock(g_lock);
    // A set, so asking twice for the same number before that part comes refuses it once.
    g_refusedParts.insert(partNo);
}

void holdPartOnce(int partNo)
{
    std::lock_guard lock(g_lock);
    // There is one place for this: a second call before the part comes replaces the first, and 0
    // takes it back.
    g_heldPartNo = partNo;
}

bool partIsHeld()
{
    std::lock_guard lock(g_lock);
    return g_partHeld;
}

void releaseHeldPart()
{
    std::lock_guard lock(g_lock);
    g_partHeld = false;
    g_partReleased.notify_all();
}

void setListEntries(const std::vector<std::string>& entries, int count)
{
    std::lock_guard lock(g_lock);
    g_listEntries = entries;
    g_listCount = count;
    // Set even for an empty list, which is then answered as empty instead of falling back to the
    // uploads. It holds until reset().
    g_listGiven = true;
}

void answerNextListWithStatus(int status)
{
    std::lock_guard lock(g_lock);
    g_listStatuses.push_back(status);
}

std::vector<std::string> registeredVids()
{
    std::lock_guard lock(g_lock);
    // Includes videos not ended yet and those deleted since.
    return g_order;
}

namespace {

// The videos, in the order they were registered, and where their parts lie
// in their files, as the state folder keeps them.
void saveUploads(std::vector<state::Record>& records)
{
    std::lock_guard lock(g_lock);
    records.push_back({"next", std::to_string(g_nextId)});
    for (const std::string& vid : g_order) {
        const auto found = g_videos.find(vid);
        if (found == g_videos.end())
            continue;
        const Video& v = found->second;
        // The video's record must come before those of its parts, because loadUploads() ignores a
        // part whose video it has not met yet.
        records.push_back({"video", vid, v.title, v.category, v.privacy, std::to_string(v.size), v.ended ? "1" : "0"});
        for (const auto& [no, offset, length] : v.parts->places())
            records.push_back({"part", vid, std::to_string(no), std::to_string(offset), std::to_string(length)});
    }
}

void loadUploads(const std::vector<state::Record>& records)
{
    std::lock_guard lock(g_lock);
    for (const state::Record& r : records) {
        const std::string kind = state::text(r, 0);
        const std::string vid = state::text(r, 1);
        if (kind == "next") {
            // The larger number wins, so loading can't move the counter back onto ids already
            // given: with 1000 here and 1007 saved, the next video is 1007.
            g_nextId = std::max(g_nextId, int(state::number(r, 1)));
        } else if (kind == "video" && !vid.empty()) {
            Video video;
            video.title = state::text(r, 2);
            video.category = state::text(r, 3);
            video.privacy = state::text(r, 4);
            video.size = state::number(r, 5);
            video.ended = state::number(r, 6) != 0;
            // Opens the video's parts file again; the part records that follow fill in where each
            // part lies in it.
            video.parts = uploadsNewParts(vid);
            g_videos[vid] = video;
            g_order.push_back(vid);
        } else if (kind == "part" && g_videos.count(vid)) {
            g_videos[vid].parts->restore(int(state::number(r, 2)), state::number(r, 3),
                                         size_t(std::max(0LL, state::number(r, 4))));
        }
    }
}

void resetUploads()
{
    // reset() takes and releases g_lock itself, so it has to run before the lock below; the other
    // way round, the thread would block on itself.
    reset();
    std::lock_guard lock(g_lock);
    g_nextId = 1000;
}

SAMPLE_SERVICE_STATE(uploads, &saveUploads, &loadUploads, &resetUploads);

} // namespace

} // namespace sample::uploads

SAMPLE_SERVICE_ROUTES(uploads)(httplib::Server& server, const sample::Context& context)
{
    // The handler keeps a reference to the context, which therefore has to outlive the server's
    // routes.
    server.Post("/upload/v.jhtml", [&context](const httplib::Request& req, httplib::Response& res) {
        sample::uploads::uploadsForm(req, res, context);
    });
    server.Post("/upload/part", sample::uploads::uploadsPart);
    server.Get("/upload/part", sample::uploads::uploadsPart);
    server.Get("/upload/videinfo.jhtml", sample::uploads::uploadsVideoInfo);
    // The upload agreement the upload form shows.
    server.Get("/upload/new/client/agreementPad.html", [](const httplib::Request&, httplib::Response& res) {
        // This page is answered directly and not through uploadsAnswer(), so received() does not
        // show requests for it.
        res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>上传协议</title></head>"
                        "<body><h2>视频上传协议</h2><p>上传的视频须为本人拍摄或拥有权利的内容。</p>"
                        "<p>上传的视频经审核后公开，审核期间仅本人可见。</p></body></html>",
                        "text/html; charset=utf-8");
    });
    server.Post("/upload/videinfo.jhtml", sample::uploads::uploadsVideoInfo);
}
